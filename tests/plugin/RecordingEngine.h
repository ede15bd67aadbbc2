/*
 * Each RecordingEngine writes into a Shared record that the test owns, so the test can still read
 * it after the Processor has taken the engine. The record holds the call log, the last parameter
 * values and a frame count. The test sets its latency, reduction, band gains and per-frame
 * transform in advance. processBlock runs process once per frame with the same values, so counting
 * and the transform apply the same way whichever entry the processor uses. Per-frame and per-block
 * log entries appear only when recordFrames is set.
 */
#pragma once

// An engine for the processor's test seam: it records every call it receives, in order,
// and applies a simple, known transformation to the audio.

#include "engines/Engine.h"

#include <functional>
#include <string>
#include <vector>

namespace vyktest
{
class RecordingEngine : public vykplugin::Engine
{
public:
    struct Shared
    {
        std::vector<std::string> calls;
        // This holds the 32 values passed with the most recent frame.
        std::vector<float> lastValues;
        // Note events are logged with this count, so their position within a block can be checked.
        int framesProcessed = 0;
        int latency = 0;
        float reduction = 0.0f;
        float bands[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        std::function<void (float&, float&)> transform = [] (float&, float&) {};
        // It is off by default, so the log holds only prepare, note and control calls.
        bool recordFrames = false;
    };

    explicit RecordingEngine (Shared& s) : shared (s) {}

    void prepare (double rate) override { log ("prepare " + std::to_string (static_cast<int> (rate))); }

    void process (float* left, float* right, const float* values) override
    {
        if (shared.recordFrames)
            log ("process");
        // Exactly 32 values are copied, so the caller must pass at least 32.
        shared.lastValues.assign (values, values + 32);
        ++shared.framesProcessed;
        shared.transform (*left, *right);
    }

    // band indexes the four-entry array directly, so it must be in the range 0 to 3.
    float bandGainDb (int band) const override { return shared.bands[band]; }
    int latencySamples() const override { return shared.latency; }
    float gainReductionDb() const override { return shared.reduction; }

    void noteOn (int note, float velocity) override
    {
        log ("noteOn " + std::to_string (note) + " " + std::to_string (velocity) + " @" + std::to_string (shared.framesProcessed));
    }
    void noteOff (int note) override { log ("noteOff " + std::to_string (note) + " @" + std::to_string (shared.framesProcessed)); }
    void allNotesOff() override { log ("allNotesOff"); }
    void setPitchBend (float semitones) override { log ("bend " + std::to_string (semitones)); }
    void setCabinetImpulse (const std::vector<float>& impulse) override { log ("cabinet " + std::to_string (impulse.size())); }

    void processBlock (float* left, float* right, int frames, const float* values) override
    {
        if (shared.recordFrames)
            log ("processBlock " + std::to_string (frames));
        for (int n = 0; n < frames; ++n)
            process (left + n, right + n, values);
    }

private:
    void log (std::string s) { shared.calls.push_back (std::move (s)); }
    // This is held by reference, so the Shared record must outlive the engine.
    Shared& shared;
};
} // namespace vyktest
