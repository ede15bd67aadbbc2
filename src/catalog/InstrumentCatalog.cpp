/*
 * Builds the descriptor of an instrument, ids 55 to 62, by indexing a constant record table with
 * id minus 55. It copies the record's name, description, colour and rows into a record from
 * detail::emptyRecord. Any other id gets a generic record with its own colour and no rows set
 * here. The engine reads a value by its row's position, so the shared leading rows keep the same
 * indices in every product. Later ids such as pulse sit at different indices from product to
 * product.
 */
#include "Catalog.h"
#include "CatalogBuilder.h"

namespace vyksuite
{
namespace
{
// Every instrument starts with the same five rows (the drum machine turns the last two into
// body and tail); only their defaults differ from product to product.

constexpr ParameterSpec polySynthRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.008f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 0.35f, "s" },
    { "sustain", "Sustain", 0.0f, 1.0f, 0.7f, "" },
    { "release", "Release", 0.005f, 8.0f, 0.3f, "s" },
    { "shape", "Saw / Pulse", 0.0f, 1.0f, 0.25f, "" },
    { "detune", "Oscillator Detune", 0.0f, 35.0f, 8.0f, "cent" },
    { "pulse", "Pulse Width", 0.1f, 0.9f, 0.5f, "" },
    { "cutoff", "Cutoff", 30.0f, 18000.0f, 4500.0f, "Hz" },
    { "resonance", "Resonance", 0.0f, 1.0f, 0.18f, "" },
    { "filterenv", "Filter Envelope", 0.0f, 5.0f, 1.8f, "oct" },
    { "tracking", "Key Tracking", 0.0f, 1.0f, 0.5f, "" },
    { "lforate", "Vibrato Rate", 0.05f, 15.0f, 5.0f, "Hz" },
    { "lfodepth", "Vibrato Depth", 0.0f, 1.0f, 0.02f, "st" },
    { "spread", "Stereo Spread", 0.0f, 1.0f, 0.6f, "" },
};

// Pulse is at index 6 here but at 7 in polySynthRows, where detune takes 6; each product is read
// by position, not by id.
constexpr ParameterSpec monoSynthRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.008f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 0.35f, "s" },
    { "sustain", "Sustain", 0.0f, 1.0f, 0.7f, "" },
    { "release", "Release", 0.005f, 8.0f, 0.3f, "s" },
    { "shape", "Saw / Pulse", 0.0f, 1.0f, 0.7f, "" },
    { "pulse", "Pulse Width", 0.1f, 0.9f, 0.45f, "" },
    { "sub", "Sub Oscillator", 0.0f, 1.0f, 0.3f, "" },
    { "cutoff", "Cutoff", 30.0f, 18000.0f, 1800.0f, "Hz" },
    { "resonance", "Resonance", 0.0f, 1.0f, 0.3f, "" },
    { "filterenv", "Filter Envelope", 0.0f, 6.0f, 2.5f, "oct" },
    { "glide", "Glide", 0.0f, 2.0f, 0.08f, "s" },
    { "drive", "Drive", 0.0f, 6.0f, 1.0f, "" },
};

// Sixteen rows: four ratio rows, then index rows for operators 2 to 4 only, and feedback for
// operator 4. Algorithm is a float from 0 to 1.
constexpr ParameterSpec fmSynthRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.008f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 0.35f, "s" },
    { "sustain", "Sustain", 0.0f, 1.0f, 0.7f, "" },
    { "release", "Release", 0.005f, 8.0f, 0.3f, "s" },
    { "ratio1", "Operator 1 Ratio", 0.25f, 8.0f, 1.0f, "" },
    { "ratio2", "Operator 2 Ratio", 0.25f, 12.0f, 2.0f, "" },
    { "ratio3", "Operator 3 Ratio", 0.25f, 12.0f, 3.0f, "" },
    { "ratio4", "Operator 4 Ratio", 0.25f, 16.0f, 1.0f, "" },
    { "index2", "Operator 2 Index", 0.0f, 8.0f, 2.0f, "rad" },
    { "index3", "Operator 3 Index", 0.0f, 8.0f, 1.0f, "rad" },
    { "index4", "Operator 4 Index", 0.0f, 8.0f, 0.5f, "rad" },
    { "feedback", "Operator 4 Feedback", 0.0f, 2.0f, 0.2f, "rad" },
    { "algorithm", "Chain / Parallel Pairs", 0.0f, 1.0f, 0.0f, "" },
    { "moddecay", "Modulator Decay", 0.02f, 8.0f, 1.2f, "s" },
    { "modsustain", "Modulator Sustain", 0.0f, 1.0f, 0.25f, "" },
};

// Table family is a float from 0 to 2; scan depth stops at 0.5, while position and warp reach 1.
constexpr ParameterSpec spectralSynthRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.008f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 0.35f, "s" },
    { "sustain", "Sustain", 0.0f, 1.0f, 0.7f, "" },
    { "release", "Release", 0.005f, 8.0f, 0.3f, "s" },
    { "table", "Table Family", 0.0f, 2.0f, 0.0f, "" },
    { "position", "Spectral Position", 0.0f, 1.0f, 0.3f, "" },
    { "warp", "Spectral Warp", 0.0f, 1.0f, 0.15f, "" },
    { "cutoff", "Cutoff", 30.0f, 18000.0f, 9000.0f, "Hz" },
    { "resonance", "Resonance", 0.0f, 1.0f, 0.1f, "" },
    { "scanrate", "Scan Rate", 0.01f, 12.0f, 0.3f, "Hz" },
    { "scandepth", "Scan Depth", 0.0f, 0.5f, 0.15f, "" },
};

// Sustain defaults to 0 and decay to 2.5 s, well above the 0.35 s most instruments here use.
// Inharmonicity is limited to 0 to 0.04.
constexpr ParameterSpec electricPianoRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.008f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 2.5f, "s" },
    { "sustain", "Sustain", 0.0f, 1.0f, 0.0f, "" },
    { "release", "Release", 0.005f, 8.0f, 0.18f, "s" },
    { "tone", "Tone", 0.0f, 1.0f, 0.6f, "" },
    { "tine", "Tine", 0.0f, 1.0f, 0.45f, "" },
    { "inharmonic", "Inharmonicity", 0.0f, 0.04f, 0.008f, "" },
    { "tremrate", "Tremolo Rate", 0.1f, 12.0f, 4.0f, "Hz" },
    { "tremdepth", "Tremolo Depth", 0.0f, 1.0f, 0.25f, "" },
    { "drive", "Pickup Drive", 0.0f, 5.0f, 0.5f, "" },
};

// Twenty rows, the most of any instrument. Nine drawbar rows at indices 5 to 13, each 0 to 8,
// default to 8, 5, 8, 5, 3, 2, 0, 0, 0. Sustain defaults to 1 and release to 0.025 s.
constexpr ParameterSpec organRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.003f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 0.35f, "s" },
    { "sustain", "Sustain", 0.0f, 1.0f, 1.0f, "" },
    { "release", "Release", 0.005f, 8.0f, 0.025f, "s" },
    { "draw16", "16 ft", 0.0f, 8.0f, 8.0f, "" },
    { "draw513", "5 1/3 ft", 0.0f, 8.0f, 5.0f, "" },
    { "draw8", "8 ft", 0.0f, 8.0f, 8.0f, "" },
    { "draw4", "4 ft", 0.0f, 8.0f, 5.0f, "" },
    { "draw223", "2 2/3 ft", 0.0f, 8.0f, 3.0f, "" },
    { "draw2", "2 ft", 0.0f, 8.0f, 2.0f, "" },
    { "draw135", "1 3/5 ft", 0.0f, 8.0f, 0.0f, "" },
    { "draw113", "1 1/3 ft", 0.0f, 8.0f, 0.0f, "" },
    { "draw1", "1 ft", 0.0f, 8.0f, 0.0f, "" },
    { "percussion", "Percussion", 0.0f, 1.0f, 0.35f, "" },
    { "percharm", "Percussion Harmonic", 2.0f, 3.0f, 3.0f, "" },
    { "percdecay", "Percussion Decay", 0.03f, 2.0f, 0.3f, "s" },
    { "leakage", "Leakage", 0.0f, 0.1f, 0.01f, "" },
    { "rotary", "Rotary Rate", 0.0f, 8.0f, 0.8f, "Hz" },
    { "depth", "Rotary Depth", 0.0f, 1.0f, 0.35f, "" },
};

// Attack defaults to its 0.001 s minimum, and the six kit level rows at indices 7 to 12 run 0 to
// 2.
constexpr ParameterSpec drumMachineRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.001f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 0.6f, "s" },
    { "body", "Body", 0.0f, 1.0f, 0.7f, "" },
    { "tail", "Tail", 0.05f, 2.0f, 0.5f, "" },
    { "pitch", "Kit Pitch", -12.0f, 12.0f, 0.0f, "st" },
    { "tone", "Tone", 0.0f, 1.0f, 0.6f, "" },
    { "kick", "Kick Level", 0.0f, 2.0f, 1.0f, "" },
    { "snare", "Snare Level", 0.0f, 2.0f, 1.0f, "" },
    { "hat", "Hat Level", 0.0f, 2.0f, 0.6f, "" },
    { "clap", "Clap Level", 0.0f, 2.0f, 0.8f, "" },
    { "tom", "Tom Level", 0.0f, 2.0f, 0.8f, "" },
    { "metal", "Cymbal / Bell Level", 0.0f, 2.0f, 0.5f, "" },
};

// Pitch drop runs 0 to 36 semitones with default 12. The following dropdecay row spans 0.005 to
// 0.5 s, and sustain defaults to 0, as in electricPianoRows.
constexpr ParameterSpec pitchDropBassRows[] = {
    { "output", "Output", -48.0f, 6.0f, -9.0f, "dB" },
    { "attack", "Attack", 0.001f, 5.0f, 0.008f, "s" },
    { "decay", "Decay", 0.01f, 12.0f, 2.0f, "s" },
    { "sustain", "Sustain", 0.0f, 1.0f, 0.0f, "" },
    { "release", "Release", 0.005f, 8.0f, 0.2f, "s" },
    { "pitch", "Tune", -24.0f, 24.0f, 0.0f, "st" },
    { "drop", "Pitch Drop", 0.0f, 36.0f, 12.0f, "st" },
    { "dropdecay", "Pitch Decay", 0.005f, 0.5f, 0.045f, "s" },
    { "glide", "Glide", 0.0f, 2.0f, 0.1f, "s" },
    { "drive", "Drive", 0.0f, 12.0f, 2.0f, "" },
    { "click", "Click", 0.0f, 1.0f, 0.1f, "" },
};

/** Name, description, colour and rows of one instrument. */
struct InstrumentRecord
{
    // Compared by content in isCatalogProduct with the fallback name "Unknown Instrument", so a
    // record given that name would be reported as not a product.
    const char* name;
    const char* description;
    // Passed to detail::emptyRecord as the panel colour before the other fields are filled in.
    std::uint32_t colour;
    // Views one of the row arrays above, which live for the whole program.
    std::span<const ParameterSpec> rows;
};

// Position is id minus firstInstrument: id 55 is the first entry and id 62 the eighth, so
// reordering entries changes which product an id describes.
constexpr InstrumentRecord records[] = {
    { "Merrow", "Polyphonic dual oscillator subtractive", 0xffb48a51u, polySynthRows },
    { "Quillet", "Legato lead and bass circuit", 0xffd9c99bu, monoSynthRows },
    { "Harmek", "Four operator, 2x sampled FM graph", 0xff718e9du, fmSynthRows },
    { "Sorbel", "Original spectral tables with mip interpolation", 0xff7db7c7u, spectralSynthRows },
    { "Teskin", "Struck tine modes and velocity FM", 0xffc9b98eu, electricPianoRows },
    { "Lorvath", "Coherent tonewheels and nine drawbars", 0xffa77c4du, organRows },
    { "Brannock", "GM kick, snare, clap, hats, toms and metal", 0xffc87843u, drumMachineRows },
    { "Pryndle", "Pitch-drop bass with legato glide", 0xffdc884au, pitchDropBassRows },
};

// Together with lastInstrument, bounds the test in instrumentCatalog. lastInstrument -
// firstInstrument + 1 must equal the eight entries of records, since the index is not checked
// again.
constexpr ProductId firstInstrument = 55;
constexpr ProductId lastInstrument = 62;
} // namespace

ProductDescriptor instrumentCatalog (ProductId id)
{
    // Example: id 60 passes and reads records[5], giving the twenty organRows. Id 63 or -1000
    // fails and falls to the generic record.
    if (id >= firstInstrument && id <= lastInstrument)
    {
        const auto& record = records[id - firstInstrument];
        auto d = detail::emptyRecord (record.colour);
        d.name = record.name;
        d.description = record.description;
        detail::setParameters (d, record.rows);
        return d;
    }

    // familyOf sends every id from 55 up to this family, so ids above 62 from describeProduct end
    // here.
    auto d = detail::emptyRecord (0xff777777u);
    d.name = "Unknown Instrument";
    d.description = "Unsupported instrument";
    return d;
}
} // namespace vyksuite
