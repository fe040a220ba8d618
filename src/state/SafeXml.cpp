/*
 * Parses outside XML text into a juce::XmlElement tree by way of expat. Both public entry points
 * reduce their input to a byte range, which parseUtf8 cuts at the first zero byte, passes through
 * withForbiddenReferencesCarried and hands to a fresh TreeBuilder. The builder's callbacks create
 * the elements, and attributeValue turns carried characters back into the ones the references
 * named. Each TreeBuilder feeds its parser the whole text in one final call, and any refusal or
 * parse error gives null rather than a partial tree.
 */
#include "state/SafeXml.h"

#include <expat.h>

#include <cstring>
#include <limits>
#include <vector>

namespace SafeXml
{
namespace
{
    // The framework writes every character as a numeric reference when it is not printable ASCII,
    // including ones XML 1.0 has no room for (controls other than tab, line feed and carriage
    // return; U+FFFE and U+FFFF), and a conforming parser refuses those. A preset name or path
    // holding one must still restore, so such references travel through the parser as private-use
    // characters of plane 16 and are turned back in the attribute values afterwards.
    constexpr juce::juce_wchar carrierBase = 0x10ff00;

    // Zero is not counted, so a reference naming it is copied through unchanged for the parser to
    // judge.
    bool isForbiddenInXml (juce::uint64 c)
    {
        return (c >= 1 && c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xfffe || c == 0xffff;
    }

    juce::juce_wchar fromCarrier (juce::juce_wchar c)
    {
        // U+FFFE and U+FFFF were carried by their low byte as carrierBase + 0xfe and + 0xff, so
        // they get 0xff00 back: U+10FFFE gives U+FFFE.
        if (c >= carrierBase + 0xfe)
            return c - carrierBase + 0xff00;

        // Carried controls occupy carrierBase to carrierBase + 0x1f and map back to U+0001 to
        // U+001F; every other character passes unchanged.
        return c >= carrierBase && c < carrierBase + 0x20 ? c - carrierBase : c;
    }

    std::string withForbiddenReferencesCarried (const char* text, size_t length)
    {
        std::string result;
        // The output is never longer than the input: the shortest carried reference, "&#1;", is
        // four bytes, and its carrier is four UTF-8 bytes too.
        result.reserve (length);

        for (size_t i = 0; i < length;)
        {
            // The i + 2 < length test makes text[i + 2] readable for the 'x' check.
            if (text[i] == '&' && i + 2 < length && text[i + 1] == '#')
            {
                const bool hex = text[i + 2] == 'x';
                size_t end = i + (hex ? 3 : 2);
                juce::uint64 code = 0;

                // At most 12 characters are read from the '&' on, so a hex number has at most nine
                // digits and a decimal one ten, both well inside 64 bits. Decimal references
                // accept only 0 to 9.
                while (end < length && end - i < 12 &&
                       juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)text[end]) >= 0 &&
                       (hex || juce::CharacterFunctions::isDigit (text[end])))
                    code = code * (hex ? 16u : 10u) +
                           (juce::uint64)juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)text[end++]);

                // Only a reference closed by ';' and naming a forbidden character is rewritten;
                // "&#x;" (code 0) or an allowed code point is copied byte by byte below.
                if (end < length && text[end] == ';' && isForbiddenInXml (code))
                {
                    char encoded[8] = {};
                    // code & 0xff keeps the low byte: "&#x1F;" becomes U+10FF1F and "&#xFFFE;"
                    // becomes U+10FFFE. The four-byte UTF-8 form fits the zeroed eight-byte buffer
                    // with its terminator.
                    juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) (carrierBase + (code & 0xff)));
                    result += encoded;
                    i = end + 1;
                    continue;
                }
            }

            result += text[i++];
        }

        return result;
    }

    juce::String attributeValue (const char* utf8)
    {
        const auto value = juce::String::fromUTF8 (utf8);
        bool carries = false;

        // A first pass looks for any character at or above carrierBase, so a value without one is
        // returned without being rebuilt.
        for (auto p = value.getCharPointer(); !p.isEmpty() && !carries;)
            carries = p.getAndAdvance() >= carrierBase;

        if (!carries)
            return value;

        juce::String restored;
        for (auto p = value.getCharPointer(); !p.isEmpty();)
            restored += juce::String::charToString (fromCarrier (p.getAndAdvance()));

        return restored;
    }

    // Builds the element tree from expat's callbacks. Text, comments and processing instructions are
    // left out: value trees have nothing to hold them (the factory presets carry a comment on what
    // they are for, which loading one skips).
    class TreeBuilder
    {
    public:
        TreeBuilder() : parser (XML_ParserCreate ("UTF-8"))
        {
            if (parser == nullptr)
                return;

            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
        }

        ~TreeBuilder()
        {
            if (parser != nullptr)
                XML_ParserFree (parser);
        }

        TreeBuilder (const TreeBuilder&) = delete;
        TreeBuilder& operator= (const TreeBuilder&) = delete;

        std::unique_ptr<juce::XmlElement> build (const char* utf8, size_t length)
        {
            // XML_Parse takes an int length, so longer text is refused rather than truncated.
            if (parser == nullptr || length > (size_t)std::numeric_limits<int>::max())
                return nullptr;

            // XML_TRUE marks this as the final chunk, so expat reports an unfinished document as
            // an error.
            const auto status = XML_Parse (parser, utf8, (int)length, XML_TRUE);

            // Any element still open also gives null.
            if (status != XML_STATUS_OK || refused || !openElements.empty())
                return nullptr;

            // The caller owns the tree; each TreeBuilder builds once.
            return std::move (root);
        }

    private:
        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& builder = *static_cast<TreeBuilder*> (userData);

            // With maximumNestingDepth elements already open, a further one is refused, so at most
            // that many levels are built.
            if (builder.openElements.size() >= (size_t)maximumNestingDepth)
                return builder.refuse();

            const auto tagName = juce::String::fromUTF8 (name);
            // A name expat accepts but juce::XmlElement::isValidXmlName rejects refuses the whole
            // document.
            if (!juce::XmlElement::isValidXmlName (tagName))
                return builder.refuse();

            auto element = std::make_unique<juce::XmlElement> (tagName);

            // expat passes attributes as name and value pairs, ending at a null name.
            for (auto* attribute = attributes; *attribute != nullptr; attribute += 2)
            {
                const auto attributeName = juce::String::fromUTF8 (attribute[0]);
                if (!juce::XmlElement::isValidXmlName (attributeName))
                    return builder.refuse();

                element->setAttribute (attributeName, attributeValue (attribute[1]));
            }

            auto* opened = element.get();

            // The first element becomes the owned root; each later one is handed to its open
            // parent, which owns it from then on, while openElements keeps only non-owning
            // pointers.
            if (builder.openElements.empty())
                builder.root = std::move (element);
            else
                builder.openElements.back()->addChildElement (element.release());

            builder.openElements.push_back (opened);
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& builder = *static_cast<TreeBuilder*> (userData);

            if (!builder.openElements.empty())
                builder.openElements.pop_back();
        }

        // A document type definition could declare entities that expand without end.
        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            static_cast<TreeBuilder*> (userData)->refuse();
        }

        void refuse()
        {
            refused = true;
            // XML_FALSE makes the stop final, so XML_Parse returns an error status.
            XML_StopParser (parser, XML_FALSE);
        }

        XML_Parser parser;
        std::unique_ptr<juce::XmlElement> root;
        std::vector<juce::XmlElement*> openElements;
        bool refused = false;
    };

    // The text ends at its terminating zero, or where the data ends.
    std::unique_ptr<juce::XmlElement> parseUtf8 (const char* bytes, size_t size)
    {
        if (bytes == nullptr)
            return nullptr;

        // Only the text before the first zero byte is parsed, such as everything before a chunk's
        // terminating zero.
        if (const auto* terminator = static_cast<const char*> (std::memchr (bytes, 0, size)))
            size = (size_t)(terminator - bytes);

        // Empty text, including data that starts with a zero byte, gives null.
        if (size == 0)
            return nullptr;

        const auto carried = withForbiddenReferencesCarried (bytes, size);
        return TreeBuilder().build (carried.data(), carried.size());
    }
} // namespace

std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file)
{
    // The size is checked before anything is read, so a file over maximumFileSize is never loaded.
    if (file == juce::File() || !file.existsAsFile() || file.getSize() > maximumFileSize)
        return nullptr;

    juce::MemoryBlock content;
    if (!file.loadFileAsData (content))
        return nullptr;

    return parseUtf8 (static_cast<const char*> (content.getData()), content.getSize());
}

std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;

    // The eight header bytes must be followed by at least one byte of text.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    // A count of 0x80000000 or more turns negative as an int and is refused below, as is zero.
    const auto declaredLength = (int)juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return nullptr;

    // Reads the smaller of the declared count and what follows the header: 20 bytes with a count
    // of 100 parse 12.
    return parseUtf8 (bytes + 8, (size_t)juce::jmin (sizeInBytes - 8, declaredLength));
}
} // namespace SafeXml
