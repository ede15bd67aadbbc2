#pragma once

#include <cstdint>

namespace vyksuite
{
/** Catalog identifier of a product. Signed on purpose: every range test below is a
    signed comparison, so a negative id falls into the dynamics family's fallback. */
using ProductId = std::int32_t;

enum class ProductFamily
{
    dynamics,
    colour,
    time,
    instrument
};

/** The family dispatch. The order of the tests matters: 49 to 54 belong to the colour
    family although they lie above the time range's lower end. */
constexpr ProductFamily familyOf (ProductId id) noexcept
{
    if (id <= 20)
        return ProductFamily::dynamics;
    if ((id >= 49 && id <= 54) || id <= 30)
        return ProductFamily::colour;
    if (id <= 48)
        return ProductFamily::time;
    return ProductFamily::instrument;
}

/** Instruments have no audio input; they take MIDI and render from silence. */
constexpr bool isInstrument (ProductId id) noexcept { return id >= 55; }

constexpr bool hasInputBus (ProductId id) noexcept { return id <= 54; }

/** The equalisers feed the spectrum view with their output. */
constexpr bool feedsSpectrum (ProductId id) noexcept { return id >= 11 && id <= 18; }

/** The cabinet product keeps a user impulse response in its state. */
constexpr bool storesCabinet (ProductId id) noexcept { return id == 53; }

/** Reverbs ring for a long time after the input stops, instruments release their voices.
    The feedback echoes repeat for far longer than a reverb: at 2 s and feedback 0.95 an echo
    is still at -6.7 dB after 30 s, so a host that stopped there would cut it off. */
constexpr double tailLengthSeconds (ProductId id) noexcept
{
    if (id >= 36 && id <= 38)
        return 300.0;
    if (id >= 31 && id <= 40)
        return 30.0;
    if (id >= 55)
        return 10.0;
    return 0.0;
}
} // namespace vyksuite
