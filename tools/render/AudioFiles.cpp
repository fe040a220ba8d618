/*
 * Opens audio files for reading, checks compressed streams for damage or truncation, and writes
 * float buffers to a chosen format and bit depth. openInput wraps the file stream in
 * ReadPositionWatch to learn the byte offset of the first frame, so it can tell how many WAV or
 * AIFF frames the file really holds, not just what the header promises. Files no registered format
 * reads fall back to libsndfile, for 64-bit floating-point WAV and AIFF only. checkStream decodes
 * a whole FLAC file, or walks every Ogg page, to report where damage first shows or that the end
 * is missing. createWriter picks the depth and the highest quality option and wraps the result in
 * Writer, which quantises itself and tracks peak, clipped and written sample counts.
 */
#include "AudioFiles.h"

#include <FLAC/stream_decoder.h>
#include <ogg/ogg.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <map>

namespace AudioFiles
{
// The formats the framework registers here decide both which files openInput reads and which
// extensions createWriter accepts.
void registerFormats (juce::AudioFormatManager& formats) { formats.registerBasicFormats(); }

// Gives each extension of every registered format once, without its dot and in registration order,
// joined with commas, for error messages.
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

        // The position is taken before the read, so it is the byte offset where this read began.
        // openInput resets it to -1 first, so a value of 0 or more shows the reader really read
        // through this stream.
        int read (void* destination, int numBytes) override
        {
            lastReadStart = source->getPosition();
            return source->read (destination, numBytes);
        }

        // Public so openInput can reset and inspect it. -1 means no read since the last reset.
        juce::int64 lastReadStart = -1;

    private:
        std::unique_ptr<juce::InputStream> source;
    };

    // Compared with the names the framework's readers report. Only in these two formats does
    // openInput treat the audio as frames laid end to end, so the file size gives the frame count.
    bool storesPlainFrames (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "WAV file" || reader.getFormatName() == "AIFF file";
    }

    // 64-bit floating-point WAV and AIFF through libsndfile, as floats: the framework's readers
    // stop at 32 bits, and the plug-in works in floats anyway.
    class DoubleReader : public juce::AudioFormatReader
    {
    public:
        // No input stream is passed to the base class, because libsndfile reads the file by
        // itself. openDouble replaces lengthInSamples afterwards with the promised length when
        // that is larger.
        DoubleReader (SNDFILE* fileToUse, const SF_INFO& info) :
            juce::AudioFormatReader (nullptr, "64-bit floating-point file"), file (fileToUse)
        {
            sampleRate = info.samplerate;
            numChannels = (unsigned int)info.channels;
            bitsPerSample = 64;
            usesFloatingPointData = true;
            lengthInSamples = info.frames;
        }

        // The reader owns the libsndfile handle from construction on and closes it here.
        ~DoubleReader() override { sf_close (file); }

        bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            // The helper zeroes the part of the request beyond lengthInSamples and shrinks
            // numSamples to match. Because lengthInSamples may be the promised length, a read can
            // still reach past the frames the file holds.
            clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                               numSamples, lengthInSamples);
            if (numSamples <= 0)
                return true;

            // position follows libsndfile's read pointer, so consecutive block reads skip the
            // seek.
            if (startSampleInFile != position && sf_seek (file, startSampleInFile, SEEK_SET) < 0)
                return false;

            // The interleaved buffer only grows to the largest block asked for and is reused.
            interleaved.resize ((size_t)numSamples * numChannels);
            const auto got = (int)sf_readf_float (file, interleaved.data(), numSamples);
            // A negative return counts as zero frames. For example, a start of 1000 with 512
            // frames got leaves position at 1512.
            position = startSampleInFile + juce::jmax (0, got);

            // usesFloatingPointData makes the destination pointers float buffers. Channels past
            // the file's count, and null destinations, are left alone.
            for (int channel = 0; channel < juce::jmin (numDestChannels, (int)numChannels); ++channel)
                if (auto* destination = reinterpret_cast<float*> (destSamples[channel]))
                    for (int i = 0; i < got; ++i)
                        destination[startOffsetInDestBuffer + i] =
                            interleaved[(size_t)i * numChannels + (size_t)channel];

            // A short read reports failure, for example 300 frames got when 512 were asked.
            return got == numSamples;
        }

    private:
        SNDFILE* file;
        juce::int64 position = 0;
        std::vector<float> interleaved;
    };

    // libsndfile gives the frames the file holds; the framework's header parser, which maps the
    // file rather than reading it, gives what the header promises.
    juce::int64 promisedLength (const juce::File& file, int majorFormat)
    {
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        // WAVEX files go through the WAV parser as well.
        auto& format = majorFormat == SF_FORMAT_AIFF ? static_cast<juce::AudioFormat&> (aiff) : wav;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> header (format.createMemoryMappedReader (file));
        // -1 when the header cannot be mapped. The jmax in openDouble then keeps the frame count.
        return header != nullptr ? header->lengthInSamples : -1;
    }

    // Returns an Input without a reader when libsndfile cannot open the file, or when it is not
    // 64-bit floating-point WAV, WAVEX or AIFF. The caller then sees it as unreadable.
    Input openDouble (const juce::File& file)
    {
        Input input;
        SF_INFO info{};
        auto* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
        if (handle == nullptr)
            return input;

        const auto major = info.format & SF_FORMAT_TYPEMASK;
        if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_DOUBLE ||
            (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_AIFF))
        {
            sf_close (handle);
            return input;
        }

        input.reader = std::make_unique<DoubleReader> (handle, info);
        input.samplesPresent = info.frames;
        // samplesPresent keeps the frames the file holds, while the length becomes the larger of
        // those and the promised frames. For example, a header promising 48000 frames with 30000
        // present gives length 48000 and present 30000, which marks the file as cut short.
        input.reader->lengthInSamples = juce::jmax ((juce::int64)info.frames, promisedLength (file, major));
        return input;
    }
} // namespace

// Returns an Input without a reader if the file cannot be opened or read. The registered formats
// are tried first, then the 64-bit floating-point fallback.
Input openInput (juce::AudioFormatManager& formats, const juce::File& file)
{
    Input input;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return input;

    // positions is used only when a reader was made, since the reader then owns the watch.
    auto watch = std::make_unique<ReadPositionWatch> (std::move (stream));
    auto* positions = watch.get();
    input.reader.reset (formats.createReaderFor (std::move (watch)));
    if (input.reader == nullptr)
        return openDouble (file);

    auto& reader = *input.reader;
    // By default samplesPresent is the header's length. Only WAV and AIFF get the byte-count check
    // below.
    input.samplesPresent = reader.lengthInSamples;

    // Their frames lie one after the other from the start of the data: reading the first one shows
    // where that is, and the file's length how many frames follow.
    const auto bytesPerFrame = (juce::int64)reader.numChannels * (juce::int64)reader.bitsPerSample / 8;
    if (storesPlainFrames (reader) && reader.lengthInSamples > 0 && bytesPerFrame > 0)
    {
        juce::AudioBuffer<float> first ((int)reader.numChannels, 1);
        // Cleared so that reads made while the header was parsed do not count as the data offset.
        positions->lastReadStart = -1;
        // Reading frame 0 makes the reader seek to the start of the data. Example: data at byte 44
        // in a 6044-byte 16-bit stereo file gives (6044 − 44) / 4 = 1500 frames, which is kept
        // within 0 and the header's length.
        if (reader.read (&first, 0, 1, 0, true, true) && positions->lastReadStart >= 0)
            input.samplesPresent =
                juce::jlimit ((juce::int64)0, reader.lengthInSamples,
                              (positions->getTotalLength() - positions->lastReadStart) / bytesPerFrame);
    }

    return input;
}

// For example, sample 24000 at 48000 Hz gives "sample 24000 (0.500 s)".
juce::String describePosition (juce::int64 sample, double sampleRate)
{
    return "sample " + juce::String (sample) + " (" + juce::String ((double)sample / sampleRate, 3) + " s)";
}

juce::String describeCutShort (juce::int64 samplesPresent, juce::int64 samplesPromised)
{
    return "is cut short: it holds " + juce::String (samplesPresent) + " of the " + juce::String (samplesPromised) +
           " samples its header promises";
}

namespace
{
    // Decodes the whole file and reports the first problem in this order: cut short, a decoding
    // error, more samples than the header gives, then an MD5 mismatch.
    juce::Result checkFlac (const juce::File& file, double sampleRate)
    {
        struct Decoding
        {
            // total comes from STREAMINFO and stays 0 when the header gives no total. firstErrorAt
            // stays -1 until an error before the end.
            juce::int64 total = 0, decoded = 0, firstErrorAt = -1;
            FLAC__StreamDecoderErrorStatus firstError{};

            static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const[], void* self)
            {
                // blocksize counts samples per channel, the same unit as STREAMINFO's total, so
                // the two compare directly.
                static_cast<Decoding*> (self)->decoded += frame->header.blocksize;
                return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
            }

            static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* self)
            {
                if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
                    static_cast<Decoding*> (self)->total = (juce::int64)block->data.stream_info.total_samples;
            }

            static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self)
            {
                // What follows the last sample (a tag appended by another program) is not audio.
                auto& decoding = *static_cast<Decoding*> (self);
                // An error counts only when it is the first and comes before the header's total is
                // reached.
                const auto pastTheEnd = decoding.total > 0 && decoding.decoded >= decoding.total;
                if (decoding.firstErrorAt < 0 && !pastTheEnd)
                {
                    decoding.firstErrorAt = decoding.decoded;
                    decoding.firstError = status;
                }
            }
        } decoding;

        std::unique_ptr<FLAC__StreamDecoder, void (*) (FLAC__StreamDecoder*)> decoder (FLAC__stream_decoder_new(),
                                                                                       FLAC__stream_decoder_delete);
        if (decoder == nullptr)
            return juce::Result::fail ("out of memory");

        // libFLAC checks the signature only when the encoder stored one.
        FLAC__stream_decoder_set_md5_checking (decoder.get(), true);
        // Any failure to set up decoding, including a file that cannot be opened, gives this one
        // message.
        if (FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), Decoding::write,
                                            Decoding::metadata, Decoding::error,
                                            &decoding) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return juce::Result::fail ("cannot be decoded");

        // The return value is not needed: errors arrive through the callback and truncation
        // through the counts.
        FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
        // finish reports false when the decoded audio's MD5 differs from the stored signature.
        const auto signatureMatches = FLAC__stream_decoder_finish (decoder.get()) != 0;

        // A header without a total (a stream written where it could not seek back) cannot show a
        // stream cut short.
        if (decoding.total > 0 && decoding.decoded < decoding.total)
            return juce::Result::fail (describeCutShort (decoding.decoded, decoding.total));

        if (decoding.firstErrorAt >= 0)
        {
            const auto* what = decoding.firstError == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH
                                   ? "a frame fails its checksum"
                               : decoding.firstError == FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER
                                   ? "a frame header is damaged"
                                   : "data that is not a FLAC frame";
            return juce::Result::fail ("is damaged: " + juce::String (what) + ", the first at " +
                                       describePosition (decoding.firstErrorAt, sampleRate) +
                                       "; its samples would come out as silence or out of place");
        }

        // Checked after truncation and frame errors, so it only fires for an otherwise clean
        // stream with extra samples.
        if (decoding.decoded > decoding.total && decoding.total > 0)
            return juce::Result::fail ("is damaged: it holds " + juce::String (decoding.decoded) +
                                       " samples, more than the " + juce::String (decoding.total) +
                                       " its header gives");

        if (!signatureMatches)
            return juce::Result::fail ("is damaged: its decoded audio does not match the MD5 signature in its header");

        return juce::Result::ok();
    }

    // Reads the file in 64 KiB chunks through ogg_sync and tracks each logical stream by serial
    // number. It notes the first skipped bytes or gap in page numbers, and whether every stream
    // reached its end-of-stream page. Positions are granule positions, summed across chained
    // streams.
    juce::Result checkOgg (const juce::File& file, double sampleRate)
    {
        juce::FileInputStream in (file);
        if (in.failedToOpen())
            return juce::Result::fail ("cannot be read");

        struct Stream
        {
            // -1 before a stream's first page, so the first page never counts as a gap.
            long lastPage = -1;
            bool ended = false;
        };
        // Chained streams each get their own entry, keyed by serial number.
        std::map<int, Stream> streams;

        ogg_sync_state sync;
        ogg_sync_init (&sync);
        ogg_page page;
        juce::int64 damageAt = -1, endedSamples = 0, currentSamples = 0;

        const auto allEnded = [&]
        {
            for (const auto& entry : streams)
                if (!entry.second.ended)
                    return false;
            return true;
        };

        for (;;)
        {
            constexpr int chunk = 65536;
            // A failed read adds nothing, because of the jmax.
            auto* buffer = ogg_sync_buffer (&sync, chunk);
            const auto got = in.read (buffer, chunk);
            ogg_sync_wrote (&sync, juce::jmax (0, got));

            // pageout returns 1 for a page, 0 when it needs more bytes, and a negative value when
            // it skipped bytes to resynchronise.
            for (int result; (result = ogg_sync_pageout (&sync, &page)) != 0;)
            {
                // Bytes skipped between pages: a page that fails its checksum, or a part of one lost.
                // Bytes before the first page or after the last stream's end are not audio.
                if (result < 0)
                {
                    if (damageAt < 0 && !streams.empty() && !allEnded())
                        damageAt = endedSamples + currentSamples;
                    continue;
                }

                // operator[] creates the entry on a serial number's first page.
                auto& stream = streams[ogg_page_serialno (&page)];
                // For example, page 5 followed by page 7 marks damage at the current sample
                // position. Only the first damage is kept.
                if (stream.lastPage >= 0 && ogg_page_pageno (&page) != stream.lastPage + 1 && damageAt < 0)
                    damageAt = endedSamples + currentSamples;
                stream.lastPage = ogg_page_pageno (&page);

                // Pages on which no packet ends have granule -1 and leave the position as it was.
                if (const auto granule = ogg_page_granulepos (&page); granule >= 0)
                    currentSamples = granule;

                // Granules restart in each chained stream. If the first stream ends at 48000,
                // later positions read 48000 plus the new stream's granule.
                if (ogg_page_eos (&page) != 0)
                {
                    stream.ended = true;
                    endedSamples += currentSamples;
                    currentSamples = 0;
                }
            }

            // The loop ends only after the pages in the last bytes have been drawn out above.
            if (got <= 0)
                break;
        }

        ogg_sync_clear (&sync);

        if (damageAt >= 0)
            return juce::Result::fail ("is damaged: pages are missing or fail their checksums, the first after " +
                                       describePosition (damageAt, sampleRate) +
                                       "; their samples would come out as silence");

        if (!allEnded())
            return juce::Result::fail (
                "is cut short: it ends without its end-of-stream page, after " +
                describePosition (endedSamples + currentSamples, sampleRate) +
                "; how much is missing cannot be known, as an Ogg Vorbis header does not give the length");

        return juce::Result::ok();
    }
} // namespace

// Only FLAC and Ogg Vorbis, matched by the reader's format name, are checked. Every other format
// passes.
juce::Result checkStream (const juce::File& file, const juce::AudioFormatReader& reader)
{
    if (reader.getFormatName() == "FLAC file")
        return checkFlac (file, reader.sampleRate);
    if (reader.getFormatName() == "Ogg-Vorbis file")
        return checkOgg (file, reader.sampleRate);
    return juce::Result::ok();
}

// Paths that differ but reach one existing file, through a link or a different spelling, compare
// equal by device and inode. If either file is missing and the names differ, the answer is false.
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

// Updates the peak, ignoring non-finite samples, and the count of samples written across all
// channels, then either hands over float pointers or quantises to integers itself.
bool Writer::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Both pointer arrays have one extra entry that stays null, ending the channel list handed to
    // the framework's writer.
    const auto numChannels = integerChannels.size() - 1;

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const auto* source = buffer.getReadPointer ((int)channel, startSample);
        for (int i = 0; i < numSamples; ++i)
            if (std::isfinite (source[i]))
                peak = juce::jmax (peak, (double)std::abs (source[i]));
    }
    // For example, 512 frames in stereo add 1024.
    samplesWritten += (juce::int64)numSamples * (juce::int64)numChannels;

    if (writer->isFloatingPoint())
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
            floatChannels[channel] = buffer.getReadPointer ((int)channel, startSample);

        return writer->writeFromFloatArrays (floatChannels.data(), (int)numChannels, numSamples);
    }

    // The integer block only grows. Each channel's run starts at a multiple of capacity, so a
    // smaller block reuses the earlier space.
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
            // Full scale itself, +1.0, is one step above the largest integer: it is rounded down,
            // not counted.
            clippedSamples += std::abs (sample) > 1.0 ? 1 : 0;
            const auto quantised =
                std::isnan (sample) ? 0.0 : juce::jlimit (lowest, highest, std::round (sample * steps));
            destination[i] = (int)quantised * shiftFactor;
        }
    }

    // The cast only adds the constness that write's parameter type asks for.
    return writer->write (const_cast<const int**> (integerChannels.data()), numSamples);
}

//==============================================================================
std::unique_ptr<Writer> createWriter (juce::AudioFormatManager& formats, std::unique_ptr<juce::OutputStream> stream,
                                      const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                                      int preferredBits, juce::String& error)
{
    // The format is chosen by the output's extension alone.
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
    {
        error = "cannot write \"" + file.getFileExtension() + "\" files; the output's name must end in one of " +
                describeWritableExtensions (formats);
        return nullptr;
    }

    const auto depths = format->getPossibleBitDepths();
    auto bits = bitsPerSample;

    // A depth of 0 means choose: the highest the format offers, unless preferredBits is among its
    // depths. With depths 16, 24 and 32, a preference of 24 gives 24 and a preference of 20 gives
    // 32. With no depths at all, 16 is used.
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
    // The last quality option is taken as the highest. With no options the index is 0.
    const auto quality = juce::jmax (0, qualityOptions.size() - 1);

    // The stream stays owned by the unique_ptr until the writer exists, so on failure it is
    // deleted when the function returns.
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
