#pragma once

#include "vexarin_ai/api/records/source.h"
#include "vexarin_ai/features/chat/markdown/markdown_node.h"
#include "vexarin_ai/features/chat/markdown/markdown_syntax.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumaroq {

// The parsing side of an assistant answer's markdown: the syntax set, the links that may be opened and the code
// blocks of the parsed tree.
class AssistantMarkdown {
public:
    // The process-wide set: the GitHub-flavoured set with math first and without inline HTML, so that tags stay
    // text. Made at first use, then shared.
    static const MarkdownExtensionSet &extensionSet();
    // The set for one answer: unchanged without linked sources, else the citations of their numbers first.
    static MarkdownExtensionSet extensionSetFor(const QMap<qint64, Source> &linkedSources);
    // The sources that have a link, by number; a later source with the same number replaces an earlier one.
    static QMap<qint64, Source> linkedSources(const QList<Source> &sources);

    // The URI that may be opened for a link or image address: only http, https and mailto (by externalTarget:
    // a mail link keeps only its recipients, subject and body).
    static std::optional<QUrl> linkTarget(const QString &text);

    struct CodeBlockText {
        QString code;
        std::optional<QString> language;
        bool operator==(const CodeBlockText &) const = default;
    };
    // The code and language of a "pre" element: its whole text less one trailing line break; the language from
    // a first child's "language-" class.
    static CodeBlockText codeBlockOf(const MarkdownNode &pre);
};

} // namespace lumaroq
