// Renders the whole editor into a PNG without a display, for reviews and the documentation:
//
//   moxduovex-snapshot <output.png> [options]
//     --mode ms|lr           processing mode (default: the state's, M-S for a fresh instance)
//     --panel NAME           "midEQ", "sideEQ" or "compressors" (default: the state's)
//     --scale S              editor scale, 0.6 .. 2.4 (default 1)
//     --preset FILE          load a preset file first
//     --chunk FILE           restore a host state chunk first
//     --set ID=VALUE         set a parameter to a value in its own units ("paramMidEQBand2Gain=6");
//                            may be repeated
//     --linked               show the knobs linked
//     --signal               run two seconds of test signal through the processor, so the
//                            displays show a spectrum
//     --presets-from FOLDER  the preset folder starts as a copy of FOLDER (a preset given with
//                            --preset from inside FOLDER is loaded from the copy)
//     --type-popup N         open the filter type popup of band N (1 .. 4) on the EQ page shown
//     --dialog NAME          open the "save" (preset save) or "settings" dialog

#include "editor/shell/MoxduovexAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/SettingsFile.h"
#include "state/StateProperties.h"
#include "support/FindChild.h"
#include "support/MessagePump.h"
#include "support/TemporaryHome.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
struct Options
{
    juce::File output;
    juce::String mode;
    juce::String panel;
    float scale = 1.0f;
    juce::File preset;
    juce::File chunk;
    juce::StringPairArray parameterValues;
    bool linked = false;
    bool signal = false;
    juce::File presetsFrom;
    int typePopupBand = 0;
    juce::String dialog;
};

int usage (const juce::String& problem)
{
    std::cerr << problem << "\n"
              << "usage: moxduovex-snapshot <output.png> [--mode ms|lr] [--panel midEQ|sideEQ|compressors]\n"
                 "                          [--scale S] [--preset FILE | --chunk FILE] [--set ID=VALUE]... [--linked]\n"
                 "                          [--signal] [--presets-from FOLDER] [--type-popup N]\n"
                 "                          [--dialog save|settings]\n";
    return 2;
}

bool parse (int argc, char** argv, Options& options, juce::String& problem)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto takesValue = argument == "--mode" || argument == "--panel" || argument == "--scale" ||
                                argument == "--preset" || argument == "--chunk" || argument == "--set" ||
                                argument == "--presets-from" || argument == "--type-popup" || argument == "--dialog";

        if (takesValue && i + 1 >= argc)
        {
            problem = argument + " needs a value";
            return false;
        }

        if (argument == "--mode")
            options.mode = juce::String (argv[++i]).toLowerCase();
        else if (argument == "--panel")
            options.panel = argv[++i];
        else if (argument == "--scale")
            options.scale = juce::String (argv[++i]).getFloatValue();
        else if (argument == "--preset")
            options.preset = cwd.getChildFile (argv[++i]);
        else if (argument == "--chunk")
            options.chunk = cwd.getChildFile (argv[++i]);
        else if (argument == "--set")
        {
            const juce::String assignment (argv[++i]);
            if (!assignment.containsChar ('='))
            {
                problem = "--set takes ID=VALUE";
                return false;
            }
            options.parameterValues.set (assignment.upToFirstOccurrenceOf ("=", false, false),
                                         assignment.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (argument == "--presets-from")
            options.presetsFrom = cwd.getChildFile (argv[++i]);
        else if (argument == "--type-popup")
            options.typePopupBand = juce::String (argv[++i]).getIntValue();
        else if (argument == "--dialog")
            options.dialog = argv[++i];
        else if (argument == "--linked")
            options.linked = true;
        else if (argument == "--signal")
            options.signal = true;
        else if (argument.startsWith ("--") || options.output != juce::File())
        {
            problem = "unknown argument " + argument;
            return false;
        }
        else
            options.output = cwd.getChildFile (argument);
    }

    if (options.output == juce::File())
        problem = "no output file";
    else if (options.mode.isNotEmpty() && options.mode != "ms" && options.mode != "lr")
        problem = "--mode takes ms or lr";
    else if (!(options.scale >= 0.6f && options.scale <= 2.4f))
        problem = "--scale takes 0.6 .. 2.4";
    else if (options.preset != juce::File() && options.chunk != juce::File())
        problem = "--preset and --chunk exclude each other";
    else if (options.presetsFrom != juce::File() && !options.presetsFrom.isDirectory())
        problem = "--presets-from takes a folder";
    else if (options.typePopupBand != 0 && (options.typePopupBand < 1 || options.typePopupBand > 4))
        problem = "--type-popup takes a band, 1 .. 4";
    else if (options.dialog.isNotEmpty() && options.dialog != "save" && options.dialog != "settings")
        problem = "--dialog takes save or settings";

    return problem.isEmpty();
}

// Noise with a falling tilt in both channels, wider in the side, so both spectra show something.
void runTestSignal (MoxduovexAudioProcessor& processor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    float lowLeft = 0.0f, lowRight = 0.0f;

    for (int block = 0; block < (int)(2.0 * sampleRate) / blockSize; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            lowLeft += 0.05f * (random.nextFloat() * 2.0f - 1.0f - lowLeft);
            lowRight += 0.05f * (random.nextFloat() * 2.0f - 1.0f - lowRight);
            const auto common = 0.6f * lowLeft + 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (0, i, common + 0.2f * lowRight);
            buffer.setSample (1, i, common - 0.2f * lowRight);
        }

        processor.processBlock (buffer, midi);
        juce::Thread::sleep (2); // give the analyser threads their turn
    }

    TestSupport::pumpMessages (300);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    (void)file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

// The preset folder as a user would have it, for pictures of the browser and the save dialog.
// Returns the preset to load: the copy of the given one when it lies inside the copied folder.
juce::File populatePresetFolder (const MoxduovexAudioProcessor& processor, const Options& options)
{
    const juce::File presetsFolder (processor.presetsFolder);
    (void)options.presetsFrom.copyDirectoryTo (presetsFolder);

    if (options.preset.isAChildOf (options.presetsFrom))
        return presetsFolder.getChildFile (options.preset.getRelativePathFrom (options.presetsFrom));
    return options.preset;
}

// The header's buttons open the dialogs, as a click does.
bool openDialog (MoxduovexAudioProcessorEditor& editor, const juce::String& dialog)
{
    auto* button = findChild<juce::Button> (editor.navbar, dialog == "save" ? "saveButton" : "settingsButton");
    if (button == nullptr)
        return false;

    button->triggerClick();
    // The save dialog scans the folder on its own thread, then opens the tree down to the current
    // preset one folder level per 100 ms.
    TestSupport::pumpMessages (dialog == "save" ? 1500 : 100);
    return true;
}

// The real popup opens in a box of its own on the desktop, which needs a display; here the same
// box is placed inside the editor, pointing at the band's type button.
struct TypePopupShown
{
    std::unique_ptr<FilterTypePopup> popup;
    std::unique_ptr<juce::CallOutBox> box;
};

TypePopupShown openTypePopup (MoxduovexAudioProcessorEditor& editor, int band)
{
    const auto sidePage = editor.processor.parameters.state.getProperty (StateProperties::activePanel).toString() ==
                          StateProperties::panelSideEQ;
    auto& panel = sidePage ? editor.sideEQPanel : editor.midEQPanel;
    auto* button = panel.filterTypeButtons[band - 1];

    TypePopupShown shown;
    shown.popup = panel.createTypePopup (band - 1);
    shown.box = std::make_unique<juce::CallOutBox> (*shown.popup,
                                                    editor.getLocalArea (button, button->getLocalBounds()), &editor);
    TestSupport::pumpMessages (100);
    return shown;
}

int render (const Options& options)
{
    MoxduovexAudioProcessor processor;

    // Rendering is always in software here, and nothing of this run is written to the settings.
    processor.settingsTree.getOrCreateChildWithName (SettingsFile::useOpenGL, nullptr)
        .setProperty (SettingsFile::value, "0.0", nullptr);
    processor.settingsTree.getOrCreateChildWithName (SettingsFile::scale, nullptr)
        .setProperty (SettingsFile::value, (double)options.scale, nullptr);

    const auto preset =
        options.presetsFrom != juce::File() ? populatePresetFolder (processor, options) : options.preset;

    if (preset != juce::File() && !processor.loadPreset (preset.getFullPathName()))
    {
        std::cerr << "could not load the preset " << preset.getFullPathName() << "\n";
        return 1;
    }

    if (options.chunk != juce::File())
    {
        juce::MemoryBlock chunk;
        if (!options.chunk.loadFileAsData (chunk))
        {
            std::cerr << "could not read " << options.chunk.getFullPathName() << "\n";
            return 1;
        }
        processor.setStateInformation (chunk.getData(), (int)chunk.getSize());
    }

    if (options.mode.isNotEmpty())
        if (auto* mode = processor.parameters.getParameter (ParameterIds::mode))
            mode->setValueNotifyingHost (options.mode == "lr" ? 1.0f : 0.0f);

    for (const auto& id : options.parameterValues.getAllKeys())
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
        {
            std::cerr << "no parameter " << id << "\n";
            return 1;
        }
        const auto value = options.parameterValues[id].getFloatValue();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    auto& state = processor.parameters.state;
    if (options.panel.isNotEmpty())
        state.setProperty (StateProperties::activePanel, options.panel, nullptr);
    if (options.linked)
        state.setProperty (StateProperties::knobsLinked, StateProperties::linked, nullptr);

    if (options.signal)
        runTestSignal (processor);

    int result = 0;
    {
        MoxduovexAudioProcessorEditor editor (processor);
        TestSupport::pumpMessages (100);

        if (options.dialog.isNotEmpty() && !openDialog (editor, options.dialog))
        {
            std::cerr << "the editor has no button for the " << options.dialog << " dialog\n";
            return 1;
        }

        TypePopupShown typePopup;
        if (options.typePopupBand != 0)
            typePopup = openTypePopup (editor, options.typePopupBand);

        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

        if (!writePng (image, options.output))
        {
            std::cerr << "could not write " << options.output.getFullPathName() << "\n";
            result = 1;
        }
    }

    processor.releaseResources();
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    juce::String problem;
    if (!parse (argc, argv, options, problem))
        return usage (problem);

    // The processor creates its preset folder on construction; keep it away from the user's own.
    const TemporaryHome home ("snapshot");
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return render (options);
}
