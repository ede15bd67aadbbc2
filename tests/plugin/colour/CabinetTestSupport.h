// Shared pieces of the cabinet tests: the literal arithmetic of the mixdown and the
// resampling, an engine that keeps the impulse it is handed, and a probe through the
// whole processing cycle.
#pragma once

#include "CabinetFiles.h"
#include "plugin/Processor.h"
#include "plugin/RecordingEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace vykcabinettest
{
using vykplugin::Processor;

/** The mono impulse at rate from interleaved file samples, written out step by step as
    the loader is meant to compute it. */
inline std::vector<float> literalMixdown (const std::vector<float>& interleaved, int channels, double fileRate, double rate)
{
    const std::int64_t n = std::min<std::int64_t> (static_cast<std::int64_t> (interleaved.size()) / channels, 65536);
    const int c = std::min (channels, 2);
    const double exact = std::floor (static_cast<double> (n) * rate / fileRate);
    const auto m = static_cast<std::int64_t> (std::min (exact, 2048.0));

    std::vector<float> out;
    for (std::int64_t i = 0; i < m; ++i)
    {
        const double p = static_cast<double> (i) * fileRate / rate;
        std::int64_t j = static_cast<std::int64_t> (p);
        if (j > n - 1)
            j = n - 1;
        const std::int64_t k = j < n - 1 ? j + 1 : n - 1;
        const float f = static_cast<float> (p - static_cast<double> (j));
        float sum = 0.0f;
        for (int ch = 0; ch < c; ++ch)
            sum += interleaved[static_cast<std::size_t> (j * channels + ch)] * (1.0f - f)
                   + interleaved[static_cast<std::size_t> (k * channels + ch)] * f;
        out.push_back (std::isfinite (sum) ? sum / static_cast<float> (c) : 0.0f);
    }
    return out;
}

/** The impulse at rate `to` from the impulse at rate `from`, by the letter. */
inline std::vector<float> literalResample (const std::vector<float>& impulse, double from, double to)
{
    const double exact = std::floor (static_cast<double> (impulse.size()) * to / from);
    const auto m = static_cast<std::size_t> (std::clamp (exact, 1.0, 2048.0));
    const std::size_t last = impulse.size() - 1;
    std::vector<float> out (m);
    for (std::size_t i = 0; i < m; ++i)
    {
        const double p = static_cast<double> (i) * from / to;
        const std::size_t j = std::min (static_cast<std::size_t> (p), last);
        const std::size_t k = std::min (j + 1, last);
        const float f = static_cast<float> (p - std::floor (p));
        out[i] = f * (impulse[k] - impulse[j]) + impulse[j];
    }
    return out;
}

/** An engine that keeps the last impulse the processor hands it. */
class ImpulseRecorder : public vyktest::RecordingEngine
{
public:
    ImpulseRecorder (Shared& calls, std::vector<float>& kept, int& handed)
        : RecordingEngine (calls), last (kept), count (handed)
    {
    }

    void setCabinetImpulse (const std::vector<float>& impulse) override
    {
        last = impulse;
        ++count;
    }

private:
    std::vector<float>& last;
    int& count;
};

/** The cabinet product around an ImpulseRecorder, with its messages collected. */
struct RecordedCabinet
{
    vyktest::RecordingEngine::Shared shared;
    std::vector<float> engineImpulse;
    int handed = 0;
    std::unique_ptr<Processor> processor;
    juce::StringArray messages;

    explicit RecordedCabinet (double rate)
        : processor (std::make_unique<Processor> (53, std::make_unique<ImpulseRecorder> (shared, engineImpulse, handed)))
    {
        processor->userMessage = [this] (const juce::String& title, const juce::String& text) { messages.add (title + " / " + text); };
        processor->setPlayConfigDetails (2, 2, rate, 512);
        processor->prepareToPlay (rate, 512);
    }
};

/** The real cabinet product prepared at rate, its messages collected in messages. */
inline std::unique_ptr<Processor> preparedCabinet (double rate, juce::StringArray* messages = nullptr)
{
    auto p = std::make_unique<Processor> (53);
    p->userMessage = [messages] (const juce::String& title, const juce::String& text)
    {
        if (messages != nullptr)
            messages->add (title + " / " + text);
    };
    p->setPlayConfigDetails (2, 2, rate, 512);
    p->prepareToPlay (rate, 512);
    return p;
}

/** The processor's output for a click followed by a noise burst, both channels, in blocks. */
inline std::vector<float> probeOutput (Processor& p, int blocks = 12)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    std::uint32_t noise = 12345u;
    std::vector<float> out;
    for (int block = 0; block < blocks; ++block)
    {
        for (int n = 0; n < 512; ++n)
        {
            noise = noise * 1664525u + 1013904223u;
            const float burst = block >= 4 && block < 6 ? static_cast<float> (noise >> 8) / 16777216.0f - 0.5f : 0.0f;
            const float click = block == 0 && n == 0 ? 0.8f : 0.0f;
            buffer.setSample (0, n, click + burst);
            buffer.setSample (1, n, click - 0.5f * burst);
        }
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
    }
    return out;
}

inline const char* const loadFailed = "IR load failed / Choose a valid WAV, AIFF or FLAC impulse response.";
} // namespace vykcabinettest
