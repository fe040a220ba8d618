#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

    struct Settings
    {
        std::string pluginUri;
        std::string bundlePath; // empty: search the LV2 path
        double sampleRate = 48000.0;
        int maximumBlockSize = 512;
    };

    // Null, with a reason in error, when the plug-in cannot be found or instantiated.
    static std::unique_ptr<Lv2Host> load (const Settings& settings, std::string& error);
    ~Lv2Host();

    Lv2Host (const Lv2Host&) = delete;
    Lv2Host& operator= (const Lv2Host&) = delete;

    // Parameters the plug-in declares as patch:writable, in no particular order.
    const std::vector<Parameter>& getParameters() const;
    std::vector<std::string> getControlInputSymbols() const;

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

private:
    struct Impl;
    explicit Lv2Host (std::unique_ptr<Impl>);
    std::unique_ptr<Impl> impl;
};
