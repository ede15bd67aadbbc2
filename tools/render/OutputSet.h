#pragma once

#include "RenderOptions.h"

#include "plugin/FileReplacement.h"

#include <memory>

namespace vykrender
{
/** The files one render writes (the audio, and the meter log and the preset when asked for),
    written together: each beside its target, all put in place only once all are complete. */
struct OutputSet
{
    std::unique_ptr<vykplugin::FileReplacement> audio, log, preset;

    /** Checks, before anything is processed, that no output is the input, the preset being
        read or another output (by the file, not by how its name is spelled). Saving the
        preset over the preset it was loaded from is allowed: it is a preset either way. */
    bool plan (const RenderOptions& options, juce::String& error);

    /** Creates the files beside their targets; refuses targets that are folders, devices or
        FIFOs. */
    bool create (juce::String& error);

    /** Finishes every file, then puts each in place. */
    bool commit (juce::String& error);

private:
    RenderOptions options;
};
} // namespace vykrender
