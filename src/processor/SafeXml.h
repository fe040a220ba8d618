#pragma once

#include <juce_core/juce_core.h>

// Reading XML that comes from outside: host chunks, preset files, the settings file. The
// framework's parser recurses once per nesting level, so a hostile document nested deeply enough
// would overflow the stack; such documents, files far larger than anything we write, and the two
// constructs it cannot survive (a document type definition, a processing instruction inside the
// root element) are refused before they are parsed.
namespace SafeXml
{
inline constexpr int maximumNestingDepth = 64;
inline constexpr juce::int64 maximumFileSize = 16 * 1024 * 1024;

std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

// Null for an empty path, a missing file, a folder, an oversized file or text that does not parse.
std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file);

// The framework's binary envelope of host state chunks: a little-endian magic number 0x21324356,
// a little-endian byte count, the UTF-8 text and a terminating zero. A byte count beyond the data
// reads only what is there.
std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes);
} // namespace SafeXml
