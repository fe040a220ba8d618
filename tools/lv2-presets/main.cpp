// moxduovex-lv2-presets: turns preset files into an LV2 preset bundle, written by the plug-in itself.
//
//   moxduovex-lv2-presets --bundle PLUGIN.lv2 --uri PLUGIN-URI --output PRESETS.lv2 PRESET.moxp...
//
// LV2 hosts list presets from preset bundles and apply them through the plug-in's state interface,
// so an LV2 preset must hold the plug-in's own stored state; beside it, the control ports' values.
// Each preset file is loaded into the LV2 plug-in (run by our lilv host, as a DAW runs it) the way a
// host restores a project: as the state chunk the plug-in hands out, the preset document in the
// framework's chunk envelope. Then
// the plug-in is asked for its state, which is marked as a preset (so that a host's preset menu
// loads it as the plug-in's own browser does, leaving the working settings alone), and lilv's state
// API writes it with the preset's name as label. Nothing else of the preset's state is written by
// hand here.
//
// The bundle is written anew (into a temporary folder beside it, then moved into place), so a
// preset that is gone from the inputs is gone from the bundle too.

#include "Lv2Host.h"
#include "support/TemporaryHome.h"

#include "parameters/EqBandDisplay.h"
#include "parameters/ParameterIds.h"
#include "plugin/lv2/Lv2ControlPorts.h"
#include "state/SafeXml.h"
#include "state/StateProperties.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/atom/atom.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "moxduovex-lv2-presets: " << message << std::endl;
    return 1;
}

// "Mix Bus Glue" -> "mix-bus-glue": the preset's file name and the last part of its URI.
juce::String slugOf (const juce::String& name)
{
    juce::String slug;
    for (auto character : name.toLowerCase())
        slug << (juce::CharacterFunctions::isLetterOrDigit (character) ? juce::String::charToString (character)
                                                                       : juce::String ("-"));
    while (slug.contains ("--"))
        slug = slug.replace ("--", "-");
    return slug.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
}

struct Arguments
{
    std::string bundle, uri;
    juce::File output;
    juce::Array<juce::File> presets;
};

bool parse (int argc, char** argv, Arguments& arguments, juce::String& problem)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto takesValue = argument == "--bundle" || argument == "--uri" || argument == "--output";
        if (takesValue && i + 1 >= argc)
        {
            problem = argument + " needs a value";
            return false;
        }

        if (argument == "--bundle")
            arguments.bundle = cwd.getChildFile (argv[++i]).getFullPathName().toStdString();
        else if (argument == "--uri")
            arguments.uri = argv[++i];
        else if (argument == "--output")
            arguments.output = cwd.getChildFile (argv[++i]);
        else if (argument.startsWith ("--"))
        {
            problem = "unknown option " + argument;
            return false;
        }
        else
            arguments.presets.add (cwd.getChildFile (argument));
    }

    if (arguments.bundle.empty() || arguments.uri.empty() || arguments.output == juce::File() ||
        arguments.presets.isEmpty())
        problem = "usage: moxduovex-lv2-presets --bundle PLUGIN.lv2 --uri PLUGIN-URI --output PRESETS.lv2 "
                  "PRESET.moxp...";

    return problem.isEmpty();
}

std::unique_ptr<Lv2Host> loadPlugin (const Arguments& arguments, juce::String& problem)
{
    Lv2Host::Settings settings;
    settings.pluginUri = arguments.uri;
    settings.bundlePath = arguments.bundle;

    std::string error;
    auto host = Lv2Host::load (settings, error);
    if (host == nullptr)
        problem = error;
    return host;
}

// The one text property in which the plug-in stores its whole state, as it stores it now.
bool findStateProperty (Lv2Host& host, Lv2Host::StateProperty& property)
{
    const auto properties = host.storeState();
    if (properties.size() != 1 || properties[0].type != LV2_ATOM__String)
        return false;

    property = properties[0];
    return true;
}

// The property holds the chunk as Base64 text, with the terminating zero the plug-in gives it.
std::unique_ptr<juce::XmlElement> chunkIn (const Lv2Host::StateProperty& property)
{
    juce::MemoryBlock chunk;
    const auto text =
        juce::String::fromUTF8 (property.value.data(), (int)strnlen (property.value.data(), property.value.size()));
    if (!chunk.fromBase64Encoding (text))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize());
}

void putChunk (const juce::XmlElement& xml, Lv2Host::StateProperty& property)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    const auto hasTerminator = !property.value.empty() && property.value.back() == '\0';
    property.value = chunk.toBase64Encoding().toStdString();
    if (hasTerminator)
        property.value.push_back ('\0');
}

juce::Result writePreset (const Arguments& arguments, const juce::File& preset, const juce::File& bundle)
{
    const auto xml = SafeXml::parseFile (preset);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (StateProperties::stateType))
        return juce::Result::fail (preset.getFullPathName() + " is not a Mox Duovex preset");

    const auto name = xml->getStringAttribute (StateProperties::presetName, preset.getFileNameWithoutExtension());

    // A fresh instance for every preset, so nothing of the one before carries over.
    juce::String problem;
    auto host = loadPlugin (arguments, problem);
    if (host == nullptr)
        return juce::Result::fail (problem);

    Lv2Host::StateProperty property;
    if (!findStateProperty (*host, property))
        return juce::Result::fail ("the plug-in does not store its state as one text property");

    putChunk (*xml, property);

    std::string error;
    if (!host->restoreState ({ property }, error))
        return juce::Result::fail (preset.getFullPathName() + ": " + error);

    // Hosts keep the control ports' values beside the plug-in's state and set them when they apply a
    // preset; the preset holds the values its state gives, so the host's controls show them. A
    // parameter the preset leaves out has its default, as the plug-in's restore gives it. The
    // working settings are no part of a preset: their ports are not saved, so applying one leaves
    // the host's controls for them where they are, as the plug-in leaves the settings.
    std::vector<std::string> soundPorts;
    for (const auto& definition : ParameterLayout::makeDefinitions (EqBands::makeDefaultBands()))
    {
        if (std::any_of (std::begin (ParameterIds::leftOutOfPresets), std::end (ParameterIds::leftOutOfPresets),
                         [&] (const char* id) { return definition.id == id; }))
            continue;

        soundPorts.push_back (definition.id.toStdString());
        auto raw = definition.defaultValue;
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == definition.id && param->hasAttribute ("value"))
                raw = definition.range.snapToLegalValue (
                    definition.range.getRange().clipValue ((float)param->getDoubleAttribute ("value")));
        host->set (definition.id.toStdString(), Lv2ControlPorts::toPort (definition, raw));
    }

    Lv2Host::StateProperty stored;
    auto state = findStateProperty (*host, stored) ? chunkIn (stored) : nullptr;
    if (state == nullptr || !state->getTagName().equalsIgnoreCase (StateProperties::stateType))
        return juce::Result::fail ("the plug-in's state after loading " + preset.getFullPathName() + " is not its own");
    state->setAttribute (StateProperties::stateKind, StateProperties::presetStateKind);
    putChunk (*state, stored);

    const auto slug = slugOf (name);
    const auto uri = arguments.uri + "/presets/" + slug.toStdString();
    if (!host->savePreset (bundle.getFullPathName().toStdString(), (slug + ".ttl").toStdString(), uri,
                           name.toStdString(), { stored }, soundPorts, error))
        return juce::Result::fail (error);

    std::cout << "LV2 preset \"" << name << "\" <" << uri << ">" << std::endl;
    return juce::Result::ok();
}

int run (const Arguments& arguments)
{
    const auto output = arguments.output;
    const auto temporary = output.getSiblingFile (output.getFileName() + ".tmp");
    (void)temporary.deleteRecursively();

    auto presets = arguments.presets;
    std::sort (presets.begin(), presets.end());

    for (const auto& preset : presets)
    {
        const auto written = writePreset (arguments, preset, temporary);
        if (written.failed())
        {
            (void)temporary.deleteRecursively();
            return fail (written.getErrorMessage());
        }
    }

    if (!output.deleteRecursively() || !temporary.moveFileTo (output))
        return fail ("cannot move the presets into " + output.getFullPathName());

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Arguments arguments;
    juce::String problem;
    if (!parse (argc, argv, arguments, problem))
        return fail (problem);

    // The plug-in creates its preset folder when it loads; keep that away from the user's own.
    const TemporaryHome home ("lv2-presets");
    return run (arguments);
}
