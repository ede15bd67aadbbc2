// A minimal LV2 host on lilv, the reference host library: it applies one plug-in to an audio
// file, like lilv's lv2apply, but also offers the features every framework-built plug-in
// requires (URID map, options with the block length, bounded block length) and connects
// atom ports, so such plug-ins can be run at all. Host parameters can be set through a
// patch:Set message before the first block.
//
//   vyk_lv2_file_host [-b BLOCK] [-s ID=VALUE]... [-c SYMBOL=VALUE]... -i IN -o OUT URI
//
// -c sets a control port by its symbol (for example the host's "enabled" port).
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Prints the message to stderr and returns 1, so main can use return fail (...) as its exit
// status.
int fail (const std::string& message)
{
    std::fprintf (stderr, "error: %s\n", message.c_str());
    return 1;
}

/** The host's URI <-> URID table. */
struct UridTable
{
    // A URI's id is its index in this list plus one, so 0 is never handed out; LV2 reserves 0 for
    // no URID.
    std::vector<std::string> uris;

    // Linear search: a URI seen before gets its old id back, a new one is appended; the first URI
    // mapped gets 1, a second distinct one 2, and the first again 1.
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        uris.emplace_back (uri);
        return static_cast<LV2_URID> (uris.size());
    }

    const char* unmap (LV2_URID urid) const
    {
        // Ids outside 1 to uris.size(), 0 included, give nullptr.
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    // The handle is the UridTable that mapData and unmapData were given.
    static LV2_URID mapCallback (LV2_URID_Map_Handle handle, const char* uri)
    {
        return static_cast<UridTable*> (handle)->map (uri);
    }

    static const char* unmapCallback (LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        return static_cast<UridTable*> (handle)->unmap (urid);
    }
};

/** An atom sequence buffer, 64-bit aligned as the atom extension requires. */
struct AtomBuffer
{
    // Rounds the byte count up to whole 8-byte words and zeroes them; storing uint64_t words gives
    // the 8-byte alignment.
    explicit AtomBuffer (size_t bytes) : storage ((bytes + 7) / 8, 0) {}

    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (storage.data()); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*> (storage.data()); }
    // The rounded-up size in bytes, never less than the size requested.
    uint32_t capacity() const { return static_cast<uint32_t> (storage.size() * 8); }

    std::vector<uint64_t> storage;
};

// Holds a parameter id for -s and a port symbol for -c.
struct Setting
{
    std::string id;
    float value;
};
} // namespace

int main (int argc, char** argv)
{
    const char* inPath = nullptr;
    const char* outPath = nullptr;
    const char* pluginUri = nullptr;
    int blockSize = 256;
    std::vector<Setting> settings, portSettings;

    // Options take the next argument; the URI must be the last argument and not start with '-'.
    // Any other argument, including an option without its value, ends the program with the usage
    // message.
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "-i" && i + 1 < argc)
            inPath = argv[++i];
        else if (arg == "-o" && i + 1 < argc)
            outPath = argv[++i];
        else if (arg == "-b" && i + 1 < argc)
            blockSize = std::atoi (argv[++i]);
        else if (arg == "-s" && i + 1 < argc)
        {
            const std::string s = argv[++i];
            const auto eq = s.find ('=');
            if (eq == std::string::npos)
                return fail ("-s needs ID=VALUE");
            // The text after the first '=' is read with strtof, which gives 0 when it holds no
            // number.
            settings.push_back ({ s.substr (0, eq), std::strtof (s.c_str() + eq + 1, nullptr) });
        }
        else if (arg == "-c" && i + 1 < argc)
        {
            const std::string s = argv[++i];
            const auto eq = s.find ('=');
            if (eq == std::string::npos)
                return fail ("-c needs SYMBOL=VALUE");
            portSettings.push_back ({ s.substr (0, eq), std::strtof (s.c_str() + eq + 1, nullptr) });
        }
        else if (i == argc - 1 && arg[0] != '-')
            pluginUri = argv[i];
        else
            return fail ("usage: vyk_lv2_file_host [-b BLOCK] [-s ID=VALUE]... [-c SYMBOL=VALUE]... -i IN -o OUT URI");
    }

    if (inPath == nullptr || outPath == nullptr || pluginUri == nullptr || blockSize < 1)
        return fail ("usage: vyk_lv2_file_host [-b BLOCK] [-s ID=VALUE]... [-c SYMBOL=VALUE]... -i IN -o OUT URI");

    LilvWorld* world = lilv_world_new();
    // Loads every installed bundle, so the plug-in can be found by its URI.
    lilv_world_load_all (world);

    LilvNode* uriNode = lilv_new_uri (world, pluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    lilv_node_free (uriNode);
    if (plugin == nullptr)
        return fail (std::string ("plug-in not found: ") + pluginUri);

    SF_INFO inInfo {};
    SNDFILE* inFile = sf_open (inPath, SFM_READ, &inInfo);
    if (inFile == nullptr)
        return fail (std::string ("cannot read ") + inPath);

    UridTable urids;
    LV2_URID_Map mapData { &urids, UridTable::mapCallback };
    LV2_URID_Unmap unmapData { &urids, UridTable::unmapCallback };

    // The options below point at these locals, which stay alive until main returns.
    const int32_t maxBlock = blockSize;
    const int32_t minBlock = 1;
    const float rate = static_cast<float> (inInfo.samplerate);
    const LV2_URID atomInt = urids.map (LV2_ATOM__Int);
    const LV2_URID atomFloat = urids.map (LV2_ATOM__Float);
    // The list ends with an all-zero entry, as the options extension requires.
    const LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    const LV2_Feature mapFeature { LV2_URID__map, &mapData };
    const LV2_Feature unmapFeature { LV2_URID__unmap, &unmapData };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    // This feature carries no data; it tells the plug-in that every block lies between the minimum
    // and maximum lengths above.
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    // The instance runs at the input file's sample rate.
    LilvInstance* instance = lilv_plugin_instantiate (plugin, inInfo.samplerate, features);
    if (instance == nullptr)
        return fail ("the plug-in refused to instantiate");

    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* optionalProperty = lilv_new_uri (world, LV2_CORE__connectionOptional);

    const uint32_t numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (numPorts);
    // Passing nullptr for the minimum and maximum arrays fills only the defaults.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    std::vector<std::vector<float>> audioIn, audioOut;
    // The vector is sized once and never grows, so &controls[p] stays valid while the plug-in
    // runs.
    std::vector<float> controls (numPorts, 0.0f);
    AtomBuffer eventsIn (1 << 16), eventsOut (1 << 16);
    bool hasEventInput = false;

    for (uint32_t p = 0; p < numPorts; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            auto& list = isInput ? audioIn : audioOut;
            // Each audio buffer holds blockSize samples; growing the outer vector moves the inner
            // vectors, which keeps their data pointers, so earlier connections stay valid.
            list.emplace_back (static_cast<size_t> (blockSize), 0.0f);
            lilv_instance_connect_port (instance, p, list.back().data());
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            // The self-comparison fails only for NaN, which lilv reports for a port without a
            // default; such a port starts at 0.
            controls[p] = defaults[p] == defaults[p] ? defaults[p] : 0.0f;
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            // Every matching -c is applied in order, so the last one for a symbol wins.
            for (const auto& setting : portSettings)
                if (setting.id == symbol)
                    controls[p] = setting.value;
            lilv_instance_connect_port (instance, p, &controls[p]);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            if (isInput)
                hasEventInput = true;
            // All atom inputs share eventsIn and all atom outputs share eventsOut.
            lilv_instance_connect_port (instance, p, (isInput ? eventsIn : eventsOut).sequence());
        }
        else if (lilv_port_has_property (plugin, port, optionalProperty))
            lilv_instance_connect_port (instance, p, nullptr);
        else
            return fail ("port " + std::to_string (p) + " has a type this host does not know");
    }

    // A mono file feeds every input port; otherwise channels and input ports must be equal in
    // number, so a stereo file cannot feed one port.
    if (audioIn.empty() || (inInfo.channels != 1 && static_cast<size_t> (inInfo.channels) != audioIn.size()))
        return fail ("cannot map " + std::to_string (inInfo.channels) + " input channels to "
                     + std::to_string (audioIn.size()) + " ports");
    // Parameters can only be set through events, so -s needs an atom input.
    if (! settings.empty() && ! hasEventInput)
        return fail ("the plug-in has no event input for parameter changes");

    SF_INFO outInfo = inInfo;
    // The output has one channel per audio output port and keeps the input's sample rate, written
    // as 32-bit float WAV.
    outInfo.channels = static_cast<int> (audioOut.size());
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* outFile = sf_open (outPath, SFM_WRITE, &outInfo);
    if (outFile == nullptr)
        return fail (std::string ("cannot write ") + outPath);

    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &mapData);
    const LV2_URID patchSet = urids.map (LV2_PATCH__Set);
    const LV2_URID patchProperty = urids.map (LV2_PATCH__property);
    const LV2_URID patchValue = urids.map (LV2_PATCH__value);
    const LV2_URID sequenceType = urids.map (LV2_ATOM__Sequence);
    const LV2_URID chunkType = urids.map (LV2_ATOM__Chunk);

    // Activated only once every port is connected.
    lilv_instance_activate (instance);

    std::vector<float> interleavedIn (static_cast<size_t> (blockSize * inInfo.channels));
    std::vector<float> interleavedOut (static_cast<size_t> (blockSize) * audioOut.size());
    bool firstBlock = true;

    for (;;)
    {
        // The last block may be shorter than blockSize; the plug-in runs on exactly the frames
        // read.
        const auto frames = static_cast<int> (sf_readf_float (inFile, interleavedIn.data(), blockSize));
        if (frames <= 0)
            break;

        for (size_t c = 0; c < audioIn.size(); ++c)
            for (int n = 0; n < frames; ++n)
                audioIn[c][static_cast<size_t> (n)] =
                    interleavedIn[static_cast<size_t> (n * inInfo.channels) + (inInfo.channels == 1 ? 0 : c)];

        // Input events: the parameter settings before the first block, nothing afterwards.
        lv2_atom_forge_set_buffer (&forge, eventsIn.bytes(), eventsIn.capacity());
        LV2_Atom_Forge_Frame sequenceFrame;
        lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
        if (firstBlock)
        {
            for (const auto& s : settings)
            {
                // The parameter's property URI is the plug-in URI, a colon and the id, so -s
                // threshold=0.5 sets <URI>:threshold.
                const std::string property = std::string (pluginUri) + ":" + s.id;
                LV2_Atom_Forge_Frame objectFrame;
                // Every setting is stamped at frame 0 of the first block.
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
                lv2_atom_forge_key (&forge, patchProperty);
                lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
                lv2_atom_forge_key (&forge, patchValue);
                lv2_atom_forge_float (&forge, s.value);
                lv2_atom_forge_pop (&forge, &objectFrame);
            }
        }
        lv2_atom_forge_pop (&forge, &sequenceFrame);
        eventsIn.sequence()->atom.type = sequenceType;

        // Output events: an empty chunk of the whole capacity for the plug-in to write into.
        eventsOut.sequence()->atom.type = chunkType;
        // The plug-in may write up to the capacity minus the atom header; the size is reset before
        // each run because the plug-in overwrites it with what it wrote.
        eventsOut.sequence()->atom.size = eventsOut.capacity() - static_cast<uint32_t> (sizeof (LV2_Atom));

        lilv_instance_run (instance, static_cast<uint32_t> (frames));
        // From the second block on, the input sequence is empty.
        firstBlock = false;

        for (int n = 0; n < frames; ++n)
            for (size_t c = 0; c < audioOut.size(); ++c)
                interleavedOut[static_cast<size_t> (n) * audioOut.size() + c] = audioOut[c][static_cast<size_t> (n)];

        // A short write ends the program with an error.
        if (sf_writef_float (outFile, interleavedOut.data(), frames) != frames)
            return fail ("cannot write the output file");
    }

    // The instance is deactivated before it is freed, and the files are closed after it.
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    sf_close (outFile);
    sf_close (inFile);

    for (auto* node : { inputClass, audioClass, controlClass, atomClass, optionalProperty })
        lilv_node_free (node);
    lilv_world_free (world);
    return 0;
}
