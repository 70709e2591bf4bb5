#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumaroq::markdown {

// Character rules shared by the block parser, the inline parser and the syntaxes (UTF-8 throughout).

inline bool isAsciiPunct(unsigned char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
inline bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
inline bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isAlnum(char c) { return isDigit(c) || isAlpha(c); }
// Where an extended autolink may begin: after white space, "*", "_", "~" or "(".
inline bool isAutolinkBoundary(char c)
{
    return isAsciiSpace(c) || c == '*' || c == '_' || c == '~' || c == '(';
}

// Whether s starts with "www.", "http://" or "https://", where an extended autolink may begin. Most words
// that start with "w" or "h" fail at their second letter, before any comparison of strings.
inline bool startsWithAutolinkPrefix(std::string_view s)
{
    if (s.size() < 4)
        return false;
    if (s[1] == 'w')
        return s[0] == 'w' && s[2] == 'w' && s[3] == '.';
    if (s[1] != 't' || s[0] != 'h')
        return false;
    return s.starts_with("http://") || s.starts_with("https://");
}

// Whether an extended autolink may start at s[i]: a prefix after a boundary (or at the start).
inline bool startsAutolinkAt(std::string_view s, size_t i)
{
    return (i == 0 || isAutolinkBoundary(s[i - 1])) && startsWithAutolinkPrefix(s.substr(i));
}

// Where the line that starts at s[0] ends: the first line feed or carriage return, or n. Lines are short, so
// sixteen bytes are looked at a time where the processor allows it, without the set-up of a library search.
inline size_t findLineEnd(const char *s, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (hits)
            return i + size_t(__builtin_ctz(unsigned(hits)));
    }
#endif
    while (i < n && !isLineEnd(s[i]))
        ++i;
    return i;
}

// The code point at pos and its length in bytes; a malformed byte reads as U+FFFD of length 1.
char32_t decodeAt(std::string_view s, size_t pos, size_t *length);
// The code point that ends just before pos (U+000A at the start of the text, which counts as white space).
char32_t decodeBefore(std::string_view s, size_t pos);
void appendUtf8(std::string &out, char32_t cp);

bool isUnicodeWhitespace(char32_t cp);
bool isUnicodePunctuation(char32_t cp);
// White space as the "\s" of the answer syntaxes' patterns (ASCII white space and the Unicode space separators).
bool isPatternSpace(char32_t cp);

// Resolves backslash escapes and character references (link destinations, titles, info strings).
std::string unescape(std::string_view s);
// Reads a character reference at s[pos] == '&'; on success appends its text and returns its length, else 0.
size_t readEntity(std::string_view s, size_t pos, std::string &out);
// Link label matching key: white space collapsed, trimmed, Unicode case folded.
std::string normalizeLabel(std::string_view label);

} // namespace lumaroq::markdown
