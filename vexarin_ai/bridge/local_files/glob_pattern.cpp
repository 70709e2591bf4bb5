#include "vexarin_ai/bridge/local_files/glob_pattern.h"

namespace lumaroq {

namespace {

char16_t folded(QChar c)
{
    return c.toCaseFolded().unicode();
}

} // namespace

GlobPattern::GlobPattern(const QString &pattern)
{
    QString p = pattern;
    p.replace(u'\\', u'/');
    m_hasFolderPart = p.contains(u'/');
    for (qsizetype i = 0; i < p.size();) {
        if (p[i] == u'*' && i + 1 < p.size() && p[i + 1] == u'*') {
            if (i + 2 < p.size() && p[i + 2] == u'/') {
                m_tokens.push_back({Step::anyFolders});
                m_tokens.push_back({Step::anyFoldersLoop});
                i += 3;
            } else {
                m_tokens.push_back({Step::anyText});
                i += 2;
            }
        } else if (p[i] == u'*') {
            m_tokens.push_back({Step::anyInName});
            ++i;
        } else if (p[i] == u'?') {
            m_tokens.push_back({Step::oneInName});
            ++i;
        } else {
            m_tokens.push_back({Step::literal, folded(p[i])});
            ++i;
        }
    }
}

// States are token positions; m_tokens.size() is the accepting state. Adds a state and every state
// reachable from it without consuming a character.
void GlobPattern::addClosure(std::vector<char> &states, size_t state) const
{
    while (state <= m_tokens.size() && !states[state]) {
        states[state] = 1;
        if (state == m_tokens.size())
            return;
        switch (m_tokens[state].step) {
        case Step::anyInName:
        case Step::anyText:
            ++state;
            break;
        case Step::anyFolders:
            state += 2; // no folder at all
            break;
        default:
            return;
        }
    }
}

bool GlobPattern::matches(QStringView text) const
{
    const size_t count = m_tokens.size() + 1;
    std::vector<char> current(count, 0), next(count, 0);
    addClosure(current, 0);
    for (const QChar c : text) {
        std::fill(next.begin(), next.end(), 0);
        const char16_t f = folded(c);
        const bool slash = c == u'/';
        bool any = false;
        for (size_t s = 0; s + 1 < count; ++s) {
            if (!current[s])
                continue;
            any = true;
            const Token &token = m_tokens[s];
            switch (token.step) {
            case Step::literal:
                if (token.folded == f)
                    addClosure(next, s + 1);
                break;
            case Step::oneInName:
                if (!slash)
                    addClosure(next, s + 1);
                break;
            case Step::anyInName:
                if (!slash)
                    addClosure(next, s);
                break;
            case Step::anyText:
                addClosure(next, s);
                break;
            case Step::anyFolders:
            case Step::anyFoldersLoop: {
                // Inside "**/" any character may follow; a "/" may also end the folders.
                const size_t loop = token.step == Step::anyFolders ? s + 1 : s;
                addClosure(next, loop);
                if (slash)
                    addClosure(next, loop + 1);
                break;
            }
            }
        }
        if (!any)
            return false;
        std::swap(current, next);
    }
    return current[count - 1] != 0;
}

} // namespace lumaroq
