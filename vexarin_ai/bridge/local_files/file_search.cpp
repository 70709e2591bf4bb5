#include "vexarin_ai/bridge/local_files/file_search.h"

#include <QStringDecoder>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

namespace lumaroq {

namespace {

constexpr qint64 binaryProbeBytes = 8000;
constexpr qsizetype maxShownLine = 300;

bool skippedFolder(const QString &name)
{
    const QString lower = name.toLower();
    return lower == QStringLiteral(".git") || lower == QStringLiteral("node_modules") || lower == QStringLiteral("build");
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Files handed to the workers at a time: enough to keep them busy, few enough that a search which
// stops early has not read much past its last match.
constexpr qsizetype batchSize = 1024;

QThreadPool *searchPool()
{
    // Its own pool: the search itself runs on a worker of the global one and waits for these.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return pool;
}

// Reads and tests one file; safe to use from several threads at once.
struct Scanner {
    const QString &query;
    const QByteArray &asciiQuery;

    QStringList scan(const FileSearch::Candidate &candidate) const
    {
        try {
            const UniqueFd file = candidate.folder->openFile(candidate.rawName, candidate.path);
            if (!file.valid())
                return {};
            struct stat st;
            if (::fstat(file.get(), &st) != 0 || st.st_size > FileSearch::maxFileBytes)
                return {};
            // One byte more than measured tells a file that grew since; it is read on up to one byte
            // over the limit, which tells a file that grew too large.
            const qint64 measured = std::min<qint64>(st.st_size, FileSearch::maxFileBytes) + 1;
            QByteArray bytes = readUpTo(file.get(), measured, candidate.path);
            if (bytes.size() == measured)
                bytes += readUpTo(file.get(), FileSearch::maxFileBytes + 1 - bytes.size(), candidate.path);
            if (bytes.size() > FileSearch::maxFileBytes)
                return {};
            if (std::memchr(bytes.constData(), 0, static_cast<size_t>(std::min<qint64>(bytes.size(), binaryProbeBytes))))
                return {};
            if (!mayContain(bytes))
                return {};
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString text = decoder(bytes);
            if (!text.toLower().contains(query))
                return {};
            return matchingLines(text, candidate.path);
        } catch (const FileFailure &) {
            return {};
        }
    }

    // For plain ASCII content and query, lower-casing byte by byte gives the same answer as
    // lower-casing the decoded text, at a fraction of the cost. Other files take the full path.
    bool mayContain(const QByteArray &bytes) const
    {
        if (asciiQuery.isEmpty())
            return true;
        thread_local QByteArray folded;
        const qsizetype size = bytes.size();
        folded.resize(size);
        const char *in = bytes.constData();
        char *out = folded.data();
        // Eight bytes at a time: a byte's high bit marks it as not ASCII, and "A" to "Z" gain 0x20.
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        std::uint64_t seen = 0;
        qsizetype i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t x;
            std::memcpy(&x, in + i, 8);
            seen |= x;
            const std::uint64_t low = x & ~highs;
            const std::uint64_t aboveZ = low + (0x7F - 'Z') * ones;
            const std::uint64_t fromA = low + (0x80 - 'A') * ones;
            const std::uint64_t upper = (fromA & ~aboveZ) & ~x & highs;
            x |= upper >> 2;
            std::memcpy(out + i, &x, 8);
        }
        for (; i < size; ++i) {
            const auto c = static_cast<unsigned char>(in[i]);
            seen |= c;
            out[i] = static_cast<char>(c + (static_cast<unsigned>(c - 'A') < 26u ? 32 : 0));
        }
        if (seen & highs)
            return true;
        return ::memmem(folded.constData(), static_cast<size_t>(folded.size()), asciiQuery.constData(),
                        static_cast<size_t>(asciiQuery.size()))
               != nullptr;
    }

    QStringList matchingLines(const QString &text, const QString &path) const
    {
        QStringList lines;
        qsizetype number = 0;
        qsizetype start = 0;
        const qsizetype size = text.size();
        while (start < size && lines.size() < FileSearch::maxMatches) {
            qsizetype end = start;
            while (end < size && text[end] != u'\n' && text[end] != u'\r')
                ++end;
            ++number;
            const QStringView line = QStringView(text).mid(start, end - start);
            if (line.toString().toLower().contains(query)) {
                QString shown = line.trimmed().toString();
                if (shown.size() > maxShownLine)
                    shown = shown.left(maxShownLine) + u'\u2026';
                lines.append(path + u':' + QString::number(number) + QStringLiteral(": ") + shown);
            }
            if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
                ++end;
            start = end + 1;
        }
        return lines;
    }
};

} // namespace

FileSearch::FileSearch(const QString &query, const std::optional<QString> &glob)
    : m_query(query.toLower())
{
    bool ascii = true;
    for (const QChar c : m_query)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        m_asciiQuery = m_query.toLatin1();
    if (glob)
        m_glob.emplace(*glob);
}

void FileSearch::searchFolder(std::shared_ptr<const ConfinedFolder> folder)
{
    walk(folder, QString());
}

void FileSearch::searchFile(std::shared_ptr<const ConfinedFolder> parent, const QByteArray &rawName, const QString &path)
{
    consider(parent, rawName, path, path.mid(path.lastIndexOf(u'/') + 1));
}

void FileSearch::walk(const std::shared_ptr<const ConfinedFolder> &folder, const QString &rel)
{
    std::vector<ConfinedFolder::Entry> entries;
    try {
        entries = folder->entries();
    } catch (const FileFailure &) {
        return;
    }
    std::vector<std::pair<QString, size_t>> order;
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order.emplace_back(entries[i].name.toLower(), i);
    std::sort(order.begin(), order.end());
    for (const auto &[lower, index] : order) {
        if (m_stopped)
            return;
        const ConfinedFolder::Entry &entry = entries[index];
        const QString childRel = rel.isEmpty() ? entry.name : rel + u'/' + entry.name;
        const QString path = joined(folder->path(), entry.name);
        if (entry.kind == ConfinedFolder::Kind::folder) {
            if (skippedFolder(entry.name))
                continue;
            if (auto child = folder->child(entry.rawName, path))
                walk(std::make_shared<const ConfinedFolder>(std::move(*child)), childRel);
        } else if (entry.kind == ConfinedFolder::Kind::file) {
            consider(folder, entry.rawName, path, childRel);
        }
    }
}

void FileSearch::consider(const std::shared_ptr<const ConfinedFolder> &folder, const QByteArray &rawName,
                          const QString &path, const QString &rel)
{
    if (m_stopped)
        return;
    if (m_glob && !m_glob->matches(m_glob->hasFolderPart() ? QStringView(rel) : QStringView(rel).mid(rel.lastIndexOf(u'/') + 1)))
        return;
    if (++m_counted > maxFiles) {
        // The files taken before still count; nothing after them is looked at.
        flush();
        m_stopped = true;
        return;
    }
    m_pending.push_back({folder, rawName, path});
    if (static_cast<qsizetype>(m_pending.size()) >= batchSize)
        flush();
}

void FileSearch::finish()
{
    flush();
}

void FileSearch::flush()
{
    if (m_pending.empty())
        return;
    const std::vector<Candidate> batch = std::exchange(m_pending, {});
    const Scanner scanner {m_query, m_asciiQuery};
    const QList<QStringList> found = QtConcurrent::blockingMapped<QList<QStringList>>(
        searchPool(), batch, [&scanner](const Candidate &candidate) { return scanner.scan(candidate); });
    for (const QStringList &lines : found) {
        for (const QString &line : lines) {
            if (m_stopped)
                return;
            m_results.append(line);
            if (m_results.size() >= maxMatches)
                m_stopped = true;
        }
    }
}

ToolOutcome FileSearch::outcome() const
{
    if (m_results.isEmpty()) {
        return ToolOutcome::success(m_counted > maxFiles ? QStringLiteral("No matches in the first 20000 files.")
                                                         : QStringLiteral("No matches."));
    }
    QString text = m_results.join(u'\n');
    if (m_results.size() >= maxMatches)
        text += QStringLiteral("\n[stopped at 200 matches]");
    else if (m_counted > maxFiles)
        text += QStringLiteral("\n[stopped after 20000 files]");
    return ToolOutcome::success(text);
}

} // namespace lumaroq
