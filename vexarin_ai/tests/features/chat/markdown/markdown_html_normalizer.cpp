#include "vexarin_ai/tests/features/chat/markdown/markdown_html_normalizer.h"

#include "vexarin_ai/features/chat/markdown/markdown_text.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace lumaroq::test {

namespace {

const std::set<std::string> kBlockTags = {
    "article", "header", "aside", "hgroup", "blockquote", "hr", "iframe", "body", "li", "map", "button", "object",
    "canvas", "ol", "caption", "output", "col", "p", "colgroup", "pre", "dd", "progress", "div", "section", "dl",
    "table", "td", "dt", "tbody", "embed", "textarea", "fieldset", "tfoot", "figcaption", "th", "figure", "thead",
    "footer", "tr", "form", "ul", "h1", "h2", "h3", "h4", "h5", "h6", "video", "script", "style"};

struct Token {
    bool tag = false;
    bool block = false;
    std::string text;
};

std::string lower(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string escapeText(const std::string &raw)
{
    std::string decoded;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '&') {
            const size_t n = markdown::readEntity(raw, i, decoded);
            if (n) {
                i += n - 1;
                continue;
            }
        }
        decoded += raw[i];
    }
    std::string out;
    for (char c : decoded) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

Token tagToken(const std::string &raw)
{
    Token t;
    t.tag = true;
    if (raw.size() < 3 || raw[1] == '!' || raw[1] == '?') {
        t.text = raw;
        return t;
    }
    size_t i = 1;
    const bool closing = raw[i] == '/';
    if (closing)
        ++i;
    size_t nameEnd = i;
    while (nameEnd < raw.size() && (std::isalnum(static_cast<unsigned char>(raw[nameEnd])) || raw[nameEnd] == '-'))
        ++nameEnd;
    const std::string name = lower(raw.substr(i, nameEnd - i));
    t.block = kBlockTags.count(name) > 0;
    std::vector<std::pair<std::string, std::string>> attrs;
    i = nameEnd;
    while (i < raw.size()) {
        while (i < raw.size() && (std::isspace(static_cast<unsigned char>(raw[i])) || raw[i] == '/'))
            ++i;
        if (i >= raw.size() || raw[i] == '>')
            break;
        size_t a = i;
        while (i < raw.size() && !std::isspace(static_cast<unsigned char>(raw[i])) && raw[i] != '=' && raw[i] != '>')
            ++i;
        std::string attr = lower(raw.substr(a, i - a));
        std::string value;
        bool hasValue = false;
        if (i < raw.size() && raw[i] == '=') {
            hasValue = true;
            ++i;
            if (i < raw.size() && (raw[i] == '"' || raw[i] == '\'')) {
                const char q = raw[i];
                const size_t end = raw.find(q, i + 1);
                value = raw.substr(i + 1, end - i - 1);
                i = end == std::string::npos ? raw.size() : end + 1;
            } else {
                const size_t start = i;
                while (i < raw.size() && !std::isspace(static_cast<unsigned char>(raw[i])) && raw[i] != '>')
                    ++i;
                value = raw.substr(start, i - start);
            }
        }
        attrs.emplace_back(attr, hasValue ? "=\"" + escapeText(value) + "\"" : std::string());
    }
    std::sort(attrs.begin(), attrs.end());
    t.text = std::string("<") + (closing ? "/" : "") + name;
    for (const auto &a : attrs)
        t.text += " " + a.first + a.second;
    t.text += ">";
    return t;
}

} // namespace

std::string normalizeHtml(const std::string &html)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<' && i + 1 < html.size()
            && (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/' || html[i + 1] == '!'
                || html[i + 1] == '?')) {
            const size_t end = html.find('>', i);
            if (end != std::string::npos) {
                tokens.push_back(tagToken(html.substr(i, end + 1 - i)));
                i = end + 1;
                continue;
            }
        }
        const size_t end = html.find('<', i + 1);
        const size_t stop = end == std::string::npos ? html.size() : end;
        Token t;
        t.text = html.substr(i, stop - i);
        if (!tokens.empty() && !tokens.back().tag)
            tokens.back().text += t.text;
        else
            tokens.push_back(t);
        i = stop;
    }
    std::string out;
    int pre = 0;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (t.tag) {
            if (t.text.rfind("<pre", 0) == 0)
                ++pre;
            else if (t.text == "</pre>")
                pre = std::max(0, pre - 1);
            out += t.text;
            continue;
        }
        std::string text = escapeText(t.text);
        if (pre == 0) {
            std::string collapsed;
            bool space = false;
            for (char c : text) {
                if (std::isspace(static_cast<unsigned char>(c))) {
                    space = true;
                    continue;
                }
                if (space)
                    collapsed += ' ';
                space = false;
                collapsed += c;
            }
            if (space)
                collapsed += ' ';
            const bool blockBefore = k == 0 || tokens[k - 1].block;
            const bool blockAfter = k + 1 == tokens.size() || tokens[k + 1].block;
            if (blockBefore && !collapsed.empty() && collapsed.front() == ' ')
                collapsed.erase(0, 1);
            if (blockAfter && !collapsed.empty() && collapsed.back() == ' ')
                collapsed.pop_back();
            text = collapsed;
        }
        out += text;
    }
    return out;
}

} // namespace lumaroq::test
