#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include "vexarin_ai/features/chat/markdown/markdown_entities.h"

#include <cctype>

#include <QChar>
#include <QString>

namespace lumaroq::markdown {

char32_t decodeAt(std::string_view s, size_t pos, size_t *length)
{
    const auto c = static_cast<unsigned char>(s[pos]);
    auto fail = [&] { *length = 1; return char32_t(0xFFFD); };
    if (c < 0x80) {
        *length = 1;
        return c;
    }
    int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || pos + n > s.size())
        return fail();
    char32_t cp = c & (0x7F >> n);
    for (int i = 1; i < n; ++i) {
        const auto d = static_cast<unsigned char>(s[pos + i]);
        if ((d & 0xC0) != 0x80)
            return fail();
        cp = (cp << 6) | (d & 0x3F);
    }
    *length = n;
    return cp;
}

char32_t decodeBefore(std::string_view s, size_t pos)
{
    if (pos == 0)
        return '\n';
    size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    size_t len = 0;
    const char32_t cp = decodeAt(s, start, &len);
    return start + len == pos ? cp : char32_t(0xFFFD);
}

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isUnicodeWhitespace(char32_t cp)
{
    if (cp < 0x80)
        return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f';
    return QChar::category(cp) == QChar::Separator_Space;
}

bool isUnicodePunctuation(char32_t cp)
{
    if (cp < 0x80)
        return isAsciiPunct(static_cast<unsigned char>(cp));
    switch (QChar::category(cp)) {
    case QChar::Punctuation_Connector: case QChar::Punctuation_Dash: case QChar::Punctuation_Open:
    case QChar::Punctuation_Close: case QChar::Punctuation_InitialQuote: case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other: case QChar::Symbol_Math: case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier: case QChar::Symbol_Other:
        return true;
    default:
        return false;
    }
}

bool isPatternSpace(char32_t cp)
{
    if (cp < 0x80)
        return cp == ' ' || (cp >= '\t' && cp <= '\r');
    return cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029
        || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
}

size_t readEntity(std::string_view s, size_t pos, std::string &out)
{
    size_t i = pos + 1;
    if (i < s.size() && s[i] == '#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex)
            ++i;
        const size_t digitsStart = i;
        char32_t cp = 0;
        while (i < s.size() && i - digitsStart < 8 && (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) : isDigit(s[i]))) {
            const char c = s[i];
            cp = cp * (hex ? 16 : 10) + (isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
            ++i;
        }
        const size_t digits = i - digitsStart;
        if (digits == 0 || digits > (hex ? 6u : 7u) || i >= s.size() || s[i] != ';')
            return 0;
        appendUtf8(out, cp);
        return i + 1 - pos;
    }
    const size_t nameStart = i;
    while (i < s.size() && i - nameStart < 32 && isAlnum(s[i]))
        ++i;
    if (i == nameStart || i >= s.size() || s[i] != ';')
        return 0;
    const std::string_view text = lookupEntity(s.substr(nameStart, i - nameStart));
    if (text.empty())
        return 0;
    out += text;
    return i + 1 - pos;
}

std::string unescape(std::string_view s)
{
    // Plain runs are copied whole: most destinations, titles and info strings have nothing to resolve.
    std::string out;
    size_t i = 0;
    while (true) {
        const size_t run = i;
        while (i < s.size() && s[i] != '\\' && s[i] != '&')
            ++i;
        out.append(s.data() + run, i - run);
        if (i >= s.size())
            return out;
        if (s[i] == '\\' && i + 1 < s.size() && isAsciiPunct(static_cast<unsigned char>(s[i + 1]))) {
            out += s[i + 1];
            i += 2;
        } else if (s[i] == '&') {
            const size_t n = readEntity(s, i, out);
            if (n == 0)
                out += s[i++];
            else
                i += n;
        } else {
            out += s[i++];
        }
    }
}

std::string normalizeLabel(std::string_view label)
{
    std::string collapsed;
    collapsed.reserve(label.size());
    bool space = false;
    for (char c : label) {
        if (isAsciiSpace(c)) {
            space = !collapsed.empty();
            continue;
        }
        if (space)
            collapsed += ' ';
        space = false;
        collapsed += c;
    }
    bool ascii = true;
    for (char c : collapsed)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        for (char &c : collapsed)
            c = (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
        return collapsed;
    }
    // Full case folding turns the sharp s into "ss"; Qt folds it only to itself.
    QString folded = QString::fromUtf8(collapsed.data(), qsizetype(collapsed.size())).toCaseFolded();
    folded.replace(QChar(0x00DF), QLatin1String("ss"));
    return folded.toUtf8().toStdString();
}

} // namespace lumaroq::markdown
