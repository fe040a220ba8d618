#pragma once

#include <vector>

// A whole-sample delay for a few channels, block by block. Every block is pushed in; the delayed
// version of the last block pushed can be read out when it is wanted, so a delay whose output is
// not needed costs only the push. The delay may change between blocks up to the maximum it was
// prepared for; the history it reaches back into is always there.
class SampleDelay
{
public:
    // Not concurrent with the others.
    void prepare (int numChannels, int maximumDelay, int maximumBlockSize);
    void reset() noexcept;

    // Audio thread. Values outside 0 to the prepared maximum are limited to it.
    void setDelay (int newDelayInSamples) noexcept;
    int getDelay() const noexcept { return delay; }

    // Audio thread: the next numSamples (at most the prepared block size) of each channel.
    void push (const float* const* channels, int numChannels, int numSamples) noexcept;
    // Audio thread: the block last pushed, delayed, into destinations.
    void read (float* const* destinations, int numChannels) const noexcept;

    // Audio thread: samples in the delay that are not finite become 0; the others stay.
    void replaceNonFinite() noexcept;

private:
    std::vector<std::vector<float>> history;
    int size = 0;
    int writePosition = 0;
    int lastBlockStart = 0;
    int lastBlockLength = 0;
    int maximumDelay = 0;
    int delay = 0;
};
