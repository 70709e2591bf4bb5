#include "vexarin_ai/features/conversations/fold_for_search.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lumaroq {

namespace {

constexpr char16_t kCombiningDotAbove = 0x0307;

struct Accent {
    char32_t letter;
    const char16_t *replacement;
};

// Sorted by code point for the binary search below.
constexpr std::array<Accent, 52> kAccents = {{
    {0x00DF, u"ss"}, {0x00E0, u"a"}, {0x00E1, u"a"}, {0x00E2, u"a"}, {0x00E3, u"a"}, {0x00E4, u"a"},
    {0x00E5, u"a"},  {0x00E7, u"c"}, {0x00E8, u"e"}, {0x00E9, u"e"}, {0x00EA, u"e"}, {0x00EB, u"e"},
    {0x00EC, u"i"},  {0x00ED, u"i"}, {0x00EE, u"i"}, {0x00EF, u"i"}, {0x00F1, u"n"}, {0x00F2, u"o"},
    {0x00F3, u"o"},  {0x00F4, u"o"}, {0x00F5, u"o"}, {0x00F6, u"o"}, {0x00F8, u"o"}, {0x00F9, u"u"},
    {0x00FA, u"u"},  {0x00FB, u"u"}, {0x00FC, u"u"}, {0x00FD, u"y"}, {0x00FF, u"y"}, {0x0101, u"a"},
    {0x0107, u"c"},  {0x010D, u"c"}, {0x0113, u"e"}, {0x0119, u"e"}, {0x011F, u"g"}, {0x0123, u"g"},
    {0x012B, u"i"},  {0x0131, u"i"}, {0x0137, u"k"}, {0x013C, u"l"}, {0x0142, u"l"}, {0x0144, u"n"},
    {0x0146, u"n"},  {0x014D, u"o"}, {0x015B, u"s"}, {0x015F, u"s"}, {0x0161, u"s"}, {0x016B, u"u"},
    {0x016F, u"u"},  {0x017A, u"z"}, {0x017C, u"z"}, {0x017E, u"z"},
}};

static_assert(std::is_sorted(kAccents.begin(), kAccents.end(),
                             [](const Accent &a, const Accent &b) { return a.letter < b.letter; }));

const char16_t *replacementOf(char32_t letter)
{
    const auto it = std::lower_bound(kAccents.begin(), kAccents.end(), letter,
                                     [](const Accent &a, char32_t c) { return a.letter < c; });
    return it != kAccents.end() && it->letter == letter ? it->replacement : nullptr;
}

} // namespace

QString foldForSearch(const QString &text)
{
    const QString lower = text.toLower();
    // Most titles hold nothing to fold: hand the lower-cased text back as it is.
    const bool plain = std::all_of(lower.cbegin(), lower.cend(), [](QChar c) { return c.unicode() < 0x00DF; });
    if (plain)
        return lower;

    QString out;
    out.reserve(lower.size());
    const qsizetype n = lower.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = lower[i].unicode();
        // A lone surrogate is a code point by itself and is copied; a pair is outside the table.
        if (QChar::isHighSurrogate(unit) && i + 1 < n && QChar::isLowSurrogate(lower[i + 1].unicode())) {
            out.append(lower[i]);
            out.append(lower[i + 1]);
            ++i;
            continue;
        }
        if (unit == kCombiningDotAbove)
            continue;
        if (const char16_t *replacement = replacementOf(unit))
            out.append(QString::fromUtf16(replacement));
        else
            out.append(lower[i]);
    }
    return out;
}

ConversationSearch::ConversationSearch(const QString &query)
{
    const QString trimmed = query.trimmed();
    m_active = !trimmed.isEmpty();
    if (m_active)
        m_folded = foldForSearch(trimmed);
}

bool ConversationSearch::matches(const QString &displayTitle) const
{
    return !m_active || matchesFolded(foldForSearch(displayTitle));
}

bool ConversationSearch::matchesFolded(const QString &foldedTitle) const
{
    return !m_active || m_folded.isEmpty() || foldedTitle.contains(m_folded);
}

} // namespace lumaroq
