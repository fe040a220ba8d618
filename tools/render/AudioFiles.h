#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// Reading and writing the renderer's audio files: WAV, AIFF, FLAC and Ogg Vorbis, as the
// framework reads and writes them, and 64-bit floating-point WAV and AIFF, which it does not read,
// through libsndfile.
namespace AudioFiles
{
void registerFormats (juce::AudioFormatManager& formats);

// "wav, aiff, flac, ogg": for messages.
juce::String describeWritableExtensions (juce::AudioFormatManager& formats);

// An audio file opened for reading. samplesPresent is how many of the reader's samples per channel
// the file really holds: a WAV or AIFF file whose header promises more data than it carries
// (a copy cut short) is read on with silence by the framework, without a word; for other formats
// it is the reader's length.
struct Input
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 samplesPresent = 0;
};

// Null reader when no format reads the file.
Input openInput (juce::AudioFormatManager& formats, const juce::File& file);

// The framework's FLAC and Ogg Vorbis readers give silence, without a word, for a stream that ends
// early or holds frames that do not decode. This reads the whole file beforehand, with the
// codecs' own libraries, and says what is wrong (without the file's name):
// - FLAC: fewer samples than the total in its STREAMINFO header, a frame that fails to decode, or
//   decoded audio that differs from the MD5 signature in the header;
// - Ogg Vorbis: pages missing or failing their checksums, or no end-of-stream page. Its headers
//   hold no total, so how much of a stream cut short is missing cannot be known.
// Other formats pass; openInput compares their length with their header's.
juce::Result checkStream (const juce::File& file, const juce::AudioFormatReader& reader);

// "sample 4800 (0.100 s)"
juce::String describePosition (juce::int64 sample, double sampleRate);

// "is cut short: it holds 1000 of the 12000 samples its header promises", to follow a file's name.
juce::String describeCutShort (juce::int64 samplesPresent, juce::int64 samplesPromised);

// True when both names lead to one file: the same name (the file need not exist), or two names
// of one file on disk, also through symbolic or hard links.
bool isSameFile (const juce::File& a, const juce::File& b);

// A writer that takes float blocks. Integer formats get samples rounded to their resolution and
// clipped to it: the framework's own float path scales by 2^31 - 1 and then truncates, which moves
// loud positive samples by one step, so a file would not come back bit for bit.
class Writer
{
public:
    Writer (std::unique_ptr<juce::AudioFormatWriter> writerToUse, int numChannels);

    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Integer files, and the framework's Ogg Vorbis writer, which takes integers, end at full
    // scale: samples beyond +-1.0 are clipped to it. Floating-point files keep them.
    bool isFloatingPoint() const { return writer->isFloatingPoint(); }
    int getBitsPerSample() const { return bits; }
    juce::int64 getSamplesWritten() const { return samplesWritten; } // all channels counted
    juce::int64 getClippedSamples() const { return clippedSamples; } // all channels counted
    double getPeak() const { return peak; } // linear, of the samples handed in, before any clipping

private:
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::HeapBlock<int> integerSamples;
    std::vector<int*> integerChannels;
    std::vector<const float*> floatChannels;
    int capacity = 0;
    int bits = 32;
    juce::int64 samplesWritten = 0, clippedSamples = 0;
    double peak = 0.0;
};

// A writer into stream in the format that file's extension names. bitsPerSample 0 means
// preferredBits when the format supports it, otherwise the format's highest depth. On failure,
// null and a reason in error.
std::unique_ptr<Writer> createWriter (juce::AudioFormatManager& formats, std::unique_ptr<juce::OutputStream> stream,
                                      const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                                      int preferredBits, juce::String& error);
} // namespace AudioFiles
