#pragma once

#include <vector>

// A whole-sample delay for a few channels, in place, block by block. The delay may change between
// blocks up to the maximum it was prepared for; the history it reaches back into is always there.
class SampleDelay
{
public:
    // Not concurrent with process.
    void prepare (int numChannels, int maximumDelay, int maximumBlockSize);
    void reset() noexcept;

    // Audio thread. Values outside 0 to the prepared maximum are limited to it.
    void setDelay (int newDelayInSamples) noexcept;
    int getDelay() const noexcept { return delay; }

    // Audio thread: delays numSamples (at most the prepared block size) of each channel in place.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    std::vector<std::vector<float>> history;
    int size = 0;
    int writePosition = 0;
    int maximumDelay = 0;
    int delay = 0;
};
