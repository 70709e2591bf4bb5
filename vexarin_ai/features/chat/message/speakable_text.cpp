#include "vexarin_ai/features/chat/message/speakable_text.h"

#include "vexarin_ai/features/chat/markdown/markdown_parser.h"

#include <QRegularExpression>
#include <QStringList>

#include <string>

namespace lumaroq {

namespace {

bool endsLine(MarkdownTag tag)
{
    switch (tag) {
    case MarkdownTag::Paragraph:
    case MarkdownTag::H1:
    case MarkdownTag::H2:
    case MarkdownTag::H3:
    case MarkdownTag::H4:
    case MarkdownTag::H5:
    case MarkdownTag::H6:
    case MarkdownTag::ListItem:
    case MarkdownTag::BlockQuote:
    case MarkdownTag::TableRow:
    case MarkdownTag::TableHeaderCell:
    case MarkdownTag::TableCell:
    case MarkdownTag::ThematicBreak:
        return true;
    default:
        return false;
    }
}

void walk(const MarkdownNode &node, std::string &out)
{
    if (node.isText()) {
        out += node.text();
        return;
    }
    switch (node.tagId()) {
    case MarkdownTag::Pre:
    case MarkdownTag::Image:
        return;
    case MarkdownTag::LineBreak:
        out += '\n';
        return;
    default:
        break;
    }
    // Leaf elements keep their literal text (inline code, raw HTML): it reads as written.
    out += node.text();
    for (const MarkdownNode &child : node.children())
        walk(child, out);
    if (endsLine(node.tagId()))
        out += '\n';
}

} // namespace

QString speakableText(const QString &markdown)
{
    static const MarkdownParser parser(MarkdownExtensionSet::githubFlavoured());
    const MarkdownDocument document = parser.parse(markdown);
    const MarkdownTree tree = document.tree();
    std::string buffer;
    walk(tree.root(), buffer);

    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QStringList lines;
    for (QString line : QString::fromStdString(buffer).split(QLatin1Char('\n'))) {
        line = line.replace(whiteSpace, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace lumaroq
