#include "dsp/eq/LinearPhaseEq.h"
#include "support/AllocationCounter.h"
#include "support/TextbookBiquad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

using Kind = TextbookBiquad::Kind;

struct Band
{
    Kind kind;
    double hertz, q, gainDb;
};

using Bands = std::vector<Band>;

// The cookbook's design of a band (the test's independent reference), divided by a0 as the
// engine takes its sections.
SectionCascades::Section cookbook (const Band& band, double rate)
{
    const auto s = TextbookBiquad::design (band.kind, rate, band.hertz, band.q, band.gainDb);
    return { (double)(s.b0 / s.a0), (double)(s.b1 / s.a0), (double)(s.b2 / s.a0), (double)(s.a1 / s.a0),
             (double)(s.a2 / s.a0) };
}

// The bands' magnitude as the textbook transfer function gives it.
double targetMagnitude (const Bands& bands, double hertz, double rate)
{
    long double magnitude = 1.0L;
    for (const auto& band : bands)
        magnitude *= TextbookBiquad::magnitude (
            TextbookBiquad::design (band.kind, rate, band.hertz, band.q, band.gainDb), rate, hertz);
    return (double)magnitude;
}

SectionCascades cascadesOf (const Bands& channel0, const Bands& channel1, double rate)
{
    SectionCascades cascades;
    for (const auto& band : channel0)
        cascades.channels[0].add (cookbook (band, rate));
    for (const auto& band : channel1)
        cascades.channels[1].add (cookbook (band, rate));
    return cascades;
}

struct Case
{
    double rate;
    Bands channel0, channel1;
};

// Bands of Q up to 4 (shelves up to 2.5, the most the strip gives them) where they are hardest to
// hold: resonant and low, stacked, with deep low-pass skirts and at the top of the range. The two
// channels of a case have different curves.
std::vector<Case> cases()
{
    const Bands lowBoost{ { Kind::peak, 40.0, 4.0, 12.0 } };
    const Bands lowCut{ { Kind::peak, 40.0, 4.0, -12.0 } };
    const Bands mixBus{ { Kind::highPass, 30.0, 0.707, 0.0 },
                        { Kind::lowShelf, 120.0, 0.8, 3.0 },
                        { Kind::peak, 1000.0, 1.0, -4.0 },
                        { Kind::highShelf, 8000.0, 0.8, 2.0 } };
    const Bands resonant{ { Kind::lowShelf, 40.0, 2.5, 12.0 },
                          { Kind::peak, 200.0, 4.0, -12.0 },
                          { Kind::peak, 3000.0, 2.0, 6.0 },
                          { Kind::lowPass, 2000.0, 0.7, 0.0 } };
    const Bands edges{ { Kind::highPass, 40.0, 4.0, 0.0 },
                       { Kind::peak, 20000.0, 4.0, 12.0 },
                       { Kind::highShelf, 16000.0, 1.0, -12.0 } };
    const Bands stacked{ { Kind::highPass, 20.0, 4.0, 0.0 },
                         { Kind::peak, 100.0, 4.0, 12.0 },
                         { Kind::peak, 100.0, 4.0, 12.0 },
                         { Kind::lowShelf, 20.0, 2.5, -12.0 } };

    std::vector<Case> all;
    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        all.push_back ({ rate, lowBoost, lowCut });
        all.push_back ({ rate, mixBus, resonant });
        all.push_back ({ rate, edges, stacked });
    }
    return all;
}

std::string describe (const Case& c) { return "at " + std::to_string ((int)c.rate) + " Hz"; }

// An impulse on both channels through the engine, far enough for the whole filter to come out.
std::array<std::vector<float>, 2> impulseResponses (LinearPhaseEq& eq)
{
    const auto numSamples = eq.getLatencyInSamples() + eq.getFilterLength();
    std::array<std::vector<float>, 2> responses{ std::vector<float> ((size_t)numSamples),
                                                 std::vector<float> ((size_t)numSamples) };
    responses[0][0] = responses[1][0] = 1.0f;

    for (int start = 0; start < numSamples; start += 1000)
        eq.process (responses[0].data() + start, responses[1].data() + start, std::min (1000, numSamples - start));
    return responses;
}

// The spectrum of the filter's span of a response (latency +/- half the filter), taken about its
// centre: linear phase about the latency is zero phase here.
std::vector<std::complex<float>> spectrumAboutTheLatency (const std::vector<float>& impulse, int latency, int length)
{
    const auto size = 2 * length;
    juce::dsp::FFT fft (juce::roundToInt (std::log2 (size)));
    std::vector<std::complex<float>> in ((size_t)size), spectrum ((size_t)size);

    for (int d = -length / 2; d < length / 2; ++d)
        in[(size_t)((d + size) % size)] = impulse[(size_t)(latency + d)];

    fft.perform (in.data(), spectrum.data(), false);
    return spectrum;
}

// The phase of a zero-phase response, where its amplitude may also be negative: 0 either way.
double phaseAboutTheCentre (std::complex<float> value)
{
    auto phase = (double)std::arg (value);
    if (phase > pi / 2.0)
        phase -= pi;
    else if (phase < -pi / 2.0)
        phase += pi;
    return phase;
}

// FFT bins from 40 Hz to 20 kHz.
template <typename Check>
void forEachBinFrom40HzTo20kHz (double rate, int length, Check&& check)
{
    const auto size = 2 * length;
    for (auto k = (int)std::ceil (40.0 * size / rate); k <= (int)(20000.0 * size / rate); ++k)
        check (k, k * rate / size);
}
} // namespace

TEST (LinearPhaseEq, SizesFollowTheRate)
{
    struct Expected
    {
        double rate;
        int length, partition, latency;
    };

    for (const auto& expected : { Expected{ 44100.0, 32768, 2048, 18432 }, Expected{ 48000.0, 32768, 2048, 18432 },
                                  Expected{ 96000.0, 65536, 4096, 36864 }, Expected{ 192000.0, 131072, 8192, 73728 },
                                  Expected{ 384000.0, 262144, 16384, 147456 } })
    {
        EXPECT_EQ (LinearPhaseDesign::filterLength (expected.rate), expected.length) << expected.rate;
        EXPECT_EQ (LinearPhaseDesign::partitionSize (expected.rate), expected.partition) << expected.rate;
        EXPECT_EQ (LinearPhaseDesign::latencyInSamples (expected.rate), expected.latency) << expected.rate;
    }
}

TEST (LinearPhaseEq, BothChannelsAreSymmetricAboutTheLatencyAndInPhase)
{
    LinearPhaseEq eq;

    for (const auto& c : cases())
    {
        SCOPED_TRACE (describe (c));
        eq.prepare (c.rate);
        eq.setCascadesNow (cascadesOf (c.channel0, c.channel1, c.rate));
        const auto latency = eq.getLatencyInSamples();
        const auto length = eq.getFilterLength();
        const auto responses = impulseResponses (eq);

        std::array<std::vector<std::complex<float>>, 2> spectra;
        for (size_t channel = 0; channel < 2; ++channel)
        {
            const auto& h = responses[channel];
            auto peak = 0.0f;
            for (auto x : h)
                peak = std::max (peak, std::abs (x));

            auto asymmetry = 0.0f, outside = 0.0f;
            for (int d = 1; d < length / 2; ++d)
                asymmetry = std::max (asymmetry, std::abs (h[(size_t)(latency + d)] - h[(size_t)(latency - d)]));
            for (int i = 0; i < (int)h.size(); ++i)
                if (std::abs (i - latency) >= length / 2)
                    outside = std::max (outside, std::abs (h[(size_t)i]));

            // A millionth of the peak, or the float convolution's own rounding of the unit impulse
            // (about 1e-7) where a deep cut leaves the peak small.
            const auto bound = std::max (1.0e-6f * peak, 1.0e-7f);
            EXPECT_LT (asymmetry, bound) << "channel " << channel;
            EXPECT_LT (outside, bound) << "channel " << channel;
            spectra[channel] = spectrumAboutTheLatency (h, latency, length);
        }

        // Measured over steps of 1 % in frequency: the float convolution's rounding leaves a phase
        // noise of 1e-4 radians where a curve is 55 dB down, which per FFT bin would read as
        // tenths of a sample.
        auto worstDelay = 0.0, worstPhase = 0.0, worstBetween = 0.0;
        forEachBinFrom40HzTo20kHz (c.rate, length,
                                   [&] (int k, double)
                                   {
                                       const auto k2 = k + std::max (1, k / 100);
                                       const auto radiansPerBin = pi / length;
                                       for (const auto& s : spectra)
                                       {
                                           const auto deviation = phaseAboutTheCentre (s[(size_t)k]);
                                           const auto delay = (phaseAboutTheCentre (s[(size_t)k2]) - deviation) /
                                                              ((k2 - k) * radiansPerBin);
                                           worstDelay = std::max (worstDelay, std::abs (delay));
                                           worstPhase = std::max (worstPhase, std::abs (deviation));
                                       }
                                       const auto between = spectra[0][(size_t)k] * std::conj (spectra[1][(size_t)k]);
                                       worstBetween = std::max (worstBetween, std::abs ((double)std::arg (between)));
                                   });

        EXPECT_LT (worstPhase * 180.0 / pi, 0.1) << "degrees away from linear phase";
        EXPECT_LT (worstDelay, 0.5) << "samples of group delay away from the latency";
        EXPECT_LT (worstBetween * 180.0 / pi, 0.1) << "degrees between the channels";
    }
}

TEST (LinearPhaseEq, MagnitudeIsTheBandsWithinATenthOfADecibelFrom40HzTo20kHz)
{
    LinearPhaseEq eq;

    for (const auto& c : cases())
    {
        SCOPED_TRACE (describe (c));
        eq.prepare (c.rate);
        eq.setCascadesNow (cascadesOf (c.channel0, c.channel1, c.rate));
        const auto responses = impulseResponses (eq);

        for (size_t channel = 0; channel < 2; ++channel)
        {
            const auto spectrum =
                spectrumAboutTheLatency (responses[channel], eq.getLatencyInSamples(), eq.getFilterLength());
            const auto& bands = channel == 0 ? c.channel0 : c.channel1;
            auto worst = 0.0, worstHertz = 0.0;

            forEachBinFrom40HzTo20kHz (c.rate, eq.getFilterLength(),
                                       [&] (int k, double hertz)
                                       {
                                           const auto error =
                                               20.0 * std::log10 (std::abs (spectrum[(size_t)k]) /
                                                                  targetMagnitude (bands, hertz, c.rate));
                                           if (std::abs (error) > std::abs (worst))
                                               worst = error, worstHertz = hertz;
                                       });

            EXPECT_LT (std::abs (worst), 0.1)
                << "channel " << channel << ": " << worst << " dB at " << worstHertz << " Hz";
        }
    }
}

namespace
{
constexpr double changeRate = 48000.0;

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (28);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, 0.5f * (random.nextFloat() - 0.5f));
    return buffer;
}

const SectionCascades& before()
{
    static const auto cascades =
        cascadesOf ({ { Kind::lowShelf, 100.0, 0.8, 6.0 } }, { { Kind::highShelf, 5000.0, 0.8, -6.0 } }, changeRate);
    return cascades;
}

const SectionCascades& after()
{
    static const auto cascades =
        cascadesOf ({ { Kind::peak, 1000.0, 1.0, 12.0 }, { Kind::highPass, 200.0, 2.0, 0.0 } },
                    { { Kind::peak, 1000.0, 1.0, -12.0 }, { Kind::lowPass, 3000.0, 0.7, 0.0 } }, changeRate);
    return cascades;
}

// Waits until the design thread has finished a response, as a test may and the audio thread may not.
void waitUntilDesigned (const LinearPhaseEq& eq, std::uint64_t response)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (eq.getNewestDesigned() < response && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_GE (eq.getNewestDesigned(), response) << "the design thread never delivered";
}

// The programme through an engine that runs `before` and is given `after` at changeAt, in blocks
// of the given sizes in turn (cut at changeAt). In real time, the test waits for the design there.
juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, bool inlineDesigns, int changeAt,
                                 const std::vector<int>& blockSizes)
{
    LinearPhaseEq eq;
    eq.prepare (changeRate);
    eq.setDesigningInline (inlineDesigns);
    eq.setCascadesNow (before());

    auto buffer = input;
    const auto numSamples = buffer.getNumSamples();
    auto nextSize = blockSizes.begin();
    for (int start = 0; start < numSamples;)
    {
        if (start == changeAt)
        {
            const auto response = eq.setCascades (after());
            if (!inlineDesigns)
                waitUntilDesigned (eq, response);
        }

        auto n = std::min (*nextSize, numSamples - start);
        if (start < changeAt)
            n = std::min (n, changeAt - start);
        eq.process (buffer.getWritePointer (0, start), buffer.getWritePointer (1, start), n);
        start += n;
        if (++nextSize == blockSizes.end())
            nextSize = blockSizes.begin();
    }
    return buffer;
}

juce::AudioBuffer<float> renderFixed (const juce::AudioBuffer<float>& input, const SectionCascades& cascades)
{
    LinearPhaseEq eq;
    eq.prepare (changeRate);
    eq.setCascadesNow (cascades);
    auto buffer = input;
    eq.process (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
    return buffer;
}
} // namespace

TEST (LinearPhaseEq, ANewDesignWhilePlayingFadesInOverOnePartitionWithoutAClick)
{
    // A change between two partition boundaries is taken up at the next boundary; the partition
    // computed there comes out one partition later, fading linearly from the old filter's output
    // to the new one's. Anything else (a step, a partition of the wrong filter) shows as a
    // distance from that reference and as a jump between neighbouring samples.
    const auto partition = LinearPhaseDesign::partitionSize (changeRate);
    const auto changeAt = 20 * partition + 123;
    const auto fadeStart = 21 * partition;
    const auto input = noise (26 * partition);
    const auto old = renderFixed (input, before());
    const auto next = renderFixed (input, after());

    for (const auto inlineDesigns : { false, true })
    {
        SCOPED_TRACE (inlineDesigns ? "designed inline" : "designed on the design thread");
        const auto output = render (input, inlineDesigns, changeAt, { 512 });

        for (int c = 0; c < 2; ++c)
        {
            auto distance = 0.0f, steepest = 0.0f, steepestReference = 0.0f;
            for (int i = changeAt; i < input.getNumSamples(); ++i)
            {
                const auto g = juce::jlimit (0.0f, 1.0f, (float)(i - fadeStart + 1) / (float)partition);
                const auto reference = old.getSample (c, i) + g * (next.getSample (c, i) - old.getSample (c, i));
                distance = std::max (distance, std::abs (output.getSample (c, i) - reference));
                steepest = std::max (steepest, std::abs (output.getSample (c, i) - output.getSample (c, i - 1)));
                steepestReference =
                    std::max ({ steepestReference, std::abs (old.getSample (c, i) - old.getSample (c, i - 1)),
                                std::abs (next.getSample (c, i) - next.getSample (c, i - 1)) });
            }

            EXPECT_LT (distance, 1.0e-5f) << "channel " << c;
            EXPECT_LE (steepest, 1.01f * steepestReference) << "channel " << c;
        }
    }
}

TEST (LinearPhaseEq, OutputDoesNotDependOnBlockSizesAcrossADesignChange)
{
    const auto partition = LinearPhaseDesign::partitionSize (changeRate);
    const auto input = noise (24 * partition);
    const auto changeAt = 19 * partition + 77;
    const auto limit = juce::Decibels::decibelsToGain (-110.0f);

    for (const auto inlineDesigns : { true, false })
    {
        SCOPED_TRACE (inlineDesigns ? "designed inline" : "designed on the design thread");
        const auto reference = render (input, inlineDesigns, changeAt, { 256 });

        const std::vector<std::vector<int>> blockSizes{ { 1 }, { 7, 1000, 3 }, { 4096 }, { 2047, 4096, 1 } };
        for (const auto& sizes : blockSizes)
        {
            const auto output = render (input, inlineDesigns, changeAt, sizes);
            for (int c = 0; c < 2; ++c)
            {
                auto difference = 0.0f;
                for (int i = 0; i < input.getNumSamples(); ++i)
                    difference = std::max (difference, std::abs (output.getSample (c, i) - reference.getSample (c, i)));
                EXPECT_LE (difference, limit) << "blocks of " << *sizes.begin() << "..., channel " << c;
            }
        }
    }
}

TEST (LinearPhaseEq, ProcessingAndChangesOnTheAudioThreadNeverTouchTheHeap)
{
    const auto input = noise (256);
    juce::AudioBuffer<float> buffer (2, 256);
    // Made before counting: building the test's band lists uses the heap, the engine must not.
    const auto curveA = after(), curveB = before();

    for (const auto inlineDesigns : { false, true })
    {
        SCOPED_TRACE (inlineDesigns ? "designed inline" : "designed on the design thread");
        LinearPhaseEq eq;
        eq.prepare (changeRate);
        eq.setDesigningInline (inlineDesigns);
        eq.setCascadesNow (before());

        auto heapOperations = (size_t)0;
        for (int block = 0; block < 400; ++block)
        {
            ScopedAllocationCounter allocations;
            if (block % 10 == 0)
                eq.setCascades ((block / 10) % 2 == 0 ? curveA : curveB);
            buffer.makeCopyOf (input, true);
            eq.process (buffer.getWritePointer (0), buffer.getWritePointer (1), 256);
            heapOperations += allocations.getNumHeapOperations();
        }

        EXPECT_EQ (heapOperations, 0u);
        EXPECT_GT (eq.getRunningResponse(), 1u) << "no new design was taken up while playing";
    }
}

TEST (LinearPhaseEq, AfterItsWarmUpAnEngineStartedLateSoundsAsOneThatRanAllAlong)
{
    // What a strip switching to Linear relies on: the engine, reset and fed from the switch on,
    // gives the whole filter's output once getWarmUpSamples() have passed, and not before. One
    // channel alone runs as channel 0 of a pair.
    const auto input = noise (24 * LinearPhaseDesign::partitionSize (changeRate));
    const auto allAlong = renderFixed (input, before());
    const auto start = 3 * LinearPhaseDesign::partitionSize (changeRate) + 501;

    LinearPhaseEq late;
    late.prepare (changeRate);
    late.setCascadesNow (before());
    auto channel0 = input;
    late.process (channel0.getWritePointer (0, start), nullptr, input.getNumSamples() - start);
    const auto warm = start + late.getWarmUpSamples();

    auto whileWarming = 0.0f, once = 0.0f;
    for (int i = start; i < input.getNumSamples(); ++i)
    {
        auto& worst = i < warm ? whileWarming : once;
        worst = std::max (worst, std::abs (channel0.getSample (0, i) - allAlong.getSample (0, i)));
    }

    EXPECT_LT (once, 1.0e-6f);
    EXPECT_GT (whileWarming, 1.0e-3f);
}
