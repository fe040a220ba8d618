#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <type_traits>

// Spectrum source of the EQ display. The audio thread copies each block into a lock-free FIFO;
// a background thread cuts it into Hann-windowed 4096-point frames overlapping by half, and keeps
// the average of the last four magnitude spectra, which the display draws.
//
// It only works while a display wants it: the display renews a short lease on every timer tick
// while it shows the spectrum. Without one the audio thread feeds nothing and the thread sleeps
// until the next lease; a new lease starts the spectrum afresh, building up as at the start.
template <typename Type>
class Analyser : public juce::Thread, private juce::Thread::Listener
{
public:
    static_assert (std::is_same_v<Type, float>, "the FFT works in single precision");

    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;
    static constexpr int numAveragedFrames = 4;

    Analyser() :
        juce::Thread ("FFT-Analyser"), fft (fftOrder),
        window (static_cast<size_t> (fftSize), juce::dsp::WindowingFunction<Type>::hann, true),
        frameBuffer (1, fftSize * 2), spectrumHistory (1 + numAveragedFrames, numBins), fifo (initialFifoCapacity),
        fifoBuffer (1, initialFifoCapacity)
    {
        spectrumHistory.clear();
        frameBuffer.clear();
        fifoBuffer.clear();

        // However it is asked to stop, a thread asleep until the next lease wakes up to do so.
        addListener (this);
    }

    ~Analyser() override
    {
        stopAnalyser();
        removeListener (this);
    }

    // How long a display's renewal keeps the analyser working: several of its 33 ms ticks, so a
    // late tick never lets the spectrum drop out.
    static constexpr std::int64_t leaseMs = 250;

    // Stops the thread, waiting at most a second.
    void stopAnalyser() { stopThread (1000); }

    // Message thread (the display's timer, while it shows this spectrum): keeps the analyser
    // working for another leaseMs. After a lapse the spectrum starts afresh.
    void keepWorking() noexcept
    {
        const auto now = nowMs();
        const auto previous = leaseEnd.exchange (now + leaseMs, std::memory_order_acq_rel);

        if (previous <= now)
            wakeUp.signal();
    }

    // Any thread: whether a display still wants the spectrum. The audio thread asks once per block.
    bool isWanted() const noexcept { return leaseEnd.load (std::memory_order_acquire) > nowMs(); }

    // One second of FIFO at the new rate, emptied, and the thread (re)started. A running thread is
    // stopped first: the FIFO is resized here and the thread must not be reading it meanwhile.
    // The displayed average is kept.
    void prepareAnalyser (double newSampleRate)
    {
        stopAnalyser();

        const int capacity = juce::jmax (1, static_cast<int> (newSampleRate));
        sampleRate.store (static_cast<float> (newSampleRate));
        fifoBuffer.setSize (1, capacity);
        fifo.setTotalSize (capacity);
        fifo.reset();

        startThread (juce::Thread::Priority::normal);
    }

    // Audio thread. The samples go into the FIFO; when they do not fit whole, the whole block is
    // dropped, so the analysed signal never has a gap inside a block. Nothing waits and nothing
    // is signalled: the thread looks for data on its own while it works.
    void pushSamples (const Type* samples, int numSamples) noexcept
    {
        if (numSamples <= 0 || fifo.getFreeSpace() < numSamples)
            return;

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

        auto* destination = fifoBuffer.getWritePointer (0);
        juce::FloatVectorOperations::copy (destination + start1, samples, size1);
        juce::FloatVectorOperations::copy (destination + start2, samples + size1, size2);

        fifo.finishedWrite (size1 + size2);
    }

    // Channel 0 of the block.
    void pushSamples (const juce::AudioBuffer<Type>& block) noexcept
    {
        if (block.getNumChannels() >= 1)
            pushSamples (block.getReadPointer (0), block.getNumSamples());
    }

    // Message thread: true once after each new frame.
    bool consumeNewDataFlag() noexcept { return newData.exchange (false); }

    // Message thread: the averaged spectrum, numBins magnitudes (1 is 0 dB) into destination. Bin k
    // lies at k * getSampleRate() / fftSize hertz.
    void copySpectrum (Type* destination)
    {
        const juce::ScopedLock lock (spectrumLock);
        juce::FloatVectorOperations::copy (destination, spectrumHistory.getReadPointer (0), numBins);
    }

    float getSampleRate() const noexcept { return sampleRate.load(); }

    // Samples waiting in the FIFO, and its capacity; for diagnostics and tests.
    int getNumPendingSamples() const noexcept { return fifo.getNumReady(); }
    int getFifoCapacity() const noexcept { return fifo.getTotalSize(); }

private:
    static constexpr int initialFifoCapacity = 48000;

    // While wanted it looks for a frame's worth of data every pollMs (a frame comes every 2048
    // samples, 43 ms at 48 kHz); otherwise it sleeps until a lease or the exit wakes it.
    static constexpr int pollMs = 15;

    void run() override
    {
        bool working = false;

        while (!threadShouldExit())
        {
            if (!isWanted())
            {
                // The lease ran out: what the FIFO and the average hold is gone by the next one.
                if (working)
                    startAfresh();
                working = false;
                wakeUp.wait (-1);
                continue;
            }

            working = true;

            if (fifo.getNumReady() >= fftSize)
                analyseNextFrame();

            if (fifo.getNumReady() < fftSize)
                wakeUp.wait (pollMs);
        }
    }

    void exitSignalSent() override { wakeUp.signal(); }

    void startAfresh()
    {
        fifo.finishedRead (fifo.getNumReady());
        const juce::ScopedLock lock (spectrumLock);
        spectrumHistory.clear();
        historySlot = 1;
    }

    void analyseNextFrame()
    {
        frameBuffer.clear();
        auto* frame = frameBuffer.getWritePointer (0);

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (fftSize, start1, size1, start2, size2);

        const auto* fifoData = fifoBuffer.getReadPointer (0);
        juce::FloatVectorOperations::copy (frame, fifoData + start1, size1);
        juce::FloatVectorOperations::copy (frame + size1, fifoData + start2, size2);

        // Only half the frame leaves the FIFO: the next frame starts at its middle.
        fifo.finishedRead ((size1 + size2) / 2);

        window.multiplyWithWindowingTable (frame, static_cast<size_t> (fftSize));
        fft.performFrequencyOnlyForwardTransform (frame);

        // A full-scale sine on a bin centre peaks at fftSize / 4 with the normalised window;
        // scaling each of the four frames by 1 / (numBins * 4) makes their sum read 1 (0 dB).
        constexpr Type frameScale = Type (1) / static_cast<Type> (numBins * numAveragedFrames);

        const juce::ScopedLock lock (spectrumLock);
        auto* average = spectrumHistory.getWritePointer (0);
        auto* oldest = spectrumHistory.getWritePointer (historySlot);

        juce::FloatVectorOperations::subtract (average, oldest, numBins);
        juce::FloatVectorOperations::copyWithMultiply (oldest, frame, frameScale, numBins);
        juce::FloatVectorOperations::add (average, oldest, numBins);

        historySlot = historySlot % numAveragedFrames + 1;
        newData.store (true);
    }

    static std::int64_t nowMs() noexcept
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
    }

    juce::WaitableEvent wakeUp;
    std::atomic<std::int64_t> leaseEnd{ std::numeric_limits<std::int64_t>::min() };
    juce::CriticalSection spectrumLock;
    std::atomic<float> sampleRate{ 0.0f };

    juce::dsp::FFT fft;
    juce::dsp::WindowingFunction<Type> window;
    juce::AudioBuffer<Type> frameBuffer;
    juce::AudioBuffer<Type> spectrumHistory;
    int historySlot = 1;

    juce::AbstractFifo fifo;
    juce::AudioBuffer<Type> fifoBuffer;
    std::atomic<bool> newData{ false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Analyser)
};
