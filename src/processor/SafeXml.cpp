#include "processor/SafeXml.h"

namespace SafeXml
{
namespace
{
    // Counts element nesting the cheap way. Markup inside comments or CDATA can only make the
    // count larger, so a legitimate document is never refused for depth.
    bool nestsTooDeeply (const juce::String& text)
    {
        int depth = 0;
        auto p = text.getCharPointer();

        for (auto c = p.getAndAdvance(); c != 0; c = p.getAndAdvance())
        {
            if (c == '<')
            {
                const auto next = *p;
                if (next == '/')
                    --depth;
                else if (next != '?' && next != '!')
                    ++depth;

                if (depth > maximumNestingDepth)
                    return true;
            }
            else if (c == '/' && *p == '>')
            {
                --depth;
            }
        }

        return false;
    }

    // Two constructs none of our documents use, refused because the framework's parser cannot
    // survive them: a processing instruction inside the root element followed by text makes it
    // loop forever, and a document type definition lets entities expand into themselves.
    bool usesUnsupportedMarkup (const juce::String& text)
    {
        if (text.containsIgnoreCase ("<!DOCTYPE"))
            return true;

        for (int i = text.indexOfChar ('<'); i >= 0; i = text.indexOfChar (i + 1, '<'))
        {
            const auto next = text[i + 1];
            if (next != '?' && next != '!')
                return text.indexOf (i, "<?") >= 0;
        }

        return false;
    }

    // Bytes that are not UTF-8 cannot be one of our documents; refusing them here also keeps the
    // framework's string conversion from asserting on them.
    juce::String textFromUtf8 (const char* bytes, int size)
    {
        if (size <= 0 || !juce::CharPointer_UTF8::isValidString (bytes, size))
            return {};

        return juce::String::fromUTF8 (bytes, size);
    }
    // None of our documents carries text between its tags, and value trees have nothing to hold
    // it. An attribute given twice would be read as its first value by a value tree but written
    // back as its last, so a restored state would not save as it was restored: the first is kept.
    void normalise (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        juce::StringArray names, values;
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            if (!names.contains (element.getAttributeName (i)))
            {
                names.add (element.getAttributeName (i));
                values.add (element.getAttributeValue (i));
            }
        }

        if (names.size() != element.getNumAttributes())
        {
            element.removeAllAttributes();
            for (int i = 0; i < names.size(); ++i)
                element.setAttribute (names[i], values[i]);
        }

        for (auto* child : element.getChildIterator())
            normalise (*child);
    }
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    if (text.isEmpty() || nestsTooDeeply (text) || usesUnsupportedMarkup (text))
        return nullptr;

    auto xml = juce::parseXML (text);
    if (xml != nullptr)
        normalise (*xml);
    return xml;
}

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile() || file.getSize() > maximumFileSize)
        return nullptr;

    juce::MemoryBlock content;
    if (!file.loadFileAsData (content))
        return nullptr;

    return parse (textFromUtf8 (static_cast<const char*> (content.getData()), (int)content.getSize()));
}

std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto declaredLength = (int)juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return nullptr;

    return parse (textFromUtf8 (bytes + 8, juce::jmin (sizeInBytes - 8, declaredLength)));
}
} // namespace SafeXml
