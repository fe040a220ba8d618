// moxduovex-render: runs an audio file through Mox Duovex the way a host renders offline.

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "ParameterValues.h"
#include "ProgressBar.h"
#include "Renderer.h"

#include "processor/MoxduovexAudioProcessor.h"
#include "processor/SafeXml.h"
#include "processor/StateProperties.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace
{
const char* const usage = R"(Usage:
  moxduovex-render [options] INPUT OUTPUT
  moxduovex-render [options] --save-preset FILE.moxp
  moxduovex-render --list-params
  moxduovex-render --demo-signal OUTPUT

Runs INPUT through Mox Duovex as a host renders offline and writes OUTPUT with the input's sample
rate and channels (mono or stereo). The output lines up with the input sample for sample: the
plug-in's latency is compensated. Formats: WAV, AIFF, FLAC, Ogg Vorbis (by the output's extension).

Options:
  --preset FILE.moxp   load a preset first, as the preset browser does
  --state FILE         restore a host state chunk first (before --preset and --set)
  --set ID=VALUE       set a parameter, its value written as the parameter shows it:
                       --set paramMidInGain=-3dB --set paramMidEQBand2Freq=2.5kHz
                       --set paramMidPan=30%L --set paramOversampling=16x
                       a bare number is in the parameter's unit (dB, Hz, ms, %, pan -100..100);
                       see --list-params for identifiers, ranges and choices
  --block N            block size handed to the plug-in, 1 to 65536 (default 512)
  --bits N             output bits per sample: 16 or 24, or 32 for floating-point WAV
                       (default: the input's, when the output format has it)
  --tail SECONDS       render this much past the end of the input (default 0)
  --save-preset FILE   write the resulting settings as a preset file
  --save-state FILE    write the resulting state as a host state chunk
  --list-params        list every parameter with its values and default
  --demo-signal FILE   write an 8-second stereo test signal (drums and a chord)
  --help               show this text

Rendering sets the host's offline flag, so "Offline Oversampling Quality" Best renders at 16x.
The input is never overwritten.
)";

struct Options
{
    juce::String inputPath, outputPath;
    juce::String presetPath, statePath;
    juce::StringArray assignments;
    int blockSize = 512;
    int bitsPerSample = 0;
    double tailSeconds = 0.0;
    juce::String savePresetPath, saveStatePath, demoSignalPath;
    bool listParameters = false;
    bool help = false;
};

// Exit codes: 1 for anything that went wrong with files or values, 2 for a malformed command line.
constexpr int failureExit = 1;
constexpr int usageExit = 2;

int fail (const juce::String& message, int exitCode = failureExit)
{
    std::cerr << "moxduovex-render: " << message << std::endl;
    return exitCode;
}

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool parseInteger (const juce::String& text, int minimum, int maximum, int& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789"))
        return false;
    const auto value = trimmed.getLargeIntValue();
    if (value < minimum || value > maximum)
        return false;
    result = (int)value;
    return true;
}

juce::Result parseArguments (const juce::StringArray& arguments, Options& options)
{
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto takesValue = argument == "--preset" || argument == "--state" || argument == "--set" ||
                                argument == "--block" || argument == "--bits" || argument == "--tail" ||
                                argument == "--save-preset" || argument == "--save-state" ||
                                argument == "--demo-signal";

        if (takesValue && i + 1 >= arguments.size())
            return juce::Result::fail ("missing value after " + argument);

        const auto value = takesValue ? arguments[++i] : juce::String();

        if (argument == "--preset")
            options.presetPath = value;
        else if (argument == "--state")
            options.statePath = value;
        else if (argument == "--set")
            options.assignments.add (value);
        else if (argument == "--block")
        {
            if (!parseInteger (value, 1, 65536, options.blockSize))
                return juce::Result::fail ("bad block size \"" + value + "\" (1 to 65536)");
        }
        else if (argument == "--bits")
        {
            if (!parseInteger (value, 8, 32, options.bitsPerSample))
                return juce::Result::fail ("bad bit depth \"" + value + "\" (16, 24 or 32)");
        }
        else if (argument == "--tail")
        {
            const auto trimmed = value.trim();
            options.tailSeconds = trimmed.getDoubleValue();
            if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789.") || options.tailSeconds > 3600.0)
                return juce::Result::fail ("bad tail length \"" + value + "\" (seconds, 0 to 3600)");
        }
        else if (argument == "--save-preset")
            options.savePresetPath = value;
        else if (argument == "--save-state")
            options.saveStatePath = value;
        else if (argument == "--demo-signal")
            options.demoSignalPath = value;
        else if (argument == "--list-params")
            options.listParameters = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument.startsWith ("-") && argument != "-")
            return juce::Result::fail ("unknown option " + argument);
        else
            positional.add (argument);
    }

    if (positional.size() == 2)
    {
        options.inputPath = positional[0];
        options.outputPath = positional[1];
    }
    else if (positional.size() == 1)
        return juce::Result::fail ("missing OUTPUT after INPUT " + positional[0]);
    else if (positional.size() > 2)
        return juce::Result::fail ("expected INPUT OUTPUT, got " + juce::String (positional.size()) + " file names");

    const auto somethingToDo = options.help || options.listParameters || options.demoSignalPath.isNotEmpty() ||
                               options.inputPath.isNotEmpty() || options.savePresetPath.isNotEmpty() ||
                               options.saveStatePath.isNotEmpty();
    if (!somethingToDo)
        return juce::Result::fail ("nothing to do: expected INPUT OUTPUT");

    return juce::Result::ok();
}

//==============================================================================
int writeDemoSignal (const juce::File& file)
{
    juce::AudioFormatManager formats;
    AudioFiles::registerFormats (formats);

    const auto signal = DemoSignal::make();
    juce::TemporaryFile temporary (file);
    juce::String error;
    auto writer =
        AudioFiles::createWriter (formats, temporary.getFile().createOutputStream(), file, DemoSignal::sampleRate,
                                  signal.getNumChannels(), 0, DemoSignal::bitsPerSample, error);
    if (writer == nullptr)
        return fail (error);

    const auto written = writer->write (signal, 0, signal.getNumSamples());
    writer.reset();

    if (!written || !temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + file.getFullPathName());

    std::cout << "Wrote the demo signal to " << file.getFullPathName() << std::endl;
    return 0;
}

juce::Result restoreState (MoxduovexAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock chunk;
    if (!file.existsAsFile() || !file.loadFileAsData (chunk))
        return juce::Result::fail ("cannot read state file " + file.getFullPathName());

    // The processor ignores a chunk that is not its own, silently, as hosts expect; a renderer
    // asked to use one should say so instead.
    const auto xml = SafeXml::parseStateChunk (chunk.getData(), (int)chunk.getSize());
    if (xml == nullptr || !xml->hasTagName (StateProperties::stateType))
        return juce::Result::fail (file.getFullPathName() + " is not a Mox Duovex state chunk");

    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    return juce::Result::ok();
}

juce::Result configure (MoxduovexAudioProcessor& processor, const Options& options)
{
    if (options.statePath.isNotEmpty())
    {
        const auto restored = restoreState (processor, fileFromArgument (options.statePath));
        if (restored.failed())
            return restored;
    }

    if (options.presetPath.isNotEmpty())
    {
        const auto file = fileFromArgument (options.presetPath);
        if (!file.existsAsFile())
            return juce::Result::fail ("cannot find preset " + file.getFullPathName());
        if (!processor.loadPreset (file.getFullPathName()))
            return juce::Result::fail (file.getFullPathName() + " is not a Mox Duovex preset");
    }

    for (const auto& assignment : options.assignments)
    {
        const auto set = ParameterValues::set (processor, assignment);
        if (set.failed())
            return set;
    }

    if (options.savePresetPath.isNotEmpty())
    {
        const auto file = fileFromArgument (options.savePresetPath);
        if (!processor.savePreset (file.getFullPathName()))
            return juce::Result::fail ("cannot write preset " + file.getFullPathName());
    }

    if (options.saveStatePath.isNotEmpty())
    {
        const auto file = fileFromArgument (options.saveStatePath);
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        if (!file.replaceWithData (chunk.getData(), chunk.getSize()))
            return juce::Result::fail ("cannot write state file " + file.getFullPathName());
    }

    return juce::Result::ok();
}

//==============================================================================
// Everything about the two files that can be checked before any work is done.
juce::Result checkFiles (const juce::File& input, const juce::File& output, juce::AudioFormatManager& formats)
{
    if (input.isDirectory())
        return juce::Result::fail (input.getFullPathName() + " is a folder, not an audio file");
    if (!input.existsAsFile())
        return juce::Result::fail ("cannot find input file " + input.getFullPathName());

    if (output.getFullPathName() == input.getFullPathName() || AudioFiles::isSameFile (input, output))
        return juce::Result::fail ("refusing to overwrite the input " + input.getFullPathName() +
                                   "; choose another output file");

    if (output.isDirectory())
        return juce::Result::fail (output.getFullPathName() + " is a folder; name an output file");
    if (!output.getParentDirectory().isDirectory())
        return juce::Result::fail ("the output folder " + output.getParentDirectory().getFullPathName() +
                                   " does not exist");
    if (formats.findFormatForFileExtension (output.getFileExtension()) == nullptr)
        return juce::Result::fail ("cannot write \"" + output.getFileExtension() +
                                   "\" files; the output's name must end in one of " +
                                   AudioFiles::describeWritableExtensions (formats));

    return juce::Result::ok();
}

int render (MoxduovexAudioProcessor& processor, const Options& options, juce::AudioFormatManager& formats,
            std::unique_ptr<juce::AudioFormatReader> reader)
{
    const auto input = fileFromArgument (options.inputPath);
    const auto output = fileFromArgument (options.outputPath);
    const auto sampleRate = reader->sampleRate;
    const auto numChannels = (int)reader->numChannels;

    const auto prepared = Renderer::prepare (processor, sampleRate, numChannels, options.blockSize);
    if (prepared.failed())
        return fail (prepared.getErrorMessage());

    // Written next to the output and moved over it at the end, so a failed render leaves no
    // half-written file behind and an existing output stays intact until the new one is complete.
    juce::TemporaryFile temporary (output);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
        return fail ("cannot write " + output.getFullPathName());

    juce::String error;
    auto writer = AudioFiles::createWriter (formats, std::move (stream), output, sampleRate, numChannels,
                                            options.bitsPerSample, (int)reader->bitsPerSample, error);
    if (writer == nullptr)
        return fail (error);

    Renderer::Settings settings;
    settings.blockSize = options.blockSize;
    settings.tailSamples = (juce::int64)std::llround (options.tailSeconds * sampleRate);

    // Only worth drawing for files that take a while, and only for someone watching a terminal.
    std::unique_ptr<ProgressBar> progressBar;
    if (isatty (STDERR_FILENO) && (double)reader->lengthInSamples > 10.0 * sampleRate)
        progressBar = std::make_unique<ProgressBar> ("Rendering");

    const auto rendered = Renderer::run (processor, *reader, *writer, settings,
                                         [&] (double fraction)
                                         {
                                             if (progressBar != nullptr)
                                                 progressBar->update (fraction);
                                         });
    progressBar.reset();
    writer.reset(); // completes the file's header
    processor.releaseResources();

    if (rendered.failed())
        return fail (rendered.getErrorMessage());
    if (!temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot replace " + output.getFullPathName());

    const auto latency = processor.getLatencySamples();
    std::cout << "Rendered " << input.getFullPathName() << " -> " << output.getFullPathName() << ": "
              << juce::String (sampleRate, 0) << " Hz, " << numChannels
              << (numChannels == 1 ? " channel, " : " channels, ")
              << juce::String ((double)reader->lengthInSamples / sampleRate, 3) << " s, oversampling "
              << processor.chooseOversamplingFactor() << "x, latency " << latency << " samples compensated"
              << std::endl;
    return 0;
}

int run (const Options& options)
{
    if (options.help)
    {
        std::cout << usage;
        return 0;
    }

    if (options.demoSignalPath.isNotEmpty())
        return writeDemoSignal (fileFromArgument (options.demoSignalPath));

    juce::AudioFormatManager formats;
    AudioFiles::registerFormats (formats);

    // The input is checked before anything else happens, so a typo costs nothing.
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (options.inputPath.isNotEmpty())
    {
        const auto input = fileFromArgument (options.inputPath);
        const auto checked = checkFiles (input, fileFromArgument (options.outputPath), formats);
        if (checked.failed())
            return fail (checked.getErrorMessage());

        for (const auto& savePath : { options.savePresetPath, options.saveStatePath })
            if (savePath.isNotEmpty() &&
                (fileFromArgument (savePath) == input || AudioFiles::isSameFile (input, fileFromArgument (savePath))))
                return fail ("refusing to overwrite the input " + input.getFullPathName() + " with settings");

        reader.reset (formats.createReaderFor (input));
        if (reader == nullptr)
            return fail ("cannot read " + input.getFullPathName() + ": not a WAV, AIFF, FLAC or Ogg Vorbis file");
        if (reader->numChannels < 1 || reader->numChannels > 2)
            return fail (input.getFullPathName() + " has " + juce::String (reader->numChannels) +
                         " channels; only mono and stereo files can be rendered");
    }

    MoxduovexAudioProcessor processor;

    if (options.listParameters)
    {
        std::cout << ParameterValues::describeAll (processor);
        return 0;
    }

    const auto configured = configure (processor, options);
    if (configured.failed())
        return fail (configured.getErrorMessage());

    return reader != nullptr ? render (processor, options, formats, std::move (reader)) : 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor relays its broadcasts through a timer, which needs the framework started; no
    // display is needed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    const auto parsed = parseArguments (arguments, options);
    if (parsed.failed())
        return fail (parsed.getErrorMessage() + " (see --help)", usageExit);

    return run (options);
}
