/*
 * Guards and coordinates the files a render writes. plan stores the options and compares file
 * identities before any processing. create opens a FileReplacement for each requested target,
 * using the options that plan stored, so it must follow a successful plan. commit finishes every
 * file and only then moves each one into place.
 */
#include "OutputSet.h"

#include "FileIdentity.h"

#include "plugin/Processor.h"

namespace vykrender
{
namespace
{
juce::String quoted (const juce::File& file) { return "'" + file.getFullPathName() + "'"; }

struct Role
{
    const char* what;
    juce::File file;
    vyktools::FileIdentity identity;
};
} // namespace

bool OutputSet::plan (const RenderOptions& renderOptions, juce::String& error)
{
    options = renderOptions;
    // Resolved once, so the check uses the file the preset would actually be written to.
    const auto presetTarget = vykplugin::Processor::presetFileFor (options.savePreset);

    std::vector<Role> inputs;
    if (options.input != juce::File())
        inputs.push_back ({ "the input", options.input, vyktools::identify (options.input) });
    if (options.midi != juce::File())
        inputs.push_back ({ "the MIDI file", options.midi, vyktools::identify (options.midi) });
    if (options.preset != juce::File())
        inputs.push_back ({ "the preset being read", options.preset, vyktools::identify (options.preset) });

    std::vector<Role> writes { { "the output", options.output, vyktools::identify (options.output) } };
    if (options.meterLog != juce::File())
        writes.push_back ({ "the meter log", options.meterLog, vyktools::identify (options.meterLog) });
    if (options.savePreset != juce::File())
        writes.push_back ({ "the preset to save", presetTarget, vyktools::identify (presetTarget) });

    // Each write is checked against every input, then only against earlier writes, so each pair of
    // outputs is compared once.
    for (size_t i = 0; i < writes.size(); ++i)
    {
        for (const auto& in : inputs)
        {
            // The roles are told apart by their fixed description strings, so changing either
            // string changes this rule.
            const bool presetOverItsSource = juce::String (writes[i].what) == "the preset to save"
                                          && juce::String (in.what) == "the preset being read";
            if (! presetOverItsSource && vyktools::sameFile (writes[i].identity, in.identity))
            {
                error = "refusing to write " + juce::String (writes[i].what) + " over " + in.what + " " + quoted (in.file);
                return false;
            }
        }
        for (size_t j = 0; j < i; ++j)
        {
            if (vyktools::sameFile (writes[i].identity, writes[j].identity))
            {
                error = juce::String (writes[j].what) + " and " + writes[i].what + " are the same file " + quoted (writes[i].file);
                return false;
            }
        }
    }
    return true;
}

bool OutputSet::create (juce::String& error)
{
    auto make = [&] (std::unique_ptr<vykplugin::FileReplacement>& slot, const juce::File& target, const char* what)
    {
        juce::String reason;
        slot = vykplugin::FileReplacement::create (target, reason);
        if (slot == nullptr)
            error = "cannot write " + juce::String (what) + quoted (target) + ": " + reason;
        return slot != nullptr;
    };
    // The && chain stops at the first failure, leaving that file's message in error. Optional
    // outputs are skipped when their option is empty. The audio's description is empty, so its
    // message reads "cannot write" followed by the quoted path.
    return make (audio, options.output, "")
        && (options.meterLog == juce::File() || make (log, options.meterLog, "the meter log "))
        && (options.savePreset == juce::File() || make (preset, vykplugin::Processor::presetFileFor (options.savePreset), "the preset "));
}

bool OutputSet::commit (juce::String& error)
{
    vykplugin::FileReplacement* files[] = { audio.get(), log.get(), preset.get() };
    // All files are finished before any is put in place, so a failure while finishing leaves every
    // target untouched.
    for (auto* file : files)
    {
        juce::String reason;
        if (file != nullptr && ! file->finish (reason))
        {
            error = "cannot write " + quoted (file->target()) + ": " + reason;
            return false;
        }
    }
    for (auto* file : files)
    {
        juce::String reason;
        if (file != nullptr && ! file->putInPlace (reason))
        {
            error = "cannot write " + quoted (file->target()) + ": " + reason;
            return false;
        }
    }
    return true;
}
} // namespace vykrender
