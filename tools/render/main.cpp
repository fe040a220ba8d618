// moxduovex-render: runs an audio file through Mox Duovex the way a host renders offline.

#include "AudioFiles.h"
#include "Batch.h"
#include "DemoSignal.h"
#include "ParameterValues.h"
#include "ProgressBar.h"
#include "Renderer.h"

#include "plugin/MoxduovexAudioProcessor.h"
#include "state/SafeXml.h"
#include "state/StateProperties.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace
{
// run prints this as it stands for --help. checkFiles, makeJobs, renderAll and main keep what it
// promises: inputs are never overwritten, a failed file does not stop the others, and the exit
// statuses are 0, 1 and 2. A change on either side needs the other changed too.
const char* const usage = R"(Usage: moxduovex-render [options] INPUT OUTPUT
  or:  moxduovex-render [options] --output-dir FOLDER INPUT...
  or:  moxduovex-render [options] --save-preset FILE.moxp
  or:  moxduovex-render --list-params
  or:  moxduovex-render --demo-signal OUTPUT

Runs INPUT through Mox Duovex as a host renders offline and writes OUTPUT with the input's sample
rate and channels (mono or stereo). The output lines up with the input sample for sample: the
plug-in's latency is compensated. Formats: WAV, AIFF, FLAC, Ogg Vorbis (by the output's extension);
64-bit floating-point WAV and AIFF are read too.
With --output-dir, every INPUT (an audio file, or a folder: the audio files in it) is rendered into
FOLDER under its own file name, several at once.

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
  --output-dir FOLDER  render every INPUT into FOLDER (which must exist)
  --jobs N             render up to N files at once, each with its own plug-in instance
                       (default: the number of processor cores)
  --report             print sample peak, true peak and integrated loudness (EBU R128) of every
                       input and output, and the samples clipped and not finite, as a table
  --csv FILE           write that report as CSV as well, with the output's peak before clipping
                       and the blocks the plug-in muted
  --list-params        list every parameter with its values and default
  --demo-signal FILE   write an 8-second stereo test signal (drums and a chord)
  --help               show this text
  --version            show the version

Rendering sets the host's offline flag, so "Offline Oversampling Quality" Best renders at 16x.
An input is never overwritten. A file that cannot be rendered is reported on stderr and the others
are rendered all the same; the exit status is 0 only when every file was rendered, 1 when any
failed, 2 for a malformed command line.

Damaged input is not rendered: a WAV, AIFF or FLAC file that holds fewer samples than its header
promises, a FLAC file with frames that do not decode or audio that differs from its MD5 signature,
an Ogg Vorbis file with pages missing or failing their checksums, or without its end-of-stream page
(cut short: its header gives no length, so how much is missing cannot be known). Samples that are
not numbers (NaN, infinity) are rendered, and said on stderr with the blocks of output the plug-in
muted for them. A 16- or 24-bit or an Ogg Vorbis output clips samples beyond full scale: how many
and the render's peak are said on stderr, the exit status stays 0; --bits 32 writes a
floating-point WAV that keeps them.
)";

// parseArguments fills this in. In single mode inputPaths holds exactly one path and outputPath
// the other positional. With --output-dir every positional is an input and outputPath stays empty.
// With no positionals, run only shows help, the version, the demo signal or the parameter list, or
// saves settings.
struct Options
{
    juce::StringArray inputPaths;
    juce::String outputPath, outputFolderPath, csvPath;
    int jobs = 0; // 0: one per processor core
    bool report = false;
    juce::String presetPath, statePath;
    juce::StringArray assignments;
    int blockSize = 512;
    // 0 when --bits was not given; createWriter receives it together with the input's own depth.
    int bitsPerSample = 0;
    // Turned into samples for each file at that file's rate and rounded: 1.5 s at 44100 Hz is
    // 66150 samples.
    double tailSeconds = 0.0;
    juce::String savePresetPath, saveStatePath, demoSignalPath;
    bool listParameters = false;
    bool help = false;
    bool version = false;

    // Batch mode depends on --output-dir alone, not on how many inputs were named.
    bool isBatch() const { return outputFolderPath.isNotEmpty(); }
};

// Exit codes: 1 for anything that went wrong with files or values, 2 for a malformed command line.
constexpr int failureExit = 1;
constexpr int usageExit = 2;

// Returns the code so a caller can write return fail (...); reportFinished also uses it to print
// warnings and ignores the result.
int fail (const juce::String& message, int exitCode = failureExit)
{
    std::cerr << "moxduovex-render: " << message << std::endl;
    return exitCode;
}

// A relative path is resolved against the working directory; getChildFile keeps an absolute path
// as it is.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Only digits are accepted, so a sign, an inner space or a decimal point is refused. The value is
// range-checked as a 64-bit number before it is narrowed to int. result is left untouched on
// failure. For example, "0" for --block fails its minimum of 1.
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

// A single pass, with options in any order. An option that takes a value consumes the next
// argument. A repeated option overwrites the earlier one, except --set, which accumulates.
// Anything else that does not start with a dash is positional. The positionals are sorted out only
// once every option is known, because --output-dir may come last.
juce::Result parseArguments (const juce::StringArray& arguments, Options& options)
{
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // A new option that takes a value must be listed here as well as in the chain below;
        // otherwise its value would be read as a positional.
        const auto takesValue =
            argument == "--preset" || argument == "--state" || argument == "--set" || argument == "--block" ||
            argument == "--bits" || argument == "--tail" || argument == "--save-preset" || argument == "--save-state" ||
            argument == "--demo-signal" || argument == "--output-dir" || argument == "--jobs" || argument == "--csv";

        // An option that needs a value but ends the command line is a usage error.
        if (takesValue && i + 1 >= arguments.size())
            return juce::Result::fail ("missing value after " + argument);

        // The next argument is taken even when it looks like an option: --preset --report makes
        // "--report" the preset path.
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
            // Any depth from 8 to 32 passes here; whether the output format can write it is
            // decided when the writer is created.
            if (!parseInteger (value, 8, 32, options.bitsPerSample))
                return juce::Result::fail ("bad bit depth \"" + value + "\" (16, 24 or 32)");
        }
        else if (argument == "--tail")
        {
            // Only digits and points pass, so negative lengths and exponents are refused; the
            // ceiling is one hour.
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
        else if (argument == "--output-dir")
            options.outputFolderPath = value;
        else if (argument == "--jobs")
        {
            if (!parseInteger (value, 1, 256, options.jobs))
                return juce::Result::fail ("bad number of jobs \"" + value + "\" (1 to 256)");
        }
        else if (argument == "--csv")
            options.csvPath = value;
        else if (argument == "--report")
            options.report = true;
        else if (argument == "--version")
            options.version = true;
        else if (argument == "--list-params")
            options.listParameters = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument.startsWith ("-") && argument != "-")
            return juce::Result::fail ("unknown option " + argument);
        else
            positional.add (argument);
    }

    // Outside batch mode exactly two positionals render a file. None at all is allowed, so that
    // --save-preset or --save-state can run without rendering.
    if (options.isBatch())
    {
        if (positional.isEmpty())
            return juce::Result::fail ("--output-dir needs at least one INPUT");
        options.inputPaths = positional;
    }
    else if (positional.size() == 2)
    {
        options.inputPaths.add (positional[0]);
        options.outputPath = positional[1];
    }
    else if (positional.size() == 1)
        return juce::Result::fail ("missing OUTPUT after INPUT " + positional[0]);
    else if (positional.size() > 2)
        return juce::Result::fail ("expected INPUT OUTPUT, got " + juce::String (positional.size()) +
                                   " file names (several inputs need --output-dir)");

    // A command line that only sets things (--set, --preset, --block) and produces nothing is
    // refused rather than silently doing nothing.
    const auto somethingToDo = options.help || options.version || options.listParameters ||
                               options.demoSignalPath.isNotEmpty() || !options.inputPaths.isEmpty() ||
                               options.savePresetPath.isNotEmpty() || options.saveStatePath.isNotEmpty();
    if (!somethingToDo)
        return juce::Result::fail ("nothing to do: expected INPUT OUTPUT");
    // Measuring needs rendered files, so these options alone are a usage error.
    if ((options.report || options.csvPath.isNotEmpty()) && options.inputPaths.isEmpty())
        return juce::Result::fail ("--report and --csv need files to render");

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
    // 0 stands for a missing --bits, so DemoSignal's own depth plays the part of the input's. The
    // file goes to a temporary file beside the target, as renders do.
    auto writer =
        AudioFiles::createWriter (formats, temporary.getFile().createOutputStream(), file, DemoSignal::sampleRate,
                                  signal.getNumChannels(), 0, DemoSignal::bitsPerSample, error);
    if (writer == nullptr)
        return fail (error);

    const auto written = writer->write (signal, 0, signal.getNumSamples());
    // Destroying the writer completes the file before it is moved over the target; a failed write
    // leaves the target untouched.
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

    // The parsed XML served only as a check; the processor gets the raw bytes, as a host would
    // hand them over.
    processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    return juce::Result::ok();
}

// The settings every render starts from: state, then preset, then --set, in this order.
juce::Result configure (MoxduovexAudioProcessor& processor, const Options& options)
{
    // configure stops at the first failure. It runs twice: once in run, on a throwaway processor
    // that reports mistakes and saves the settings, and then once per render, on that job's own
    // processor.
    if (options.statePath.isNotEmpty())
    {
        const auto restored = restoreState (processor, fileFromArgument (options.statePath));
        if (restored.failed())
            return restored;
    }

    // A missing file is told apart from one that loadPreset refuses.
    if (options.presetPath.isNotEmpty())
    {
        const auto file = fileFromArgument (options.presetPath);
        if (!file.existsAsFile())
            return juce::Result::fail ("cannot find preset " + file.getFullPathName());
        if (!processor.loadPreset (file.getFullPathName()))
            return juce::Result::fail (file.getFullPathName() + " is not a Mox Duovex preset");
    }

    // The assignments are applied in command-line order, so a later --set of the same identifier
    // wins.
    for (const auto& assignment : options.assignments)
    {
        const auto set = ParameterValues::set (processor, assignment);
        if (set.failed())
            return set;
    }

    return juce::Result::ok();
}

// Called only on the processor that run configured, so the saved preset and state hold the state,
// the preset and the --set values together. The preset is written first, and a failure there stops
// before the state file.
juce::Result saveSettings (MoxduovexAudioProcessor& processor, const Options& options)
{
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
    // The input is checked first, then whether the output is that same file, and only then the
    // output's folder and extension. Each refusal therefore names the most specific problem.
    // Nothing is opened or created here.
    if (input.isDirectory())
        return juce::Result::fail (input.getFullPathName() + " is a folder, not an audio file");
    if (!input.existsAsFile())
        return juce::Result::fail ("cannot find input file " + input.getFullPathName());

    if (AudioFiles::isSameFile (input, output))
        return juce::Result::fail ("refusing to overwrite the input " + input.getFullPathName() +
                                   "; choose another output file");

    if (output.isDirectory())
        return juce::Result::fail (output.getFullPathName() + " is a folder; name an output file");
    if (!output.getParentDirectory().isDirectory())
        return juce::Result::fail ("the output folder " + output.getParentDirectory().getFullPathName() +
                                   " does not exist");
    // The output's extension picks its format from those registered in formats.
    if (formats.findFormatForFileExtension (output.getFileExtension()) == nullptr)
        return juce::Result::fail ("cannot write \"" + output.getFileExtension() +
                                   "\" files; the output's name must end in one of " +
                                   AudioFiles::describeWritableExtensions (formats));

    return juce::Result::ok();
}

juce::Result openInput (const juce::File& input, juce::AudioFormatManager& formats,
                        std::unique_ptr<juce::AudioFormatReader>& reader)
{
    // AudioFiles::openInput also reports how many samples are actually present, which the check
    // below compares with the length in the header.
    auto opened = AudioFiles::openInput (formats, input);
    reader = std::move (opened.reader);
    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + input.getFullPathName() +
                                   ": not a WAV, AIFF, FLAC or Ogg Vorbis file");
    // Refused here, at check time, rather than later in Renderer::prepare, so a batch job with the
    // wrong channel count fails before rendering starts.
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return juce::Result::fail (input.getFullPathName() + " has " + juce::String (reader->numChannels) +
                                   " channels; only mono and stereo files can be rendered");
    // Rendered, the missing part would come out as silence that was never in the input.
    if (opened.samplesPresent < reader->lengthInSamples)
        return juce::Result::fail (input.getFullPathName() + " " +
                                   AudioFiles::describeCutShort (opened.samplesPresent, reader->lengthInSamples));
    return juce::Result::ok();
}

// What went wrong with the audio of a render that still finished: said on stderr with the file.
// outputKind: "a 16-bit file", what the output's full scale is that of.
juce::StringArray describeFindings (const juce::File& input, const juce::File& output, const Findings& findings,
                                    double sampleRate, const juce::String& outputKind)
{
    // Adds one line per kind of problem whose count is not zero, and stays empty for a clean
    // render. Positions go through describePosition at the input's rate, and channels are counted
    // from 1.
    juce::StringArray lines;
    if (findings.nonFiniteSamples > 0)
        lines.add (input.getFullPathName() + ": " + juce::String (findings.nonFiniteSamples) +
                   (findings.nonFiniteSamples == 1 ? " sample is" : " samples are") +
                   " not finite (NaN or infinite), the first at " +
                   AudioFiles::describePosition (findings.firstNonFiniteSample, sampleRate) + " in channel " +
                   juce::String (findings.firstNonFiniteChannel + 1));
    if (findings.mutedBlocks > 0)
        lines.add (input.getFullPathName() + ": the plug-in muted " + juce::String (findings.mutedBlocks) +
                   (findings.mutedBlocks == 1 ? " block" : " blocks") +
                   " of the output after audio that was not finite, the first from " +
                   AudioFiles::describePosition (findings.firstMutedSample, sampleRate));
    // The extension hint is left out for a .wav output, which --bits 32 alone turns into floating
    // point.
    if (findings.clippedSamples > 0)
        lines.add (output.getFullPathName() + ": " + juce::String (findings.clippedSamples) + " of " +
                   juce::String (findings.samplesWritten) + " samples clipped at the full scale of " + outputKind +
                   " (the render peaks at " + Levels::decibelText (findings.peak, true) + " dBFS); " +
                   (output.hasFileExtension ("wav") ? "" : "a .wav output with ") +
                   "--bits 32 writes floating point, which keeps them");
    return lines;
}

// The files to render: one INPUT OUTPUT pair, or every input (folders opened) into the output
// folder. Each job is checked here, before anything is rendered; a job that fails a check carries
// the reason and is left out of the run. An output that is one of the inputs, or that another
// input writes as well, is refused.
Batch::Jobs makeJobs (const Options& options, juce::AudioFormatManager& formats)
{
    // The checks run only after every job exists, because each output is compared with the inputs
    // of all jobs, including those that come after it.
    Batch::Jobs jobs;
    // Each job sits behind its own pointer, so the addresses handed to worker threads in renderAll
    // stay put while the vector grows.
    const auto add = [&] (const juce::File& input, const juce::File& output, const juce::String& error)
    {
        jobs.push_back (std::make_unique<Batch::Job>());
        jobs.back()->input = input;
        jobs.back()->output = output;
        jobs.back()->error = error;
    };

    if (!options.isBatch())
    {
        add (fileFromArgument (options.inputPaths[0]), fileFromArgument (options.outputPath), {});
    }
    else
    {
        const auto folder = fileFromArgument (options.outputFolderPath);
        for (const auto& path : options.inputPaths)
        {
            const auto input = fileFromArgument (path);
            if (!input.isDirectory())
            {
                // The file keeps its name in the output folder, extension included, so that
                // extension picks the output's format.
                add (input, folder.getChildFile (input.getFileName()), {});
                continue;
            }

            const auto files = Batch::audioFilesIn (input, formats);
            // An empty folder becomes a job that has already failed and has no output; it is
            // reported and counted like any other failed file.
            if (files.isEmpty())
                add (input, {}, "no audio files in the folder " + input.getFullPathName());
            for (const auto& file : files)
                add (file, folder.getChildFile (file.getFileName()), {});
        }
    }

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        auto& job = *jobs[i];
        if (job.error.isNotEmpty())
            continue;

        auto checked = checkFiles (job.input, job.output, formats);

        // The loop stops at the first conflict. An output may not equal any other job's input,
        // earlier or later. For clashing outputs only earlier jobs that passed their checks count,
        // so the first of two inputs with the same name is rendered and the second refused:
        // rendering a/x.wav and b/x.wav into one folder keeps a/x.wav's render.
        for (size_t other = 0; other < jobs.size() && checked.wasOk(); ++other)
        {
            if (other != i && AudioFiles::isSameFile (jobs[other]->input, job.output))
                checked =
                    juce::Result::fail ("refusing to overwrite the input " + jobs[other]->input.getFullPathName() +
                                        " with the output of " + job.input.getFullPathName());
            else if (other < i && jobs[other]->error.isEmpty() && jobs[other]->output == job.output)
                checked =
                    juce::Result::fail (job.input.getFullPathName() + " and " + jobs[other]->input.getFullPathName() +
                                        " would both be written to " + job.output.getFullPathName());
        }

        // The reader serves only to validate the file and learn its length; it is dropped at the
        // end of the iteration.
        std::unique_ptr<juce::AudioFormatReader> reader;
        if (checked.wasOk())
            checked = openInput (job.input, formats, reader);

        if (checked.failed())
            job.error = checked.getErrorMessage();
        else
        {
            // The samples a finished job adds to the progress total; inputSeconds decides whether
            // the bar is drawn at all.
            job.outputLength =
                reader->lengthInSamples + (juce::int64)std::llround (options.tailSeconds * reader->sampleRate);
            job.inputSeconds = (double)reader->lengthInSamples / reader->sampleRate;
        }
    }

    return jobs;
}

//==============================================================================
// Construction, set-up and destruction of the processors run one at a time, as a host does them
// on its one message thread; only the rendering itself runs in parallel.
std::mutex setUpLock;

// Runs on a worker thread with its own format manager, reader and processor.
juce::Result renderJob (Batch::Job& job, const Options& options)
{
    juce::AudioFormatManager formats;
    AudioFiles::registerFormats (formats);

    std::unique_ptr<juce::AudioFormatReader> reader;
    // Opened again here, since makeJobs dropped its reader; the open checks run once more on the
    // file as it is now.
    const auto opened = openInput (job.input, formats, reader);
    if (opened.failed())
        return opened;

    // Read in full once before rendering, on the job's thread: it costs a fraction of the render.
    if (const auto complete = AudioFiles::checkStream (job.input, *reader); complete.failed())
        return juce::Result::fail (job.input.getFullPathName() + " " + complete.getErrorMessage());

    const auto sampleRate = reader->sampleRate;
    const auto numChannels = (int)reader->numChannels;

    std::unique_ptr<MoxduovexAudioProcessor> processor;
    // Every path after construction goes through release, which frees the processor under the same
    // lock that guarded its creation.
    const auto release = [&]
    {
        const std::lock_guard<std::mutex> lock (setUpLock);
        processor->releaseResources();
        processor.reset();
    };

    {
        // The lock is held through construction, configuration and preparation. Every failure in
        // this block comes before prepareToPlay has run, so the processor is only destroyed,
        // without releaseResources.
        const std::lock_guard<std::mutex> lock (setUpLock);
        processor = std::make_unique<MoxduovexAudioProcessor>();
        auto prepared = configure (*processor, options);
        if (prepared.wasOk())
            prepared = Renderer::prepare (*processor, sampleRate, numChannels, options.blockSize);
        if (prepared.failed())
        {
            processor.reset();
            return prepared;
        }
    }

    // Written next to the output and moved over it at the end, so a failed render leaves no
    // half-written file behind and an existing output stays intact until the new one is complete.
    juce::TemporaryFile temporary (job.output);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr || stream->failedToOpen())
    {
        release();
        return juce::Result::fail ("cannot write " + job.output.getFullPathName());
    }

    juce::String error;
    // The stream is handed to the writer with std::move, and the writer's settings follow --bits
    // and the input's depth.
    auto writer = AudioFiles::createWriter (formats, std::move (stream), job.output, sampleRate, numChannels,
                                            options.bitsPerSample, (int)reader->bitsPerSample, error);
    if (writer == nullptr)
    {
        release();
        return juce::Result::fail (error);
    }

    Renderer::Settings settings;
    settings.blockSize = options.blockSize;
    // Rounded at this file's rate, the same figure makeJobs added to outputLength.
    settings.tailSamples = (juce::int64)std::llround (options.tailSeconds * sampleRate);

    Findings findings;
    // The fraction is turned back into this job's samples, so that renderAll can add jobs of
    // different lengths into one bar.
    const auto rendered = Renderer::run (
        *processor, *reader, *writer, settings,
        [&] (double fraction) { job.written = (juce::int64) (fraction * (double)job.outputLength); }, findings);
    // The framework's Ogg Vorbis encoder takes integers, and so clips as well.
    const auto outputKind = job.output.hasFileExtension ("ogg")
                                ? juce::String ("an Ogg Vorbis file")
                                : "a " + juce::String (writer->getBitsPerSample()) + "-bit file";
    writer.reset(); // completes the file's header

    // Read before release destroys the processor.
    const auto oversampling = processor->chooseOversamplingFactor();
    const auto latency = processor->getLatencySamples();
    // Released before the result is looked at, so a failed render frees the processor as well; the
    // temporary file is deleted with temporary when the function returns.
    release();

    if (rendered.failed())
        return juce::Result::fail (job.input.getFullPathName() + ": " + rendered.getErrorMessage());
    // Only now is the output replaced; until this point an existing file of that name is
    // untouched.
    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + job.output.getFullPathName());

    // Findings, warnings and summary are filled in only for a successful render.
    job.findings = findings;
    job.warnings = describeFindings (job.input, job.output, findings, sampleRate, outputKind);
    job.summary << "Rendered " << job.input.getFullPathName() << " -> " << job.output.getFullPathName() << ": "
                << juce::String (sampleRate, 0) << " Hz, " << numChannels
                << (numChannels == 1 ? " channel, " : " channels, ")
                << juce::String ((double)reader->lengthInSamples / sampleRate, 3) << " s, oversampling " << oversampling
                << "x, latency " << latency << " samples compensated";
    return juce::Result::ok();
}

// Opens the input and then the finished output afresh, so the output's levels are those of the
// file as written, clipping and encoding included. The first file that cannot be read or measured
// sets measurementError and leaves measured false.
void measureJob (Batch::Job& job)
{
    juce::AudioFormatManager formats;
    AudioFiles::registerFormats (formats);

    for (auto [file, levels] : { std::pair (job.input, &job.inputLevels), std::pair (job.output, &job.outputLevels) })
    {
        const auto reader = AudioFiles::openInput (formats, file).reader;
        const auto measured = reader != nullptr ? Levels::measure (*reader, *levels)
                                                : juce::Result::fail ("cannot read " + file.getFullPathName());
        if (measured.failed())
        {
            job.measurementError = measured.getErrorMessage();
            return;
        }
    }
    job.measured = true;
}

// The file's lines once it is done: its summary on stdout and what was wrong with its audio on
// stderr, or why it failed on stderr.
void reportFinished (const Batch::Job& job)
{
    // A job with an error prints only the error; the summary and warnings exist only after a
    // successful render.
    if (job.error.isNotEmpty())
    {
        fail (job.error);
        return;
    }

    std::cout << job.summary << std::endl;
    for (const auto& warning : job.warnings)
        fail (warning);
}

int renderAll (Batch::Jobs& jobs, const Options& options)
{
    // Jobs that makeJobs refused are left out of the run and the totals; run has already reported
    // them.
    std::vector<Batch::Job*> runnable;
    juce::int64 totalLength = 0;
    double totalSeconds = 0.0;
    for (auto& job : jobs)
    {
        if (job->error.isNotEmpty())
            continue;
        runnable.push_back (job.get());
        totalLength += job->outputLength;
        totalSeconds += job->inputSeconds;
    }

    // One bar for the whole batch; only worth drawing for work that takes a while, and only for
    // someone watching a terminal.
    std::unique_ptr<ProgressBar> progressBar;
    // Drawn only when stderr is a terminal and the inputs together last more than 10 seconds.
    if (isatty (STDERR_FILENO) && totalSeconds > 10.0)
        progressBar = std::make_unique<ProgressBar> ("Rendering");

    const auto measure = options.report || options.csvPath.isNotEmpty();
    // Without --jobs, one thread per processor core.
    const auto threads = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
    std::vector<bool> reported (runnable.size(), false);

    Batch::run (
        runnable, threads,
        [&] (Batch::Job& job)
        {
            // A job is measured only after a successful render, and only when --report or --csv
            // asks for it.
            const auto rendered = renderJob (job, options);
            if (rendered.failed())
                job.error = rendered.getErrorMessage();
            else if (measure)
                measureJob (job);
        },
        [&]
        {
            // Each finished job is reported once, in list order, without waiting for the jobs
            // before it. The bar is cleared first so the lines do not run into it.
            for (size_t i = 0; i < runnable.size(); ++i)
            {
                if (reported[i] || !runnable[i]->finished)
                    continue;
                if (progressBar != nullptr)
                    progressBar->clear();
                reportFinished (*runnable[i]);
                reported[i] = true;
            }

            if (progressBar != nullptr)
            {
                juce::int64 written = 0;
                // Finished jobs count in full and running ones by their written counter. Take jobs
                // of 1000 and 3000 samples, the first done and the second at 1500: the bar draws
                // 2500 of 4000, 62%.
                for (auto* job : runnable)
                    written += job->finished ? job->outputLength : job->written.load();
                progressBar->update ((double)written / (double)juce::jmax ((juce::int64)1, totalLength));
            }
        });
    // Destroying the bar clears its line before the table and summary are printed.
    progressBar.reset();

    // Counts every job, including those refused before rendering.
    int failures = 0;
    for (auto& job : jobs)
        failures += job->error.isNotEmpty() ? 1 : 0;

    // Printed after every job has finished, so the table does not mix with the lines for each
    // file.
    if (options.report)
        std::cout << Batch::reportTable (jobs);

    // A report that cannot be written fails the run, but it is not a file: the summary below
    // counts rendered and failed files only.
    auto reportFailed = false;
    // Written whether or not any file failed.
    if (options.csvPath.isNotEmpty())
    {
        const auto csvFile = fileFromArgument (options.csvPath);
        if (!csvFile.replaceWithText (Batch::reportCsv (jobs), false, false, "\n"))
        {
            fail ("cannot write " + csvFile.getFullPathName());
            reportFailed = true;
        }
    }

    if (options.isBatch())
    {
        // total includes refused jobs, such as an empty input folder.
        const auto total = (int)jobs.size();
        std::cout << "Rendered " << (total - failures) << " of " << total << (total == 1 ? " file" : " files")
                  << " into " << fileFromArgument (options.outputFolderPath).getFullPathName()
                  << (failures > 0 ? "; " + juce::String (failures) + " failed" : juce::String()) << std::endl;
    }

    // 1 when a file failed or the CSV could not be written, otherwise 0; clipped samples alone
    // never change the status.
    return failures > 0 || reportFailed ? failureExit : 0;
}

int run (const Options& options)
{
    // The first action asked for wins, in this order: help, version, demo signal, parameter list,
    // then saving and rendering. The earlier actions ignore the rest of the command line.
    if (options.help)
    {
        std::cout << usage;
        return 0;
    }

    if (options.version)
    {
        std::cout << "moxduovex-render " << MOXDUOVEX_VERSION_STRING << std::endl;
        return 0;
    }

    if (options.demoSignalPath.isNotEmpty())
        return writeDemoSignal (fileFromArgument (options.demoSignalPath));

    if (options.listParameters)
    {
        // A fresh processor, so the defaults listed are the processor's own, untouched by --state,
        // --preset or --set.
        MoxduovexAudioProcessor processor;
        std::cout << ParameterValues::describeAll (processor);
        return 0;
    }

    juce::AudioFormatManager formats;
    AudioFiles::registerFormats (formats);

    // The inputs are checked before anything else happens, so a typo costs nothing.
    Batch::Jobs jobs;
    if (!options.inputPaths.isEmpty())
    {
        // Checked once here rather than for each job, so a missing folder gives one message
        // instead of one per file.
        if (options.isBatch() && !fileFromArgument (options.outputFolderPath).isDirectory())
            return fail ("the output folder " + fileFromArgument (options.outputFolderPath).getFullPathName() +
                         " does not exist");

        // The CSV path is checked before rendering, because the report is written only after every
        // render is over.
        if (options.csvPath.isNotEmpty())
        {
            const auto csvFile = fileFromArgument (options.csvPath);
            if (csvFile.isDirectory())
                return fail (csvFile.getFullPathName() + " is a folder; name a CSV file");
            if (!csvFile.getParentDirectory().isDirectory())
                return fail ("the folder for the CSV report " + csvFile.getParentDirectory().getFullPathName() +
                             " does not exist");
        }

        // makeJobs does every file check; outside batch mode, a failure of its single job ends the
        // run just after.
        jobs = makeJobs (options, formats);

        // A single file that cannot be rendered ends the run before anything is written.
        if (!options.isBatch() && jobs[0]->error.isNotEmpty())
            return fail (jobs[0]->error);

        // Every input counts, refused jobs included, since the settings and the report are written
        // whatever happens to the renders.
        for (const auto& savePath : { options.savePresetPath, options.saveStatePath, options.csvPath })
            for (const auto& job : jobs)
                if (savePath.isNotEmpty() && AudioFiles::isSameFile (job->input, fileFromArgument (savePath)))
                    return fail ("refusing to overwrite the input " + job->input.getFullPathName() +
                                 " with settings or a report");
    }

    // The settings are applied once here, so a mistake in them is reported once and before any
    // file is rendered; every render then applies them again to its own processor.
    {
        // A throwaway processor: a bad --set or preset stops the run before any file is touched,
        // and the preset and state files are saved from it before rendering.
        MoxduovexAudioProcessor processor;
        auto configured = configure (processor, options);
        if (configured.wasOk())
            configured = saveSettings (processor, options);
        if (configured.failed())
            return fail (configured.getErrorMessage());
    }

    // No inputs: only settings were asked for, and they are saved.
    if (jobs.empty())
        return 0;

    // Refusals from makeJobs are reported before rendering starts; renderAll then skips those
    // jobs.
    for (const auto& job : jobs)
        if (job->error.isNotEmpty())
            reportFinished (*job);

    return renderAll (jobs, options);
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor relays its broadcasts through a timer, which needs the framework started; no
    // display is needed.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    // The arguments are read as UTF-8, skipping argv[0].
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    const auto parsed = parseArguments (arguments, options);
    // A malformed command line exits with 2 and a pointer to --help, before any file is looked at.
    if (parsed.failed())
        return fail (parsed.getErrorMessage() + " (see --help)", usageExit);

    return run (options);
}
