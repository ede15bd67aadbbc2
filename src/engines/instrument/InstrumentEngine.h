#pragma once

#include "../../catalog/Catalog.h"
#include "InstrumentVoice.h"
#include "TonewheelBank.h"
#include "VoiceBlocks.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vyksuite
{
/** Signal processor of the instrument family (product ids 55 and above): sixteen voices
    started and released by MIDI notes, rendered one stereo frame at a time. One class
    serves every instrument; the product id selects the note handling and the sound. */
class InstrumentEngine
{
public:
    static constexpr int numVoices = 16;
    static constexpr int monoRunLength = 64;  ///< the longest run most instruments render at once
    static constexpr int fmRunLength = 32;    ///< the FM synthesiser's, of two sub-samples a frame
    static constexpr int numNotes = 128;

    explicit InstrumentEngine (ProductId id);

    /** Adopts the sample rate (48000 for one that is not finite or below 8000), frees every
        voice and resets the shared oscillators and the noise. */
    void prepare (double newSampleRate);

    /** Renders one stereo frame into left and right (their input is discarded). values
        holds 32 parameter values in catalog order (null: every parameter at its default). */
    void process (float* left, float* right, const float* values) noexcept;

    /** Renders frames stereo frames with the same values and no note events in between:
        sample for sample what as many calls of process give. */
    void processBlock (float* left, float* right, int frames, const float* values) noexcept;

    /** Starts a note, velocity 0..1 (above 1 counts as 1; 0 or less releases the note).
        Notes outside 0..127 and velocities that are not finite are ignored. */
    void noteOn (int note, float velocity) noexcept;

    /** Releases a note; notes outside 0..127 are ignored. */
    void noteOff (int note) noexcept;

    /** Silences every voice at once and forgets the held keys. */
    void allNotesOff() noexcept;

    /** A non-finite bend becomes 0; otherwise it is limited to +-48 semitones. */
    void setPitchBend (float semitones) noexcept;

    double pitchBend() const noexcept { return bendSemitones; }
    double getSampleRate() const noexcept { return sampleRate; }
    ProductId getProductId() const noexcept { return productId; }
    bool isPrepared() const noexcept { return prepared; }

    /** The state of voice index (0..15), for meters and tests. */
    const InstrumentVoice& voice (int index) const noexcept { return voices[static_cast<std::size_t> (index)]; }

    /** How many voices play a note (including released ones still fading). */
    int soundingVoices() const noexcept;

private:
    struct StereoSum
    {
        float left = 0.0f, right = 0.0f;
    };

    /** Everything derived from the parameter values and the sample rate, recomputed only
        when a value changes. */
    struct Settings
    {
        double attackStep = 0.0;        ///< envelope rise per sample
        double decayCoefficient = 0.0;  ///< share of the distance to the sustain level per sample
        double releaseFactor = 0.0;     ///< envelope factor per sample in the release
        double glideCoefficient = 1.0;  ///< share of the distance to the note per sample
        bool glides = false;
        double lfoIncrement = 0.0;
        float outputGain = 1.0f;
        float outputFactor = 0.35f;
        double damping = 2.0;           ///< voice filter damping from the resonance
        double detuneFactor = 1.0;      ///< polyphonic synthesiser's oscillator spread
        VoiceFilterCoefficients fixedFilter;  ///< spectral synthesiser's filter, no envelope
        int tableFamily = 0;            ///< spectral synthesiser's lower table family
        float tableFamilyMix = 0.0f;
        double warpExponent = 1.0;      ///< spectral synthesiser's position warp
        float drawbarGains[9] {};
        int percussionOffset = 24;
        double drumDecayScale = 1.0;    ///< drum machine's D
        double drumPitchFactor = 1.0;   ///< drum machine's R
        double drumNoiseCoefficient = 0.0;
    };

    /** Per-voice values that only change with the pitch, the envelope or the parameters. */
    struct VoiceCache
    {
        double frequencyPitch = -1.0e300, frequencyBend = 0.0, frequency = 0.0;
        float filterLevel = -1.0f;
        std::uint64_t filterVersion = 0;
        VoiceFilterCoefficients filter;
        std::uint64_t panVersion = 0;
        float panLeft = 0.0f, panRight = 0.0f;
        double mipFrequency = -1.0;  ///< the spectral synthesiser's band-limit choice
        int mipLow = 1, mipHigh = 2;
        float mipMix = 0.0f;
        VoiceDecays decays;
        double incrementFrequency = -1.0;  ///< the frequency the increments below belong to
        std::uint64_t incrementVersion = 0;
        double increments[4] {};
        float audible[4] {};
        double dropExponent = -1.0e300, dropFrequency = -1.0;  ///< what the pitch-drop increment belongs to
        double dropIncrement = 0.0;
    };

    void resetVoices() noexcept;
    void takeParameters (const float* values) noexcept;
    void updateSettings() noexcept;

    // Note handling (NoteHandling.cpp).
    void monophonicNoteOn (int note, float velocity) noexcept;
    void monophonicNoteOff (int note) noexcept;
    void polyphonicNoteOn (int note, float velocity) noexcept;
    int chooseVoice (int note) const noexcept;
    void startVoice (int index, int note, float velocity, int kind, std::uint64_t start) noexcept;
    void silenceVoice (int index) noexcept;

    // Shared per-voice steps (InstrumentEngine.cpp).
    bool advanceEnvelope (int index) noexcept;
    double voiceFrequency (int index) noexcept;
    void glideTowardsNote (InstrumentVoice& v) noexcept;
    const VoiceFilterCoefficients& envelopeFilter (int index, double cutoffExponent) noexcept;

    // One frame of every sounding voice, per product.
    StereoSum renderPolySynth() noexcept;
    StereoSum renderMonoSynth() noexcept;
    StereoSum renderFmSynth() noexcept;
    void renderMonoSynthRun (float* left, float* right, int frames) noexcept;
    void renderPolySynthRun (float* left, float* right, int frames) noexcept;
    void renderPitchDropBassRun (float* left, float* right, int frames) noexcept;
    void renderSpectralSynthRun (float* left, float* right, int frames) noexcept;
    void renderElectricPianoRun (float* left, float* right, int frames) noexcept;
    void renderTonewheelOrganRun (float* left, float* right, int frames) noexcept;
    void rotaryPan (const double* lfo, float* left, float* right, int count) const noexcept;
    StereoSum organFrame (float panLeft, float panRight) noexcept;
    void renderFmSynthRun (float* left, float* right, int frames) noexcept;
    void renderFmSynthRunWide (float* left, float* right, int frames) noexcept;
    void renderFmSynthRunBody (float* left, float* right, int frames) noexcept;

    /** frames frames of one product with the values already taken. */
    template <StereoSum (InstrumentEngine::*render)() noexcept>
    void renderRun (float* left, float* right, int frames) noexcept;
    StereoSum renderSpectralSynth() noexcept;
    StereoSum renderElectricPiano() noexcept;
    StereoSum renderTonewheelOrgan() noexcept;
    StereoSum renderDrumMachine() noexcept;
    StereoSum renderPitchDropBass() noexcept;

    /** The output stage after the voices: smoothing of the oversampled products, gain. */
    void finishFrame (StereoSum sum, float* left, float* right) noexcept;
    void advanceLfo() noexcept;

    /** What a voice's frames need that changes only with its frequency or the settings,
        brought up to date: per product. */
    void refreshMonoIncrements (double frequency) noexcept;
    void refreshFmVoice (int index, double frequency) noexcept;
    void refreshMipLevels (int index, double frequency) noexcept;
    void refreshPianoVoice (int index, double frequency) noexcept;

    /** A product's run kernel over frames frames, in runs of at most length. */
    template <void (InstrumentEngine::*kernel) (float*, float*, int) noexcept, int length>
    void inRuns (float* left, float* right, int frames) noexcept
    {
        for (int start = 0; start < frames; start += length)
            (this->*kernel) (left + start, right + start, frames - start < length ? frames - start : length);
    }

    void startDrumDecays (int index) noexcept;
    float spectralFrameValue (int family, int frame, const VoiceCache& mip, double phase) const noexcept;
    void refreshOrganWheels() noexcept;

    ProductId productId;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    double bendSemitones = 0.0;
    double lfoPhase = 0.0;
    bool prepared = false;
    std::uint32_t noise = 6464791u;

    std::array<InstrumentVoice, numVoices> voices {};
    std::uint32_t soundingMask = 0;  ///< bit i: voice i plays a note
    std::array<std::uint64_t, numNotes> noteOrder {};
    std::array<float, numNotes> noteVelocity {};
    std::uint64_t sequence = 0;
    std::array<float, 2> outputSmoothing {};

    TonewheelBank wheels;
    bool organWheelsDirty = true;  ///< the set of wheels the voices listen to changed
    std::vector<float> spectralTables;
    bool spectralTablesFilled = false;

    // Parameter intake: the clamped values of the current frame, and the raw values they
    // came from, bit for bit, so that unchanged values are not clamped again.
    std::array<float, ProductDescriptor::maxParameters> parameters {};
    std::array<float, ProductDescriptor::maxParameters> rawParameters {};
    bool intakeValid = false;
    bool intakeFromDefaults = false;
    std::uint64_t settingsVersion = 1;
    Settings settings;
    std::array<VoiceCache, numVoices> caches {};
};
} // namespace vyksuite
