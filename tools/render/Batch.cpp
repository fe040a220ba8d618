/*
 * Finds a folder's audio files, runs render jobs on a pool of worker threads while the calling
 * thread polls their progress, and turns the finished jobs into a text table and a CSV report. run
 * hands out jobs through a shared atomic counter, so each job goes to exactly one thread, and each
 * worker sets a job's finished flag only after work returns; the caller reads those flags between
 * ticks. Both reports build their rows through reportRows, which keeps the jobs' order, and
 * reportCsv relies on that when it pairs jobs[i] with rows[i].
 */
#include "Batch.h"

#include <chrono>
#include <thread>

namespace Batch
{
juce::Array<juce::File> audioFilesIn (const juce::File& folder, juce::AudioFormatManager& formats)
{
    juce::Array<juce::File> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        // Hidden files are skipped, and a file counts only if some registered format claims its
        // extension.
        if (!entry.isHidden() && formats.findFormatForFileExtension (file.getFileExtension()) != nullptr)
            files.add (file);
    }

    // Natural order compares digit runs as numbers, so "take2.wav" comes before "take10.wav".
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFileName().compareNatural (b.getFileName()) < 0; });
    return files;
}

void run (const std::vector<Job*>& jobs, int numThreads, const std::function<void (Job&)>& work,
          const std::function<void()>& tick)
{
    std::atomic<size_t> next{ 0 };
    std::vector<std::thread> threads;
    // The thread count is held between 1 and the number of jobs: 3 jobs and numThreads 8 give 3
    // threads, and numThreads 0 gives 1. With no jobs, one thread still starts and leaves its loop
    // at once.
    const auto count = (size_t)juce::jlimit (1, juce::jmax (1, (int)jobs.size()), numThreads);

    for (size_t t = 0; t < count; ++t)
        threads.emplace_back (
            [&]
            {
                // next++ is an atomic fetch-and-add that returns the old value, so no two threads
                // get the same index; a thread stops at its first index past the end.
                for (auto index = next++; index < jobs.size(); index = next++)
                {
                    work (*jobs[index]);
                    // The flag is set after work returns, so the polling loop never counts a job
                    // as finished while its work is still running.
                    jobs[index]->finished = true;
                }
            });

    const auto allFinished = [&]
    {
        for (auto* job : jobs)
            if (!job->finished)
                return false;
        return true;
    };

    // With no jobs allFinished is true at once, and tick runs only in the final call below.
    while (!allFinished())
    {
        tick();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    // By now every work call has returned, so joining waits only for the threads to leave their
    // loops.
    for (auto& thread : threads)
        thread.join();

    // This last tick lets the caller show the final state, which the polling loop may have missed
    // between sleeps.
    tick();
}

//==============================================================================
namespace
{
    // cells holds the file name and, for a measured job, eight more values in the table's column
    // order; rows with a note have the name only.
    struct Row
    {
        juce::StringArray cells;
        juce::String note; // instead of the levels: why there are none
    };

    std::vector<Row> reportRows (const Jobs& jobs)
    {
        std::vector<Row> rows;
        for (const auto& job : jobs)
        {
            Row row;
            row.cells.add (job->input.getFileName());
            // A render error wins over a missing measurement; only a rendered and measured job
            // gets numbers.
            if (job->error.isNotEmpty())
                row.note = "failed: " + job->error;
            else if (!job->measured)
                row.note = "not measured: " + job->measurementError;
            else
            {
                // Input levels take columns 1 to 3, output levels 4 to 6, then clipped and
                // non-finite counts fill 7 and 8.
                for (const auto* levels : { &job->inputLevels, &job->outputLevels })
                    row.cells.addArray (juce::StringArray{ Levels::decibelText (levels->samplePeak),
                                                           Levels::decibelText (levels->truePeak),
                                                           Levels::loudnessText (levels->loudness) });
                row.cells.add (juce::String (job->findings.clippedSamples));
                row.cells.add (juce::String (job->findings.nonFiniteSamples));
            }
            rows.push_back (row);
        }
        return rows;
    }

    juce::String csvField (const juce::String& text)
    {
        // A field is quoted only when it holds a comma, quote or line break, with inner quotes
        // doubled: a"b becomes "a""b".
        if (!text.containsAnyOf (",\"\r\n"))
            return text;
        return "\"" + text.replace ("\"", "\"\"") + "\"";
    }
} // namespace

juce::String reportTable (const Jobs& jobs)
{
    const juce::StringArray header{ "file",          "in peak",      "in true peak", "in loudness", "out peak",
                                    "out true peak", "out loudness", "clipped",      "not finite" };
    const auto rows = reportRows (jobs);

    std::vector<int> widths;
    for (const auto& text : header)
        widths.push_back (text.length());
    // Only rows with levels size the number columns, since note rows do not follow the columns;
    // the next loop still widens the name column for every row.
    for (const auto& row : rows)
        if (row.note.isEmpty())
            for (size_t column = 0; column < widths.size(); ++column)
                widths[column] = juce::jmax (widths[column], row.cells[(int)column].length());
    for (const auto& row : rows)
        widths[0] = juce::jmax (widths[0], row.cells[0].length());

    // File names to the left, numbers to the right, two spaces between the columns.
    const auto line = [&] (const juce::StringArray& cells)
    {
        juce::String text;
        for (size_t column = 0; column < (size_t)cells.size(); ++column)
        {
            const auto& cell = cells[(int)column];
            // A cell of 4 characters in a column 8 wide gets 4 spaces: after it in the name
            // column, before it in the right-aligned number columns.
            const auto padding = juce::String::repeatedString (" ", widths[column] - cell.length());
            text << (column == 0 ? cell + padding : "  " + padding + cell);
        }
        return text.trimEnd() + "\n";
    };

    juce::String table = line (header);
    for (const auto& row : rows)
        table << (row.note.isEmpty() ? line (row.cells) : row.cells[0] + "  " + row.note + "\n");
    table << "Peaks in dBFS, true peaks in dBTP, integrated loudness (EBU R128) in LUFS.\n"
             "Clipped: output samples clipped at full scale; not finite: input samples that are NaN or "
             "infinite (all channels counted).\n";
    return table;
}

juce::String reportCsv (const Jobs& jobs)
{
    // New columns go at the end, so that scripts reading the columns by position keep working.
    juce::String csv = "input,output,status,input_sample_peak_dbfs,input_true_peak_dbtp,input_loudness_lufs,"
                       "output_sample_peak_dbfs,output_true_peak_dbtp,output_loudness_lufs,error,"
                       "clipped_samples,output_peak_before_clipping_dbfs,non_finite_input_samples,muted_blocks\n";
    const auto rows = reportRows (jobs);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        // rows[i] belongs to jobs[i] because reportRows keeps the jobs' order.
        const auto& job = *jobs[i];
        const auto hasLevels = rows[i].note.isEmpty();
        juce::StringArray fields{ csvField (job.input.getFullPathName()), csvField (job.output.getFullPathName()),
                                  job.error.isEmpty() ? "rendered" : "failed" };
        // Cells 1 to 6 are the six levels; rows without levels get empty fields so that every line
        // keeps the same number of columns.
        for (int column = 1; column <= 6; ++column)
            fields.add (hasLevels ? rows[i].cells[column] : juce::String());
        // One error column carries the render error, otherwise the measurement error.
        fields.add (csvField (job.error.isNotEmpty() ? job.error : job.measurementError));

        const auto rendered = job.error.isEmpty();
        const auto& findings = job.findings;
        // Findings exist only for a rendered file, so a failed job leaves these four columns
        // empty.
        for (const auto& text : { juce::String (findings.clippedSamples), Levels::decibelText (findings.peak),
                                  juce::String (findings.nonFiniteSamples), juce::String (findings.mutedBlocks) })
            fields.add (rendered ? text : juce::String());
        csv << fields.joinIntoString (",") << "\n";
    }
    return csv;
}
} // namespace Batch
