/*
 * Synthesizes the demo signal into a two-channel buffer sized from DemoSignal's sampleRate and
 * lengthSeconds: each drum hit and chord voice is generated sample by sample and added into the
 * buffer with equal-power panning, and the finished mix is scaled to peak at -3 dBFS. All noise
 * comes from one Random with a constant seed, drawn in the fixed order in which make calls the
 * hits, so reordering those calls changes the noise each hit gets. Mixer places mono voices with a
 * pan position; the chord voices, which differ between channels, write into the buffer directly.
 */
#include "DemoSignal.h"

#include <cmath>

namespace DemoSignal
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double beatSeconds = 0.5;
    constexpr double barSeconds = 4 * beatSeconds;

    // Equal-power gains for a position from -1 (left) to 1 (right).
    std::pair<double, double> panGains (double position)
    {
        // Position -1 gives angle 0 and gains (1, 0), 0 gives pi/4 and (0.707, 0.707), 1 gives (0,
        // 1); the squared gains always sum to 1.
        const auto angle = (position + 1.0) * juce::MathConstants<double>::pi * 0.25;
        return { std::cos (angle), std::sin (angle) };
    }

    class Mixer
    {
    public:
        explicit Mixer (juce::AudioBuffer<float>& destination) : buffer (destination) {}

        // voice (t, index) gives the mono sample t seconds into the hit.
        template <typename Voice>
        void add (double startSeconds, double lengthSeconds, double position, Voice&& voice)
        {
            const auto [left, right] = panGains (position);
            // Start is rounded to the nearest sample. The count is cut at the buffer's end: the
            // kick at 7.75 s lasts 28800 samples, but from sample 372000 only 12000 remain. A
            // start past the end gives a negative count and adds nothing.
            const auto first = (int)std::lround (startSeconds * sampleRate);
            const auto count =
                juce::jmin ((int)std::lround (lengthSeconds * sampleRate), buffer.getNumSamples() - first);

            for (int i = 0; i < count; ++i)
            {
                // voice is called once per sample in order, which the hits' captured state (phase,
                // previous noise) depends on.
                const auto sample = voice ((double)i / sampleRate);
                buffer.addSample (0, first + i, (float)(left * sample));
                buffer.addSample (1, first + i, (float)(right * sample));
            }
        }

    private:
        juce::AudioBuffer<float>& buffer;
    };

    void addKick (Mixer& mixer, juce::Random& random, double start)
    {
        // The phase is accumulated rather than computed from t because the frequency falls over
        // time, from 158 Hz at the start toward 48 Hz; summing keeps the waveform continuous.
        double phase = 0.0;
        mixer.add (start, 0.6, 0.0,
                   [&] (double t)
                   {
                       // A falling pitch gives the thump, a two-millisecond noise click the attack.
                       phase += twoPi * (48.0 + 110.0 * std::exp (-t / 0.035)) / sampleRate;
                       const auto click = (random.nextDouble() * 2.0 - 1.0) * std::exp (-t / 0.002) * 0.3;
                       return 0.9 * std::sin (phase) * std::exp (-t / 0.28) + click;
                   });
    }

    void addSnare (Mixer& mixer, juce::Random& random, double start)
    {
        double previousNoise = 0.0;
        mixer.add (start, 0.4, 0.1,
                   [&] (double t)
                   {
                       const auto noise = random.nextDouble() * 2.0 - 1.0;
                       // Subtracting part of the previous noise sample weakens the low
                       // frequencies, brightening the snare's rattle.
                       const auto brightNoise = noise - 0.6 * previousNoise;
                       previousNoise = noise;
                       return 0.5 * std::sin (twoPi * 190.0 * t) * std::exp (-t / 0.07) +
                              0.45 * brightNoise * std::exp (-t / 0.13);
                   });
    }

    void addHat (Mixer& mixer, juce::Random& random, double start, double level)
    {
        double previousNoise = 0.0;
        mixer.add (start, 0.12, -0.5,
                   [&] (double t)
                   {
                       // The difference of white noise leaves mostly the top octaves.
                       const auto noise = random.nextDouble() * 2.0 - 1.0;
                       const auto hiss = 0.5 * (noise - previousNoise);
                       previousNoise = noise;
                       return level * hiss * std::exp (-t / 0.025);
                   });
    }

    // A saw-like tone of six harmonics, slightly detuned between the channels for some width.
    void addChordVoice (juce::AudioBuffer<float>& buffer, double start, double length, double frequency,
                        double position)
    {
        const auto [left, right] = panGains (position);
        const auto first = (int)std::lround (start * sampleRate);
        // The count runs 0.3 s past the note's length for the release tail, by whose end the gain
        // has fallen to exp(-3.75), about 0.024.
        const auto count = juce::jmin ((int)std::lround ((length + 0.3) * sampleRate), buffer.getNumSamples() - first);

        for (int i = 0; i < count; ++i)
        {
            const auto t = (double)i / sampleRate;
            // A linear fade-in over the first 80 ms avoids a click at the note's start.
            const auto attack = juce::jmin (1.0, t / 0.08);
            const auto release = t > length ? std::exp (-(t - length) / 0.08) : 1.0;
            const auto envelope = 0.05 * attack * release;

            double l = 0.0, r = 0.0;
            for (int harmonic = 1; harmonic <= 6; ++harmonic)
            {
                l += std::sin (twoPi * frequency * harmonic * t) / harmonic;
                // The right channel's fundamental is 0.15 Hz higher, and each harmonic scales that
                // offset with it.
                r += std::sin (twoPi * (frequency + 0.15) * harmonic * t) / harmonic;
            }

            buffer.addSample (0, first + i, (float)(envelope * left * l));
            buffer.addSample (1, first + i, (float)(envelope * right * r));
        }
    }
} // namespace

juce::AudioBuffer<float> make()
{
    juce::AudioBuffer<float> buffer (2, (int)(lengthSeconds * sampleRate));
    buffer.clear();

    juce::Random random (20240607);
    Mixer mixer (buffer);
    // 8 s of 2 s bars gives 4 bars.
    const int numBars = (int)(lengthSeconds / barSeconds);

    for (int bar = 0; bar < numBars; ++bar)
    {
        const auto barStart = bar * barSeconds;

        // Kicks on beats 1, 3 and the off-beat before beat 4, counting the bar's four beats from
        // 0.
        for (auto beat : { 0.0, 2.0, 3.5 })
            addKick (mixer, random, barStart + beat * beatSeconds);

        for (auto beat : { 1.0, 3.0 })
            addSnare (mixer, random, barStart + beat * beatSeconds);

        for (int eighth = 0; eighth < 8; ++eighth)
            addHat (mixer, random, barStart + eighth * beatSeconds * 0.5, eighth % 2 == 0 ? 0.35 : 0.2);
    }

    // Two bars of A minor 7, two of F major 7; the root in the centre, the other voices spread out.
    const double chords[2][4] = { { 110.0, 164.81, 196.0, 261.63 }, { 87.31, 130.81, 164.81, 220.0 } };
    const double positions[4] = { 0.0, -0.6, 0.6, -0.25 };

    for (int chord = 0; chord < 2; ++chord)
        for (int voice = 0; voice < 4; ++voice)
            addChordVoice (buffer, chord * 2 * barSeconds, 2 * barSeconds - 0.05, chords[chord][voice],
                           positions[voice]);

    // getMagnitude gives the largest absolute sample over both channels; the zero check keeps a
    // silent buffer from being divided by zero.
    const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());
    if (peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-3.0f) / peak);

    return buffer;
}
} // namespace DemoSignal
