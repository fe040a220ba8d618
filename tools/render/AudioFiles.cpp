#include "AudioFiles.h"

#include <sys/stat.h>

#include <cmath>

namespace AudioFiles
{
void registerFormats (juce::AudioFormatManager& formats) { formats.registerBasicFormats(); }

juce::String describeWritableExtensions (juce::AudioFormatManager& formats)
{
    juce::StringArray extensions;
    for (auto* format : formats)
        for (const auto& extension : format->getFileExtensions())
            extensions.addIfNotAlreadyThere (extension.trimCharactersAtStart ("."));
    return extensions.joinIntoString (", ");
}

namespace
{
    // Passes a stream through and remembers where its last read began.
    class ReadPositionWatch : public juce::InputStream
    {
    public:
        explicit ReadPositionWatch (std::unique_ptr<juce::InputStream> sourceToUse) : source (std::move (sourceToUse))
        {
        }

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

        int read (void* destination, int numBytes) override
        {
            lastReadStart = source->getPosition();
            return source->read (destination, numBytes);
        }

        juce::int64 lastReadStart = -1;

    private:
        std::unique_ptr<juce::InputStream> source;
    };

    bool storesPlainFrames (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    }
} // namespace

Input openInput (juce::AudioFormatManager& formats, const juce::File& file)
{
    Input input;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return input;

    auto watch = std::make_unique<ReadPositionWatch> (std::move (stream));
    auto* positions = watch.get();
    input.reader.reset (formats.createReaderFor (std::move (watch)));
    if (input.reader == nullptr)
        return input;

    auto& reader = *input.reader;
    input.samplesPresent = reader.lengthInSamples;

    // Their frames lie one after the other from the start of the data: reading the first one shows
    // where that is, and the file's length how many frames follow.
    const auto bytesPerFrame = (juce::int64)reader.numChannels * (juce::int64)reader.bitsPerSample / 8;
    if (storesPlainFrames (reader) && reader.lengthInSamples > 0 && bytesPerFrame > 0)
    {
        juce::AudioBuffer<float> first ((int)reader.numChannels, 1);
        positions->lastReadStart = -1;
        if (reader.read (&first, 0, 1, 0, true, true) && positions->lastReadStart >= 0)
            input.samplesPresent =
                juce::jlimit ((juce::int64)0, reader.lengthInSamples,
                              (positions->getTotalLength() - positions->lastReadStart) / bytesPerFrame);
    }

    return input;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    // One name is one file, whether or not it exists yet.
    if (a == b)
        return true;

    struct stat first
    {
    }, second{};

    return stat (a.getFullPathName().toRawUTF8(), &first) == 0 &&
           stat (b.getFullPathName().toRawUTF8(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

//==============================================================================
Writer::Writer (std::unique_ptr<juce::AudioFormatWriter> writerToUse, int numChannels) :
    writer (std::move (writerToUse)), integerChannels ((size_t)numChannels + 1, nullptr),
    floatChannels ((size_t)numChannels + 1, nullptr), bits (writer->getBitsPerSample())
{
}

bool Writer::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto numChannels = integerChannels.size() - 1;

    if (writer->isFloatingPoint())
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
            floatChannels[channel] = buffer.getReadPointer ((int)channel, startSample);

        return writer->writeFromFloatArrays (floatChannels.data(), (int)numChannels, numSamples);
    }

    if (numSamples > capacity)
    {
        integerSamples.malloc (numChannels * (size_t)numSamples);
        capacity = numSamples;
    }

    // Round to the file's resolution, then place the result in the top bits of an int, which is
    // where the framework's integer writers take their samples from.
    const auto steps = std::ldexp (1.0, bits - 1);
    const auto lowest = -steps;
    const auto highest = steps - 1.0;
    const auto shiftFactor = 1 << (32 - bits);

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        auto* destination = integerSamples.get() + channel * (size_t)capacity;
        const auto* source = buffer.getReadPointer ((int)channel, startSample);
        integerChannels[channel] = destination;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = (double)source[i];
            const auto quantised =
                std::isnan (sample) ? 0.0 : juce::jlimit (lowest, highest, std::round (sample * steps));
            destination[i] = (int)quantised * shiftFactor;
        }
    }

    return writer->write (const_cast<const int**> (integerChannels.data()), numSamples);
}

//==============================================================================
std::unique_ptr<Writer> createWriter (juce::AudioFormatManager& formats, std::unique_ptr<juce::OutputStream> stream,
                                      const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                                      int preferredBits, juce::String& error)
{
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
    {
        error = "cannot write \"" + file.getFileExtension() + "\" files; the output's name must end in one of " +
                describeWritableExtensions (formats);
        return nullptr;
    }

    const auto depths = format->getPossibleBitDepths();
    auto bits = bitsPerSample;

    if (bits == 0)
    {
        bits = depths.isEmpty() ? 16 : depths.getFirst();
        for (auto depth : depths)
            bits = juce::jmax (bits, depth);
        if (depths.contains (preferredBits))
            bits = preferredBits;
    }
    else if (!depths.contains (bits))
    {
        juce::StringArray possible;
        for (auto depth : depths)
            possible.add (juce::String (depth));
        error = "\"" + file.getFileExtension() + "\" files cannot have " + juce::String (bits) +
                " bits per sample (only " + possible.joinIntoString (", ") + ")";
        return nullptr;
    }

    // The highest quality a lossy or compressing format offers.
    const auto qualityOptions = format->getQualityOptions();
    const auto quality = juce::jmax (0, qualityOptions.size() - 1);

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, (unsigned int)numChannels, bits, juce::StringPairArray(), quality));

    if (writer == nullptr)
    {
        error = "\"" + file.getFileExtension() + "\" files cannot store " + juce::String (numChannels) +
                " channels at " + juce::String (sampleRate, 0) + " Hz with " + juce::String (bits) + " bits";
        return nullptr;
    }

    juce::ignoreUnused (stream.release()); // the writer owns it now
    return std::make_unique<Writer> (std::move (writer), numChannels);
}
} // namespace AudioFiles
