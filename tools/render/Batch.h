#pragma once

#include "Findings.h"
#include "Levels.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Rendering many files at once: the files a folder holds, the parallel run, and the report.
namespace Batch
{
struct Job
{
    juce::File input, output;
    juce::String error;         // why the file was not rendered; empty while all is well
    juce::String summary;       // one line on a finished render
    juce::StringArray warnings; // what was wrong with the audio of a finished render
    Findings findings;          // the same, counted, for the report
    bool measured = false;
    juce::String measurementError; // why a rendered file has no levels
    Levels::Measurement inputLevels, outputLevels;
    juce::int64 outputLength = 0; // samples to write, for the progress bar
    double inputSeconds = 0.0;

    // Written by the job's thread, read by the main thread while the job runs.
    std::atomic<juce::int64> written{ 0 };
    std::atomic<bool> finished{ false };
};

using Jobs = std::vector<std::unique_ptr<Job>>;

// The files of a folder (not of its sub-folders, no hidden files) whose extension one of the
// formats reads, in natural order of their names.
juce::Array<juce::File> audioFilesIn (const juce::File& folder, juce::AudioFormatManager& formats);

// Runs work on each job, on up to numThreads threads at once, each job on one thread. The calling
// thread calls tick every 50 ms until all are done, and once more at the end.
void run (const std::vector<Job*>& jobs, int numThreads, const std::function<void (Job&)>& work,
          const std::function<void()>& tick);

// The report on every job, in their order: as an aligned table, and as CSV with full paths.
juce::String reportTable (const Jobs& jobs);
juce::String reportCsv (const Jobs& jobs);
} // namespace Batch
