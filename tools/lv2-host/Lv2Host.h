#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LilvInstanceImpl;

// A small LV2 host on lilv: enough to load a plug-in by its URI the way DAWs do (URID map,
// options with the block length, bounded block length, an atom control port carrying patch:Set
// messages), set its parameters and control ports, and run audio through it block by block.
class Lv2Host
{
public:
    struct Parameter
    {
        std::string uri;
        std::string label;
        float minimum = 0.0f;
        float maximum = 1.0f;
        float defaultValue = 0.0f;
    };

    struct ControlPort
    {
        uint32_t index = 0;
        std::string symbol, name;
        float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
        bool logarithmic = false;
    };

    struct Settings
    {
        std::string pluginUri;
        std::string bundlePath; // empty: search the LV2 path
        double sampleRate = 48000.0;
        int maximumBlockSize = 512;
        // Further bundles to load, such as preset bundles installed beside the plug-in's.
        std::vector<std::string> extraBundlePaths;
    };

    // One property of a plug-in's state as its state interface stores it; key and type are URIs.
    struct StateProperty
    {
        std::string key;
        std::string type;
        std::string value;
        uint32_t flags = 0;
    };

    struct Preset
    {
        std::string uri;
        std::string label;
    };

    // A plug-in UI as lilv describes it: what a UI host (suil) needs to instantiate it.
    struct UiDescription
    {
        std::string uri;
        std::string typeUri;
        std::string bundlePath;
        std::string binaryPath;
    };

    // Null, with a reason in error, when the plug-in cannot be found or instantiated.
    static std::unique_ptr<Lv2Host> load (const Settings& settings, std::string& error);
    ~Lv2Host();

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    // Parameters the plug-in declares as patch:writable, in no particular order.
    const std::vector<Parameter>& getParameters() const;
    // The control input ports, in index order.
    std::vector<ControlPort> getControlInputs() const;
    // The value this host holds for a control input; NaN for a symbol it does not have.
    float getControlValue (const std::string& symbol) const;

    int getNumAudioInputs() const;
    int getNumAudioOutputs() const;
    int getMaximumBlockSize() const;

    // key is a control port symbol, a parameter URI, or the part of a parameter URI after the
    // plug-in URI and its separator (so "paramMidInGain" works for our plug-in). Parameter changes
    // reach the plug-in with the next process call.
    bool set (const std::string& key, float value);

    void activate();
    void deactivate();

    // numSamples must not exceed the maximum block size. Missing inputs are fed silence.
    void process (const float* const* inputs, float* const* outputs, int numSamples);

    // The value of the plug-in's latency output port after the last process call; 0 without one.
    float getReportedLatency() const;

    // How many parameter messages (patch:Set) the plug-in wrote to its atom outputs in the last
    // process call.
    int countOutputParameterMessages() const;

    // For hosting the plug-in's own UI: its first UI of the given type (a ui: class URI; false
    // without one), the instance's LV2_Handle, which the instance-access feature hands to UIs, and
    // the host's features (URID map and the rest).
    bool findUi (const std::string& uiTypeUri, UiDescription& ui) const;
    void* getInstanceHandle() const;
    const LV2_Feature* const* getFeatures() const;

    // State and presets, through the LV2 state extension. None of these may run while process does.

    // What the plug-in's state interface stores right now; empty for a plug-in without one.
    std::vector<StateProperty> storeState();
    // Hands properties to the plug-in's state interface, as a host restores a saved project.
    bool restoreState (const std::vector<StateProperty>& properties, std::string& error);

    // The presets (pset:Preset) lilv knows for the plug-in from the loaded bundles, by label.
    std::vector<Preset> getPresets();
    // Applies a preset with lilv's state API, as hosts do from their preset menus.
    bool applyPreset (const std::string& presetUri, std::string& error);
    // Saves the plug-in's current state with lilv's state API as a preset: fileName in the bundle
    // folder bundlePath, listed in its manifest.ttl (created or extended).
    bool savePreset (const std::string& bundlePath, const std::string& fileName, const std::string& presetUri,
                     const std::string& label, std::string& error);
    // The same with the given properties (as storeState() returns them) in place of the plug-in's
    // current state, and beside them the values this host holds for the control inputs named in
    // portSymbols, as DAWs save them with a preset and set them when they apply it.
    bool savePreset (const std::string& bundlePath, const std::string& fileName, const std::string& presetUri,
                     const std::string& label, const std::vector<StateProperty>& properties,
                     const std::vector<std::string>& portSymbols, std::string& error);

private:
    bool saveStateAsPreset (LilvInstanceImpl* instance, const std::string& bundlePath, const std::string& fileName,
                            const std::string& presetUri, const std::string& label,
                            const std::vector<std::string>& portSymbols, std::string& error);

    struct Impl;
    explicit Lv2Host (std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
};
