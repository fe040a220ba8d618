#pragma once

#include <juce_core/juce_core.h>

// Reading XML that comes from outside: host chunks, preset files, the settings file. The
// framework's own parser trusts its input (some malformed documents make it loop forever or read
// past the end of the text), so outside text goes through expat instead, and the element tree is
// built from its callbacks. Documents that are not well-formed UTF-8 XML, that carry a document
// type definition, that nest deeper than anything we write, or files far larger than anything we
// write are refused. Text between tags is left out: none of our documents carries any.
namespace SafeXml
{
inline constexpr int maximumNestingDepth = 64;
inline constexpr juce::int64 maximumFileSize = 16 * 1024 * 1024;

// Null for an empty path, a missing file, a folder, an oversized file or a document that is refused.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The framework's binary envelope of host state chunks: a little-endian magic number 0x21324356,
// a little-endian byte count, the UTF-8 text and a terminating zero. A byte count beyond the data
// reads only what is there.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);
} // namespace SafeXml
