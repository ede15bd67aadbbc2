// Loading hostile presets: every file of the state fuzzers' regression corpus, and presets of
// about 1 MiB built to make the framework's XML parser and tree conversion slow (entity
// references, elements, attributes, one long value), loaded from disk into product 8 as the
// LOAD button loads them. Each must take well under 100 ms; most are refused unparsed.
#include "plugin/Processor.h"

#include <benchmark/benchmark.h>

namespace
{
juce::MemoryBlock presetOf (const std::string& xml)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string repeated (const std::string& text, std::size_t bytes)
{
    std::string result;
    while (result.size() + text.size() <= bytes)
        result += text;
    return result;
}

/** Hostile presets of about 1 MiB, by name. */
std::vector<std::pair<std::string, juce::MemoryBlock>> hostilePresets()
{
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?> <VykState product="8">)";
    const std::string tail = R"(<PARAM id="mix" value="50.0"/></VykState>)";
    const std::size_t mebibyte = 1 << 20;
    return {
        { "entities", presetOf (head + R"(<PARAM id="x" value=")" + repeated ("&amp;", mebibyte - 200) + R"("/>)" + tail) },
        { "numericEntities", presetOf (head + R"(<PARAM id="x" value=")" + repeated ("&#38;", mebibyte - 200) + R"("/>)" + tail) },
        { "elements", presetOf (head + repeated (R"(<PARAM id="x" value="1"/>)", mebibyte - 200) + tail) },
        { "attributes", presetOf (head + "<PARAM" + repeated (R"( a="1")", mebibyte - 200) + "/>" + tail) },
        { "longValue", presetOf (head + R"(<PARAM id="x" value=")" + std::string (mebibyte - 200, '7') + R"("/>)" + tail) },
        { "deepNesting", presetOf (head + repeated ("<a>", mebibyte / 2 - 100) + tail) },
    };
}

void loadPreset (benchmark::State& state, const juce::MemoryBlock& bytes)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::TemporaryFile file (".vykpreset");
    file.getFile().replaceWithData (bytes.getData(), bytes.getSize());
    vykplugin::Processor processor (8);
    processor.userMessage = [] (const juce::String&, const juce::String&) {};
    for (auto _ : state)
        benchmark::DoNotOptimize (processor.loadPresetFile (file.getFile()));
    state.counters["bytes"] = static_cast<double> (bytes.getSize());
}

void registerAll()
{
    for (auto& [name, bytes] : hostilePresets())
        benchmark::RegisterBenchmark (("loadPreset/hostile/" + name).c_str(), loadPreset, bytes)->Unit (benchmark::kMillisecond);

    for (const auto& file : juce::File (VYK_STATE_CORPUS).findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        benchmark::RegisterBenchmark (("loadPreset/corpus/" + file.getFileName().toStdString()).c_str(), loadPreset, bytes)
            ->Unit (benchmark::kMillisecond);
    }
}
} // namespace

int main (int argc, char** argv)
{
    registerAll();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
