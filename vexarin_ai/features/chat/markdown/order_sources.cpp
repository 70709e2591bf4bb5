#include "vexarin_ai/features/chat/markdown/order_sources.h"

#include "vexarin_ai/features/chat/markdown/citation_syntax.h"

#include <QHash>

#include <charconv>
#include <string>
#include <vector>

namespace lumaroq {

namespace {

// Fenced spans from three backticks to the next three (or the end), then single-backtick spans within a line,
// each replaced by one space.
std::string withoutCode(std::string_view text)
{
    std::string fencesGone;
    fencesGone.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, 3) == "```") {
            const size_t close = text.find("```", i + 3);
            fencesGone += ' ';
            i = close == std::string_view::npos ? text.size() : close + 3;
        } else {
            fencesGone += text[i++];
        }
    }
    std::string out;
    out.reserve(fencesGone.size());
    for (size_t i = 0; i < fencesGone.size();) {
        if (fencesGone[i] == '`') {
            size_t j = i + 1;
            while (j < fencesGone.size() && fencesGone[j] != '`' && fencesGone[j] != '\n')
                ++j;
            if (j < fencesGone.size() && fencesGone[j] == '`') {
                out += ' ';
                i = j + 1;
                continue;
            }
        }
        out += fencesGone[i++];
    }
    return out;
}

} // namespace

QList<Source> orderSources(const QList<Source> &sources, const QString &answerText)
{
    QHash<qint64, Source> byNumber;
    for (const auto &s : sources)
        byNumber.insert(s.n, s);

    const QByteArray utf8 = answerText.toUtf8();
    const std::string text = withoutCode(std::string_view(utf8.constData(), size_t(utf8.size())));
    QList<qint64> cited;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '[')
            continue;
        std::vector<std::string_view> numbers;
        const size_t end = CitationSyntax::scanNumbers(text, i, &numbers);
        if (end == 0 || (end < text.size() && (text[end] == '(' || text[end] == ':')))
            continue;
        for (auto n : numbers) {
            qint64 value = 0;
            const auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
            // A number too long for an integer cannot be a source number.
            if (ec != std::errc() || ptr != n.data() + n.size())
                continue;
            if (byNumber.contains(value) && !cited.contains(value))
                cited.append(value);
        }
        i = end - 1;
    }

    QList<Source> ordered;
    for (qint64 n : cited)
        ordered.append(byNumber.value(n));
    for (const auto &s : sources) {
        if (!cited.contains(s.n))
            ordered.append(s);
    }
    return ordered;
}

} // namespace lumaroq
