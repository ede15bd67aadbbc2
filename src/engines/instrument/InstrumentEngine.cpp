#include "InstrumentEngine.h"

#include <algorithm>
#include <cmath>

namespace vyksuite
{
InstrumentEngine::InstrumentEngine (ProductId id) : productId (id), descriptor (instrumentCatalog (id))
{
}

void InstrumentEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    allNotesOff();
}

void InstrumentEngine::process (float*, float*, const float*)
{
}

void InstrumentEngine::noteOn (int note, float velocity)
{
    if (note < 0 || note > 127 || ! std::isfinite (velocity))
        return;
}

void InstrumentEngine::noteOff (int note)
{
    if (note < 0 || note > 127)
        return;
}

void InstrumentEngine::allNotesOff()
{
}

void InstrumentEngine::setPitchBend (float semitones)
{
    bendSemitones = std::isfinite (semitones) ? std::clamp (static_cast<double> (semitones), -48.0, 48.0) : 0.0;
}
} // namespace vyksuite
