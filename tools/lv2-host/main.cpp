// moxduovex-lv2-host: runs an audio file through an LV2 plug-in the way a DAW would.
//
//   moxduovex-lv2-host [options] PLUGIN-URI INPUT.wav OUTPUT.wav
//   moxduovex-lv2-host [--bundle PATH] --list PLUGIN-URI
//
// Options:
//   --bundle PATH     load the plug-in from this bundle instead of searching the LV2 path
//   --block N         block size handed to the plug-in (default 512)
//   --set KEY=VALUE   a control port symbol or a parameter (its URI or the last part of it)
//   --repeat N        process the file N times (timing runs; the output is the last pass)
//   --instances N     run N instances side by side on the same audio, as N tracks of a session
//                     (the output is the first one's)
//   --realtime        pace the blocks to the clock, so the run takes as long as the audio does
//                     and threads a plug-in runs beside the audio thread get real time to show
//                     what they cost
//   --time            print the time spent in the processing loop, nothing else is timed
//   --list            print the plug-in's parameters and control ports
//
// The whole file is read before processing and written after it, so the processing loop does no
// file input or output. A mono plug-in given a stereo file runs as two instances, one per
// channel, as DAWs run mono plug-ins on stereo tracks; both are timed.
//
// --time prints the audio length processed, the CPU time of the processing thread, the CPU time
// of the whole process (which includes any threads the plug-in runs beside the audio thread), the
// wall-clock time and audio seconds per CPU second of the process.

#include "Lv2Host.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Arguments
{
    Lv2Host::Settings settings;
    std::vector<std::pair<std::string, float>> assignments;
    std::string inputPath, outputPath;
    int repeat = 1;
    int instances = 1;
    bool realtime = false;
    bool time = false;
    bool list = false;
};

[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "moxduovex-lv2-host: %s\n", message.c_str());
    std::exit (1);
}

int parsePositive (const std::string& text, const char* what)
{
    char* end = nullptr;
    const auto value = std::strtol (text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 1 || value > 1 << 20)
        fail (std::string ("bad ") + what + ": " + text);
    return (int)value;
}

Arguments parseArguments (int argc, char** argv)
{
    Arguments arguments;
    std::vector<std::string> positional;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        auto next = [&]() -> std::string
        {
            if (i + 1 >= argc)
                fail ("missing value after " + argument);
            return argv[++i];
        };

        if (argument == "--bundle")
            arguments.settings.bundlePath = next();
        else if (argument == "--block")
            arguments.settings.maximumBlockSize = parsePositive (next(), "block size");
        else if (argument == "--repeat")
            arguments.repeat = parsePositive (next(), "repeat count");
        else if (argument == "--instances")
            arguments.instances = parsePositive (next(), "instance count");
        else if (argument == "--realtime")
            arguments.realtime = true;
        else if (argument == "--time")
            arguments.time = true;
        else if (argument == "--list")
            arguments.list = true;
        else if (argument == "--set")
        {
            const auto assignment = next();
            const auto equals = assignment.find ('=');
            char* end = nullptr;
            const auto valueText = equals == std::string::npos ? std::string() : assignment.substr (equals + 1);
            const auto value = std::strtof (valueText.c_str(), &end);
            if (equals == std::string::npos || valueText.empty() || *end != '\0')
                fail ("expected --set KEY=NUMBER, got " + assignment);
            arguments.assignments.emplace_back (assignment.substr (0, equals), value);
        }
        else if (argument.rfind ("--", 0) == 0)
            fail ("unknown option " + argument);
        else
            positional.push_back (argument);
    }

    const size_t expected = arguments.list ? 1 : 3;
    if (positional.size() != expected)
        fail (arguments.list ? "usage: moxduovex-lv2-host [--bundle PATH] --list PLUGIN-URI"
                             : "usage: moxduovex-lv2-host [options] PLUGIN-URI INPUT.wav OUTPUT.wav");

    arguments.settings.pluginUri = positional[0];
    if (!arguments.list)
    {
        arguments.inputPath = positional[1];
        arguments.outputPath = positional[2];
        if (arguments.inputPath == arguments.outputPath)
            fail ("the output would overwrite the input");
    }
    return arguments;
}

struct AudioFile
{
    SF_INFO info{};
    std::vector<std::vector<float>> channels;
};

AudioFile readAudio (const std::string& path)
{
    AudioFile file;
    SNDFILE* handle = sf_open (path.c_str(), SFM_READ, &file.info);
    if (handle == nullptr)
        fail ("cannot read " + path + ": " + sf_strerror (nullptr));

    const auto frames = (size_t)file.info.frames;
    const auto channelCount = (size_t)file.info.channels;
    std::vector<float> interleaved (frames * channelCount);
    const auto framesRead = (size_t)sf_readf_float (handle, interleaved.data(), (sf_count_t)frames);
    sf_close (handle);

    file.channels.assign (channelCount, std::vector<float> (framesRead));
    for (size_t frame = 0; frame < framesRead; ++frame)
        for (size_t channel = 0; channel < channelCount; ++channel)
            file.channels[channel][frame] = interleaved[frame * channelCount + channel];
    return file;
}

void writeAudio (const std::string& path, const AudioFile& file)
{
    SF_INFO info = file.info;
    info.channels = (int)file.channels.size();
    info.frames = 0;
    SNDFILE* handle = sf_open (path.c_str(), SFM_WRITE, &info);
    if (handle == nullptr)
        fail ("cannot write " + path + ": " + sf_strerror (nullptr));

    const auto frames = file.channels.empty() ? size_t (0) : file.channels[0].size();
    std::vector<float> interleaved (frames * file.channels.size());
    for (size_t frame = 0; frame < frames; ++frame)
        for (size_t channel = 0; channel < file.channels.size(); ++channel)
            interleaved[frame * file.channels.size() + channel] = file.channels[channel][frame];

    sf_writef_float (handle, interleaved.data(), (sf_count_t)frames);
    sf_close (handle);
}

double cpuSeconds (clockid_t clock)
{
    timespec now{};
    clock_gettime (clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1.0e-9;
}

void listPlugin (const Lv2Host& host)
{
    auto parameters = host.getParameters();
    std::sort (parameters.begin(), parameters.end(), [] (auto& a, auto& b) { return a.uri < b.uri; });
    for (const auto& p : parameters)
        std::printf ("parameter %s \"%s\" min %g max %g default %g\n", p.uri.c_str(), p.label.c_str(),
                     (double)p.minimum, (double)p.maximum, (double)p.defaultValue);
    for (const auto& port : host.getControlInputs())
        std::printf ("control %s\n", port.symbol.c_str());
    std::printf ("audio inputs %d outputs %d\n", host.getNumAudioInputs(), host.getNumAudioOutputs());
}
} // namespace

int main (int argc, char** argv)
{
    auto arguments = parseArguments (argc, argv);

    AudioFile input;
    if (!arguments.list)
    {
        input = readAudio (arguments.inputPath);
        arguments.settings.sampleRate = input.info.samplerate;
        if (input.channels.empty())
            fail ("no audio channels in " + arguments.inputPath);
    }

    std::string error;
    std::vector<std::unique_ptr<Lv2Host>> hosts;
    hosts.push_back (Lv2Host::load (arguments.settings, error));
    if (hosts[0] == nullptr)
        fail (error);

    if (arguments.list)
    {
        listPlugin (*hosts[0]);
        return 0;
    }

    const bool dualMono =
        hosts[0]->getNumAudioInputs() == 1 && hosts[0]->getNumAudioOutputs() == 1 && input.channels.size() == 2;
    const size_t perTrack = dualMono ? 2 : 1;
    while (hosts.size() < perTrack * (size_t)arguments.instances)
    {
        hosts.push_back (Lv2Host::load (arguments.settings, error));
        if (hosts.back() == nullptr)
            fail (error);
    }

    for (auto& host : hosts)
        for (const auto& [key, value] : arguments.assignments)
            if (!host->set (key, value))
                fail ("the plug-in has no parameter or control port " + key);

    const auto frames = input.channels[0].size();
    const auto block = (size_t)hosts[0]->getMaximumBlockSize();

    // Each instance reads from the file's channels starting at its own; extra input channels are
    // dropped and missing ones repeat the file's last channel.
    struct Routing
    {
        size_t firstChannel = 0;
        std::vector<const float*> inputs;
        std::vector<float*> outputs;
    };

    AudioFile output;
    output.info = input.info;
    output.channels.assign (dualMono ? size_t (2) : (size_t)hosts[0]->getNumAudioOutputs(),
                            std::vector<float> (frames));
    // Instances after the first write here.
    AudioFile discarded = output;

    std::vector<Routing> routings (hosts.size());
    for (size_t h = 0; h < hosts.size(); ++h)
    {
        routings[h].firstChannel = h % perTrack;
        routings[h].inputs.resize ((size_t)hosts[h]->getNumAudioInputs());
        routings[h].outputs.resize ((size_t)hosts[h]->getNumAudioOutputs());
    }

    for (auto& host : hosts)
        host->activate();

    const auto wallStart = std::chrono::steady_clock::now();
    const auto threadStart = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
    const auto processStart = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);

    double audioDone = 0.0;
    for (int pass = 0; pass < arguments.repeat; ++pass)
    {
        for (size_t start = 0; start < frames; start += block)
        {
            const auto count = std::min (block, frames - start);

            if (arguments.realtime)
            {
                std::this_thread::sleep_until (wallStart +
                                               std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                                                   std::chrono::duration<double> (audioDone)));
                audioDone += (double)count / input.info.samplerate;
            }

            for (size_t h = 0; h < hosts.size(); ++h)
            {
                auto& routing = routings[h];
                for (size_t channel = 0; channel < routing.inputs.size(); ++channel)
                    routing.inputs[channel] =
                        input.channels[std::min (routing.firstChannel + channel, input.channels.size() - 1)].data() +
                        start;
                auto& destination = h < perTrack ? output : discarded;
                for (size_t channel = 0; channel < routing.outputs.size(); ++channel)
                    routing.outputs[channel] = destination.channels[routing.firstChannel + channel].data() + start;

                hosts[h]->process (routing.inputs.data(), routing.outputs.data(), (int)count);
            }
        }
    }

    const auto threadSeconds = cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadStart;
    const auto processSeconds = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();

    for (auto& host : hosts)
        host->deactivate();

    if (arguments.time)
    {
        const auto audioSeconds = (double)frames * arguments.repeat / input.info.samplerate;
        std::printf ("audio_seconds %.6f cpu_seconds %.6f process_cpu_seconds %.6f wall_seconds %.6f "
                     "realtime_factor %.2f instances %zu\n",
                     audioSeconds, threadSeconds, processSeconds, wallSeconds,
                     audioSeconds / std::max (processSeconds, 1.0e-9), hosts.size());
    }

    std::printf ("latency %g\n", (double)hosts[0]->getReportedLatency());
    writeAudio (arguments.outputPath, output);
    return 0;
}
