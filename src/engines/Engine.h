#pragma once

#include <vector>

namespace vykplugin
{
/** The per-sample engine interface the Processor drives. Each engine family is a plain
    class that knows nothing of this interface; Model<E> adapts it. */
class Engine
{
public:
    virtual ~Engine() = default;

    /** Adopts the sample rate and resets all processing state. */
    virtual void prepare (double sampleRate) = 0;

    /** Processes one stereo frame in place; values holds 32 parameter values in catalog
        order, in display units. */
    virtual void process (float* left, float* right, const float* values) = 0;

    virtual float bandGainDb (int band) const = 0;
    virtual int latencySamples() const = 0;
    virtual float gainReductionDb() const = 0;

    virtual void noteOn (int note, float velocity) = 0;
    virtual void noteOff (int note) = 0;
    virtual void allNotesOff() = 0;
    virtual void setPitchBend (float semitones) = 0;

    /** The impulse response at the current sample rate; only the cabinet product uses it. */
    virtual void setCabinetImpulse (const std::vector<float>& impulse) = 0;

    /** Processes a run of stereo frames in place, every one with the same values: the same
        result as one process call per frame. left and right are never null. */
    virtual void processBlock (float* left, float* right, int frames, const float* values) = 0;
};
} // namespace vykplugin
