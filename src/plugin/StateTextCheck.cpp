#include "StateTextCheck.h"

#include <cstring>

namespace vykplugin
{
namespace
{
/** A reader over the bytes of an ASCII text, where bytes and characters are the same for the
    parser too. */
class StateTextReader
{
public:
    explicit StateTextReader (const char* text) : p (text) {}

    bool readDocument()
    {
        skipSpace();

        if (startsWith ("<?"))
        {
            const char* end = std::strstr (p + 2, "?>");
            if (end == nullptr)
                return false;
            p = end + 2;
            skipSpace();
        }

        return readElement (1);
    }

private:
    const char* p;
    int entities = 0, elements = 0, attributesOfElement = 0;

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static bool isDigit (char c) { return c >= '0' && c <= '9'; }

    static bool isHexDigit (char c)
    {
        return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    bool startsWith (const char* prefix) const { return std::strncmp (p, prefix, std::strlen (prefix)) == 0; }

    void skipSpace()
    {
        while (isSpace (*p))
            ++p;
    }

    /** Reads a name; returns its length, 0 when there is none. */
    size_t readName()
    {
        const char* start = p;
        while (isNameChar (*p))
            ++p;
        return static_cast<size_t> (p - start);
    }

    /** One of the framework's character entities, after the ampersand. */
    bool readEntity()
    {
        if (++entities > maxStateEntities)
            return false;

        for (const char* named : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (named))
            {
                p += std::strlen (named);
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;

        const bool hex = *p == 'x';
        if (hex)
            ++p;

        int digits = 0;
        while (hex ? isHexDigit (*p) : isDigit (*p))
        {
            ++p;
            ++digits;
        }

        // Any code point fits in six hex or seven decimal digits.
        if (digits == 0 || digits > (hex ? 6 : 7) || *p != ';')
            return false;
        ++p;
        return true;
    }

    bool readQuotedValue()
    {
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        for (;;)
        {
            const char c = *p;
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '\0')
                return false;
            ++p;
            if (c == '&' && ! readEntity())
                return false;
        }
    }

    bool readAttribute()
    {
        if (++attributesOfElement > maxStateAttributesPerElement)
            return false;

        const char* name = p;
        if (readName() == 0)
            return false;

        // The tree conversion decodes such attributes into a buffer of the size they claim.
        if (std::strncmp (name, "base64:", 7) == 0)
            return false;

        skipSpace();
        if (*p != '=')
            return false;
        ++p;
        skipSpace();
        return readQuotedValue();
    }

    bool readElement (int depth)
    {
        if (depth > maxStateDepth || *p != '<' || ++elements > maxStateElements)
            return false;
        ++p;
        attributesOfElement = 0;

        if (readName() == 0)
            return false;

        for (;;)
        {
            skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                return readContent (depth);
            }

            if (! readAttribute())
                return false;
        }
    }

    /** Child elements up to the closing tag. */
    bool readContent (int depth)
    {
        for (;;)
        {
            skipSpace();

            if (startsWith ("</"))
            {
                p += 2;
                if (readName() == 0)
                    return false;
                skipSpace();
                if (*p != '>')
                    return false;
                ++p;
                return true;
            }

            if (! readElement (depth + 1))
                return false;
        }
    }
};
} // namespace

bool isAcceptableStateText (const juce::String& xmlText)
{
    if (xmlText.getNumBytesAsUTF8() > maxStateTextBytes)
        return false;

    // Any other byte could decode to markup the reader would not see: the parser's decoder
    // takes an overlong sequence such as C0 BC for '<'.
    const char* text = xmlText.toRawUTF8();
    for (const char* c = text; *c != '\0'; ++c)
        if (static_cast<unsigned char> (*c) >= 0x80)
            return false;

    return StateTextReader (text).readDocument();
}
} // namespace vykplugin
