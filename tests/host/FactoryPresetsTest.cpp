// The factory presets as a user first hears them: each one rendered through the renderer's demo
// signal (drums and a chord, peaking at -3 dBFS, -15.5 LUFS) stays below full scale and changes
// the loudness by no more than its name promises. The table below lists every preset that ships; a preset added to
// presets/ without a row here, or a row without its file, fails the test.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <iostream>

namespace
{
struct FactoryPreset
{
    const char* path; // under presets/, without ".moxp"
    // The integrated loudness (EBU R128) of the output minus that of the input, in LU: what a
    // preset of this name may do to the level. The gentle and level-matched ones, and those that
    // move the balance or the width rather than the level, stay within 1 LU; a cut may only take
    // away; a boost may add. The strip itself takes about 0.2 LU off the demo even at its defaults
    // (the drive stage's fixed low shelf, -8 dB centred at 20 Hz, on the kick), so an EQ boost
    // where the demo has little energy may come out just below the input.
    double lowestChange, highestChange;
};

const FactoryPreset factoryPresets[] = {
    { "Drums/Drum Bus Punch", 0.0, 4.0 },
    { "Drums/Drum Bus Smash", 0.5, 4.0 },
    { "Drums/Drum Bus Tight Low End", -1.0, 1.0 },
    { "Drums/Drum Overheads Tame Cymbals", -2.0, 0.0 },
    { "Low End/Low End Mono Below 80 Hz", -1.0, 0.0 },
    { "Low End/Low End Mono Below 120 Hz", -1.0, 0.0 },
    { "Low End/Low End Mono Below 200 Hz", -1.0, 0.0 },
    { "Mastering/Mastering Air", -0.5, 1.0 },
    { "Mastering/Mastering Gentle Compression", -1.0, 1.0 },
    { "Mastering/Mastering Low End Focus", -1.0, 0.0 },
    { "Mix Bus/Mix Bus Bright Tilt", -1.0, 1.0 },
    { "Mix Bus/Mix Bus Gentle Glue", -1.0, 1.0 },
    { "Mix Bus/Mix Bus Glue", -1.0, 1.0 },
    { "Mix Bus/Mix Bus Tape Warmth", -1.0, 1.0 },
    { "Mix Bus/Mix Bus Warm Tilt", -1.0, 1.0 },
    { "Repair/De-Mud", -1.5, 0.0 },
    { "Repair/Hum Notch 50 Hz", -3.0, 0.0 },
    { "Repair/Hum Notch 60 Hz", -3.0, 0.0 },
    { "Repair/Side Rumble Cut", -0.5, 0.0 },
    { "Repair/Subsonic Clean-Up", -0.5, 0.0 },
    { "Repair/Tame Harshness", -1.5, 0.0 },
    { "Stereo Width/Narrow Low Mids", -1.0, 0.0 },
    { "Stereo Width/Narrower Stereo Image", -1.0, 0.0 },
    { "Stereo Width/Wide And Warm", -1.0, 2.0 },
    { "Stereo Width/Wider Stereo Image", -0.5, 1.0 },
    { "Stereo Width/Widen Highs", -0.5, 1.0 },
    { "Vocals/Vocal Centre Level Rider", -1.0, 1.0 },
    { "Vocals/Vocal Centre Presence", -0.5, 1.5 },
    { "Vocals/Vocal Centre Tame Sibilance", -1.0, 0.0 },
    { "Vocals/Vocal Centre Tuck In", -1.5, 0.0 },
};

const juce::File presetsFolder (MOXDUOVEX_PRESETS_FOLDER);

bool runRenderer (const juce::StringArray& arguments, juce::String& output)
{
    juce::StringArray command{ MOXDUOVEX_RENDERER };
    command.addArray (arguments);
    juce::ChildProcess renderer;
    if (!renderer.start (command))
        return false;
    output = renderer.readAllProcessOutput();
    return renderer.waitForProcessToFinish (60000) && renderer.getExitCode() == 0;
}

struct Levels
{
    double inputLoudness = 0.0, outputSamplePeak = 0.0, outputTruePeak = 0.0, outputLoudness = 0.0;
};

// The renderer's CSV report of one render: a header line, then input, output, status, the input's
// sample peak, true peak and loudness, the output's the same, and an error column.
bool readReport (const juce::File& csv, Levels& levels)
{
    juce::StringArray lines;
    lines.addLines (csv.loadFileAsString().trim());
    if (lines.size() != 2)
        return false;

    juce::StringArray fields;
    fields.addTokens (lines[1], ",", "\"");
    if (fields.size() < 9 || fields[2] != "rendered")
        return false;

    levels = { fields[5].getDoubleValue(), fields[6].getDoubleValue(), fields[7].getDoubleValue(),
               fields[8].getDoubleValue() };
    return true;
}
} // namespace

TEST (FactoryPresets, EachRendersTheDemoBelowFullScaleAndWithinItsLoudnessChange)
{
    juce::StringArray shipped, listed;
    for (const auto& file : presetsFolder.findChildFiles (juce::File::findFiles, true, "*.moxp"))
        shipped.add (file.getRelativePathFrom (presetsFolder).upToLastOccurrenceOf (".moxp", false, false));
    for (const auto& preset : factoryPresets)
        listed.add (preset.path);
    shipped.sort (false);
    listed.sort (false);
    ASSERT_EQ (shipped, listed) << "every preset in " << presetsFolder.getFullPathName() << " needs its row";
    EXPECT_GE (listed.size(), 24);

    // The renders go into a folder of their own, removed afterwards (the renderer's preset folder
    // is under the temporary home the test program made).
    const auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("factory-presets", {});
    ASSERT_TRUE (folder.createDirectory());
    const std::unique_ptr<const juce::File, void (*) (const juce::File*)> removeFolder (
        &folder, [] (const juce::File* f) { (void)f->deleteRecursively(); });
    const auto demo = folder.getChildFile ("demo.wav");
    const auto rendered = folder.getChildFile ("rendered.wav");
    const auto report = folder.getChildFile ("levels.csv");
    juce::String output;
    ASSERT_TRUE (runRenderer ({ "--demo-signal", demo.getFullPathName() }, output)) << output;

    for (const auto& preset : factoryPresets)
    {
        SCOPED_TRACE (preset.path);
        const auto file = presetsFolder.getChildFile (juce::String (preset.path) + ".moxp");

        // A floating-point output keeps what goes over full scale, so an over is measured, not cut.
        (void)rendered.deleteFile();
        ASSERT_TRUE (runRenderer ({ "--preset", file.getFullPathName(), "--bits", "32", "--csv",
                                    report.getFullPathName(), demo.getFullPathName(), rendered.getFullPathName() },
                                  output))
            << output;
        Levels levels;
        ASSERT_TRUE (readReport (report, levels)) << report.loadFileAsString();

        // The report gives tenths of a dB: -0.1 is the highest peak that is surely below 0. The true
        // peak (between the samples, after EBU R128) is held below 0 dBTP as well.
        EXPECT_LE (levels.outputSamplePeak, -0.1);
        EXPECT_LE (levels.outputTruePeak, -0.1);
        const auto change = levels.outputLoudness - levels.inputLoudness;
        EXPECT_GE (change, preset.lowestChange - 1.0e-6);
        EXPECT_LE (change, preset.highestChange + 1.0e-6);
        std::cout << preset.path << ": " << juce::String (change, 1) << " LU, peak " << levels.outputSamplePeak
                  << " dBFS, true peak " << levels.outputTruePeak << " dBTP" << std::endl;
    }
}
