// The cabinet product's impulse response inside the processor: loading it from a file,
// restoring it from a state, and the exchange with the engine.
#include "Processor.h"

#include "AudioFileReader.h"
#include "CabinetImpulse.h"
#include "CabinetState.h"
#include "SampleRates.h"
#include "StoredState.h"

#include <array>
#include <optional>

namespace vykplugin
{
namespace
{
const juce::Identifier cabinetIrProperty ("cabinetIR");
const juce::Identifier cabinetNameProperty ("cabinetName");
const juce::Identifier cabinetRateProperty ("cabinetRate");

/** Reads the first channels of the first cabinet::maxFileFrames frames of a file, in
    pieces so that a file with many channels never needs one large buffer. Returns the
    number of frames read, or -1 with the reason in error. */
std::int64_t readImpulseFrames (AudioFileReader& reader, std::array<std::vector<float>, 2>& kept, juce::String& error)
{
    constexpr int piece = 4096;
    const int channels = reader.channels();
    std::vector<std::vector<float>> buffers (static_cast<std::size_t> (channels), std::vector<float> (piece));
    std::vector<float*> pointers;
    for (auto& buffer : buffers)
        pointers.push_back (buffer.data());

    std::int64_t total = 0;
    while (total < cabinet::maxFileFrames)
    {
        const auto wanted = static_cast<int> (std::min<std::int64_t> (piece, cabinet::maxFileFrames - total));
        const int got = reader.read (pointers.data(), wanted, error);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        for (int c = 0; c < std::min (channels, 2); ++c)
            kept[static_cast<std::size_t> (c)].insert (kept[static_cast<std::size_t> (c)].end(), buffers[static_cast<std::size_t> (c)].begin(),
                                                       buffers[static_cast<std::size_t> (c)].begin() + got);
        total += got;
    }
    return total;
}

juce::String reasonFor (cabinet::Mixdown result, double fileRate, std::int64_t frames)
{
    switch (result)
    {
        case cabinet::Mixdown::unusableFileRate:
            return "its sample rate (" + juce::String (fileRate, 0) + " Hz) is not usable";
        case cabinet::Mixdown::tooShort:
            return frames < 1 ? juce::String ("it holds no audio")
                              : "it is shorter than one sample at this sample rate (" + juce::String (frames) + " frames at "
                                    + juce::String (fileRate, 0) + " Hz)";
        case cabinet::Mixdown::outOfRange:
            return "a sample of the impulse response is above 4.0 in magnitude or not a number";
        case cabinet::Mixdown::made:
            break;
    }
    return {};
}
} // namespace

bool Processor::loadCabinetFile (const juce::File& chosen, juce::String* whyNot)
{
    // Everything up to the exchange runs without the lock: the audio goes on meanwhile.
    juce::String reason;
    std::vector<float> impulse;
    if (! vyksuite::storesCabinet (productId))
        reason = "this product takes no impulse response";
    else if (auto reader = AudioFileReader::open (chosen, reason))
    {
        std::array<std::vector<float>, 2> channels;
        const auto frames = readImpulseFrames (*reader, channels, reason);
        if (frames >= 0)
        {
            const float* const data[] = { channels[0].data(), channels[1].data() };
            const auto result = cabinet::mixDown (data, reader->channels(), frames, reader->sampleRate(), sampleRate, impulse);
            reason = reasonFor (result, reader->sampleRate(), frames);
        }
    }

    if (reason.isNotEmpty())
    {
        if (whyNot != nullptr)
            *whyNot = reason;
        userMessage ("IR load failed", "Choose a valid WAV, AIFF or FLAC impulse response.");
        return false;
    }

    exchangeCabinet (std::move (impulse), sampleRate, chosen.getFileName());
    return true;
}

void Processor::resampleCabinet()
{
    if (! cabinetImpulse.empty())
        engine->setCabinetImpulse (cabinet::resample (cabinetImpulse, cabinetRate, sampleRate));
}

void Processor::exchangeCabinet (std::vector<float> impulse, double rate, const juce::String& name)
{
    // The engine's copy is made first; under the lock only pointers move and the engine
    // copies the taps it is given.
    const double rateNow = sampleRate;
    auto engineCopy = cabinet::resample (impulse, rate, rateNow);

    suspendProcessing (true);
    {
        const juce::ScopedLock lock (getCallbackLock());
        cabinetImpulse = std::move (impulse);
        cabinetRate = rate;
        if (sampleRate != rateNow)
            engineCopy = cabinet::resample (cabinetImpulse, cabinetRate, sampleRate);
        engine->setCabinetImpulse (engineCopy);
        cabinetName = name;
    }
    suspendProcessing (false);
}

void Processor::addCabinetTo (juce::ValueTree& state) const
{
    if (! vyksuite::storesCabinet (productId) || cabinetImpulse.empty())
        return;
    state.setProperty (cabinetIrProperty, encodeStoredImpulse (cabinetImpulse), nullptr);
    state.setProperty (cabinetNameProperty, cabinetName, nullptr);
    state.setProperty (cabinetRateProperty, cabinetRate, nullptr);
}

void Processor::restoreCabinet (const juce::ValueTree& stored)
{
    if (! vyksuite::storesCabinet (productId) || ! stored.hasProperty (cabinetIrProperty))
        return;

    // Invalid data leaves the cabinet as it was; the parameters are restored all the same.
    auto impulse = decodeStoredImpulse (stored[cabinetIrProperty].toString());
    if (! impulse.has_value())
        return;

    std::optional<double> storedRate;
    if (stored.hasProperty (cabinetRateProperty))
        storedRate = readStoredNumber (stored[cabinetRateProperty]);
    const auto rate = cabinet::heldImpulseRate (storedRate, sampleRate);
    exchangeCabinet (std::move (*impulse), rate, stored[cabinetNameProperty].toString());
}
} // namespace vykplugin
