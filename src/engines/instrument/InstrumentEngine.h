#pragma once

#include "../../catalog/Catalog.h"

namespace vyksuite
{
/** Signal processor of the instrument family. For now it validates and keeps the note and
    pitch-bend input and renders nothing; the voices arrive with their catalog. */
class InstrumentEngine
{
public:
    explicit InstrumentEngine (ProductId id);

    void prepare (double newSampleRate);
    void process (float* left, float* right, const float* values);

    void noteOn (int note, float velocity);
    void noteOff (int note);
    void allNotesOff();

    /** A non-finite bend becomes 0; otherwise it is limited to +-48 semitones. */
    void setPitchBend (float semitones);

    double pitchBend() const { return bendSemitones; }
    double getSampleRate() const { return sampleRate; }
    ProductId getProductId() const { return productId; }

private:
    ProductId productId;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    double bendSemitones = 0.0;
};
} // namespace vyksuite
