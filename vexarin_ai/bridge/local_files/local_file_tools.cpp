#include "vexarin_ai/bridge/local_files/local_file_tools.h"

#include "vexarin_ai/bridge/local_files/confined_folder.h"
#include "vexarin_ai/bridge/local_files/file_search.h"
#include "vexarin_ai/bridge/local_files/text_diff.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace lumaroq {

namespace {

constexpr qint64 binaryProbeBytes = 8000;
constexpr qint64 readChunkBytes = 64 * 1024;
const QByteArray utf8Bom("\xEF\xBB\xBF");

QString quotedKey(const char *key)
{
    return u'"' + QString::fromLatin1(key) + u'"';
}

// The folder that holds path and the name in it; no folder when the parent does not exist.
struct Location {
    std::optional<ConfinedFolder> folder;
    QByteArray name;
};

Location locate(const QString &path, bool createParents)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString name = path.mid(cut + 1);
    if (name.isEmpty())
        return {}; // the root folder: never a file
    const QString parent = cut == 0 ? QStringLiteral("/") : path.left(cut);
    return {ConfinedFolder::open(parent, createParents), QFile::encodeName(name)};
}

// Splits decoded text into lines at "\r\n", "\n" or "\r" while it streams in, keeping of each line
// only as much as can be shown, so that one huge line costs no more memory than a short one.
class LineSplitter {
public:
    using Sink = std::function<void(const QString &head, qsizetype length)>;
    LineSplitter(qsizetype keep, Sink sink) : m_keep(keep), m_sink(std::move(sink)) {}

    void feed(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (m_afterCr) {
                m_afterCr = false;
                if (c == u'\n')
                    continue;
            }
            if (c == u'\n' || c == u'\r') {
                m_afterCr = c == u'\r';
                endLine();
                continue;
            }
            // Copies the run of ordinary characters at once.
            qsizetype end = i;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            const qsizetype room = std::max<qsizetype>(0, m_keep - m_head.size());
            m_head += text.mid(i, std::min(room, end - i));
            m_length += end - i;
            m_open = true;
            i = end - 1;
        }
    }

    void finish()
    {
        if (m_open)
            endLine();
    }

private:
    void endLine()
    {
        m_sink(m_head, m_length);
        m_head.clear();
        m_length = 0;
        m_open = false;
    }

    qsizetype m_keep;
    Sink m_sink;
    QString m_head;
    qsizetype m_length = 0;
    bool m_open = false;
    bool m_afterCr = false;
};

} // namespace

QString stringArgument(const Json &arguments, const char *key, bool allowEmpty)
{
    const Json &value = json::member(arguments, key);
    if (!value.is_string() || (!allowEmpty && value.get_ref<const std::string &>().empty()))
        throw BadArgument(quotedKey(key) + QStringLiteral(" is required and must be a string."));
    return json::qs(value.get<std::string>());
}

std::optional<qint64> intArgument(const Json &arguments, const char *key)
{
    const Json &value = json::member(arguments, key);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_unsigned() && value.get<std::uint64_t>() >= 1)
        return static_cast<qint64>(std::min<std::uint64_t>(value.get<std::uint64_t>(),
                                                           std::numeric_limits<qint64>::max()));
    if (value.is_number_integer() && value.get<std::int64_t>() >= 1)
        return value.get<std::int64_t>();
    if (value.is_number_float() && value.get<double>() >= 1) {
        const double whole = std::trunc(value.get<double>());
        return whole >= 9.2e18 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(whole);
    }
    throw BadArgument(quotedKey(key) + QStringLiteral(" must be a whole number of at least 1."));
}

ToolOutcome LocalFileTools::listWorkspaces() const
{
    const QStringList roots = m_guard.canonicalRootsNow();
    if (roots.isEmpty())
        return ToolOutcome::failure(QStringLiteral("No workspace folder is available on this PC."));
    return ToolOutcome::success(roots.join(u'\n'));
}

ToolOutcome LocalFileTools::listDir(const Json &arguments) const
{
    const QString path = m_guard.resolveNow(stringArgument(arguments, "path"));
    const std::optional<ConfinedFolder> folder = ConfinedFolder::open(path);
    if (!folder)
        return ToolOutcome::failure(QStringLiteral("Folder not found: ") + path);
    struct Shown {
        QString text;
        QString key;
    };
    std::vector<Shown> folders, files;
    for (const ConfinedFolder::Entry &entry : folder->entries()) {
        switch (entry.kind) {
        case ConfinedFolder::Kind::folder:
            folders.push_back({entry.name + u'/', {}});
            break;
        case ConfinedFolder::Kind::link:
            folders.push_back({entry.name + QStringLiteral(" [link]"), {}});
            break;
        case ConfinedFolder::Kind::file: {
            const std::optional<qint64> size = folder->sizeOf(entry.rawName);
            files.push_back({size ? entry.name + QStringLiteral("  (") + QString::number(*size) + QStringLiteral(" bytes)")
                                  : entry.name,
                             {}});
            break;
        }
        default:
            break;
        }
    }
    for (auto *group : {&folders, &files}) {
        for (Shown &shown : *group)
            shown.key = shown.text.toLower();
        std::sort(group->begin(), group->end(), [](const Shown &a, const Shown &b) { return a.key < b.key; });
    }
    QStringList lines;
    const qsizetype total = static_cast<qsizetype>(folders.size() + files.size());
    for (const auto *group : {&folders, &files}) {
        for (const Shown &shown : *group) {
            if (lines.size() < maxListed)
                lines.append(shown.text);
        }
    }
    if (total > maxListed)
        lines.append(u'[' + QString::number(total - maxListed) + QStringLiteral(" more entries not shown]"));
    return ToolOutcome::success(path + u'\n' + (lines.isEmpty() ? QStringLiteral("(empty)") : lines.join(u'\n')));
}

ToolOutcome LocalFileTools::readFile(const Json &arguments) const
{
    const QString path = m_guard.resolveNow(stringArgument(arguments, "path"));
    const qint64 offset = intArgument(arguments, "offset").value_or(1);
    const std::optional<qint64> limit = intArgument(arguments, "limit");

    const Location at = locate(path, false);
    const UniqueFd file = at.folder ? at.folder->openFile(at.name, path) : UniqueFd();
    if (!file.valid())
        return ToolOutcome::failure(QStringLiteral("File not found: ") + path);
    QByteArray chunk = readUpTo(file.get(), binaryProbeBytes, path);
    if (std::memchr(chunk.constData(), 0, static_cast<size_t>(chunk.size())))
        return ToolOutcome::failure(path + QStringLiteral(" looks like a binary file; only text files can be read."));

    qint64 n = 0, last = 0, cut = 0;
    QString output;
    // Whether a line was shown: an empty first line leaves the output empty but is still a line.
    bool shownAny = false;
    LineSplitter splitter(maxReadChars, [&](const QString &head, qsizetype length) {
        ++n;
        if (n < offset || cut > 0 || (limit && n - offset >= *limit))
            return;
        const qsizetype pieceLength = length + (shownAny ? 1 : 0);
        if (output.size() + pieceLength <= maxReadChars) {
            if (shownAny)
                output += u'\n';
            output += head;
            shownAny = true;
            last = n;
        } else {
            if (!shownAny) {
                qsizetype keep = std::min(head.size(), maxReadChars);
                // Cut before a pair rather than between its halves.
                if (keep > 0 && head[keep - 1].isHighSurrogate())
                    --keep;
                output = head.left(keep);
            }
            cut = n;
        }
    });
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Streams to the end so that the line count is known, holding only what will be shown.
    while (!chunk.isEmpty()) {
        splitter.feed(QString(decoder.decode(chunk)));
        chunk = readUpTo(file.get(), readChunkBytes, path);
    }
    splitter.feed(QString(decoder.decode(QByteArray())));
    splitter.finish();

    if (n > 0 && n < offset)
        return ToolOutcome::failure(path + QStringLiteral(" has ") + QString::number(n) + QStringLiteral(" lines; offset ")
                                    + QString::number(offset) + QStringLiteral(" is past the end."));
    if (n == 0)
        return ToolOutcome::success(QStringLiteral("(empty file)"));
    QString note;
    if (cut > 0) {
        const qint64 shownTo = last > 0 ? last : cut;
        note = QStringLiteral("\n[truncated at 20000 characters: lines %1-%2 of %3 shown; call read_file with offset %4 to continue]")
                   .arg(offset)
                   .arg(shownTo)
                   .arg(n)
                   .arg(shownTo + 1);
    } else if (last > 0 && (offset > 1 || last < n)) {
        note = QStringLiteral("\n[lines %1-%2 of %3]").arg(offset).arg(last).arg(n);
    }
    return ToolOutcome::success(output + note);
}

ToolOutcome LocalFileTools::searchFiles(const Json &arguments) const
{
    const QString query = stringArgument(arguments, "query");
    const Json &globValue = json::member(arguments, "glob");
    std::optional<QString> glob;
    if (globValue.is_string() && !globValue.get_ref<const std::string &>().empty())
        glob = json::qs(globValue.get<std::string>());
    const Json &pathValue = json::member(arguments, "path");
    QStringList roots;
    if (pathValue.is_string() && !pathValue.get_ref<const std::string &>().empty())
        roots.append(m_guard.resolveNow(json::qs(pathValue.get<std::string>())));
    else
        roots = m_guard.canonicalRootsNow();
    if (roots.isEmpty())
        return ToolOutcome::failure(QStringLiteral("No workspace folder is available on this PC."));

    FileSearch search(query, glob);
    for (const QString &root : roots) {
        if (search.stopped())
            break;
        if (std::optional<ConfinedFolder> folder = ConfinedFolder::open(root)) {
            search.searchFolder(std::make_shared<const ConfinedFolder>(std::move(*folder)));
            continue;
        }
        Location at = locate(root, false);
        if (!at.folder || at.folder->kindOf(at.name) != ConfinedFolder::Kind::file)
            return ToolOutcome::failure(QStringLiteral("Not found: ") + root);
        search.searchFile(std::make_shared<const ConfinedFolder>(std::move(*at.folder)), at.name, root);
    }
    search.finish();
    return search.outcome();
}

ToolOutcome LocalFileTools::writeFile(const Json &arguments) const
{
    const QString path = m_guard.resolveNow(stringArgument(arguments, "path"));
    const QString content = stringArgument(arguments, "content", true);

    Location existing = locate(path, false);
    const ConfinedFolder::Kind kind = existing.folder ? existing.folder->kindOf(existing.name)
                                      : existing.name.isEmpty() ? ConfinedFolder::Kind::folder
                                                                : ConfinedFolder::Kind::none;
    if (kind == ConfinedFolder::Kind::folder)
        return ToolOutcome::failure(path + QStringLiteral(" is a folder."));
    const bool existed = kind == ConfinedFolder::Kind::file;

    const Location at = existing.folder ? Location {std::move(existing.folder), existing.name} : locate(path, true);
    if (!at.folder)
        throw FileFailure(QStringLiteral("Could not create the parent folders"), path,
                          QStringLiteral("a part of the path is a file"));
    at.folder->replaceFile(at.name, content.toUtf8(), path);
    return ToolOutcome::success((existed ? QStringLiteral("Replaced ") : QStringLiteral("Created ")) + path
                                + QStringLiteral(" (") + QString::number(content.size()) + QStringLiteral(" characters)."));
}

ToolOutcome LocalFileTools::editFile(const Json &arguments) const
{
    const QString path = m_guard.resolveNow(stringArgument(arguments, "path"));
    const QString oldText = stringArgument(arguments, "old_text", true);
    const QString newText = stringArgument(arguments, "new_text", true);

    const Location at = locate(path, false);
    const UniqueFd file = at.folder ? at.folder->openFile(at.name, path) : UniqueFd();
    if (!file.valid())
        return ToolOutcome::failure(QStringLiteral("File not found: ") + path);
    QByteArray bytes = readUpTo(file.get(), binaryProbeBytes, path);
    if (std::memchr(bytes.constData(), 0, static_cast<size_t>(bytes.size())))
        return ToolOutcome::failure(path + QStringLiteral(" looks like a binary file; it cannot be edited."));
    bytes += readUpTo(file.get(), maxEditBytes + 1 - bytes.size(), path);
    if (bytes.size() > maxEditBytes)
        return ToolOutcome::failure(path + QStringLiteral(" is larger than 16 MB; only smaller files can be edited."));

    // A byte-order mark is not part of the text the assistant sees, but the file keeps it.
    const bool bom = bytes.startsWith(utf8Bom);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString content = decoder.decode(QByteArrayView(bytes).sliced(bom ? utf8Bom.size() : 0));
    if (decoder.hasError())
        throw FileFailure(QStringLiteral("The file is not valid UTF-8 text"), path);

    const EditOutcome edit = applyExactEdit(content, oldText, newText);
    if (edit.error)
        return ToolOutcome::failure(*edit.error + QStringLiteral(" (") + path + u')');
    at.folder->replaceFile(at.name, (bom ? utf8Bom : QByteArray()) + edit.text->toUtf8(), path);
    return ToolOutcome::success(QStringLiteral("Edited ") + path + u'.');
}

} // namespace lumaroq
