#include "vexarin_ai/features/chat/markdown/markdown_html_renderer.h"

#include <cctype>
#include <cstring>

namespace lumaroq {

namespace {

void escapeHtml(std::string &out, std::string_view s)
{
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

void escapeHref(std::string &out, std::string_view s)
{
    static const char *hex = "0123456789ABCDEF";
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (std::isalnum(c) || std::strchr(";/?:@=+$,-_.!~*'()#", c)) {
            out += char(c);
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1]))
                   && std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += '%';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

class Writer {
public:
    std::string out;

    void cr()
    {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
    }

    void block(const MarkdownNode &n, bool tight)
    {
        const std::string_view t = n.tag();
        if (t == "p") {
            if (tight) {
                inlines(n);
                return;
            }
            cr();
            out += "<p>";
            inlines(n);
            out += "</p>";
            cr();
        } else if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6') {
            cr();
            out.append("<").append(t).append(">");
            inlines(n);
            out.append("</").append(t).append(">");
            cr();
        } else if (t == "hr") {
            cr();
            out += "<hr />";
            cr();
        } else if (t == "pre") {
            cr();
            const MarkdownNode *code = n.children().empty() ? nullptr : &n.children()[0];
            out += "<pre><code";
            if (const std::string_view *cls = code ? code->attribute("class") : nullptr) {
                out += " class=\"";
                escapeHtml(out, *cls);
                out += '"';
            }
            out += '>';
            escapeHtml(out, n.textContent());
            out += "</code></pre>";
            cr();
        } else if (t == "html") {
            cr();
            out += n.text();
            cr();
        } else if (t == "blockquote") {
            cr();
            out += "<blockquote>";
            cr();
            blocks(n, false);
            cr();
            out += "</blockquote>";
            cr();
        } else if (t == "ul" || t == "ol") {
            cr();
            out.append("<").append(t);
            if (const std::string_view *start = n.attribute("start"))
                out.append(" start=\"").append(*start).append("\"");
            out += ">";
            cr();
            const bool itemsTight = n.attribute("tight") != nullptr;
            for (const auto &item : n.children())
                listItem(item, itemsTight);
            cr();
            out.append("</").append(t).append(">");
            cr();
        } else if (t == "table") {
            table(n);
        } else if (t == "footnotes") {
            cr();
            out += "<section class=\"footnotes\" data-footnotes>\n<ol>\n";
            for (const auto &note : n.children())
                footnote(note);
            out += "</ol>\n</section>\n";
        } else if (t == "document") {
            blocks(n, false);
        } else {
            blocks(n, tight);
        }
    }

    void blocks(const MarkdownNode &n, bool tight)
    {
        for (const auto &c : n.children())
            block(c, tight);
    }

    void listItem(const MarkdownNode &item, bool tight)
    {
        cr();
        out += "<li>";
        if (const std::string_view *checked = item.attribute("checked"))
            out += *checked == "true" ? "<input type=\"checkbox\" checked=\"\" disabled=\"\" /> "
                                       : "<input type=\"checkbox\" disabled=\"\" /> ";
        blocks(item, tight);
        out += "</li>";
        cr();
    }

    void footnote(const MarkdownNode &note)
    {
        const std::string number(note.attribute("number") ? *note.attribute("number") : "0");
        const std::string label(note.attribute("label") ? *note.attribute("label") : "");
        out += "<li id=\"fn-";
        escapeHref(out, label);
        out += "\">";
        blocks(note, false);
        const int uses = note.attribute("references") ? std::stoi(std::string(*note.attribute("references"))) : 1;
        std::string backrefs;
        for (int i = 1; i <= uses; ++i) {
            // The n-th reference to a note carries the suffix "-n" from its second one on.
            const std::string suffix = i > 1 ? std::string("-").append(std::to_string(i)) : std::string();
            backrefs.append(" <a href=\"#fnref-");
            escapeHref(backrefs, label);
            backrefs.append(suffix).append("\" class=\"footnote-backref\" data-footnote-backref data-footnote-backref-idx=\"");
            backrefs.append(number).append(suffix).append("\" aria-label=\"Back to reference ");
            backrefs.append(number).append(suffix).append("\">\xE2\x86\xA9</a>");
        }
        if (out.size() >= 5 && out.compare(out.size() - 5, 5, "</p>\n") == 0)
            out.insert(out.size() - 5, backrefs);
        else
            out += backrefs;
        cr();
        out += "</li>\n";
    }

    void table(const MarkdownNode &n)
    {
        cr();
        out += "<table>\n";
        for (const auto &section : n.children()) {
            out.append("<").append(section.tag()).append(">\n");
            for (const auto &row : section.children()) {
                out += "<tr>\n";
                for (const auto &cell : row.children()) {
                    out.append("<").append(cell.tag());
                    if (const std::string_view *align = cell.attribute("align"))
                        out.append(" align=\"").append(*align).append("\"");
                    out += ">";
                    inlines(cell);
                    out.append("</").append(cell.tag()).append(">\n");
                }
                out += "</tr>\n";
            }
            out.append("</").append(section.tag()).append(">\n");
        }
        out += "</table>\n";
    }

    void inlines(const MarkdownNode &n)
    {
        for (const auto &c : n.children())
            inlineNode(c);
    }

    void inlineNode(const MarkdownNode &n)
    {
        const std::string_view t = n.tag();
        if (n.isText()) {
            escapeHtml(out, n.text());
        } else if (t == "br") {
            out += "<br />\n";
        } else if (t == "em" || t == "strong" || t == "del") {
            out.append("<").append(t).append(">");
            inlines(n);
            out.append("</").append(t).append(">");
        } else if (t == "code") {
            out += "<code>";
            escapeHtml(out, n.text());
            out += "</code>";
        } else if (t == "a") {
            out += "<a href=\"";
            escapeHref(out, n.attribute("href") ? *n.attribute("href") : "");
            out += '"';
            if (const std::string_view *title = n.attribute("title")) {
                out += " title=\"";
                escapeHtml(out, *title);
                out += '"';
            }
            out += '>';
            inlines(n);
            out += "</a>";
        } else if (t == "img") {
            out += "<img src=\"";
            escapeHref(out, n.attribute("src") ? *n.attribute("src") : "");
            out += "\" alt=\"";
            escapeHtml(out, n.textContent());
            out += '"';
            if (const std::string_view *title = n.attribute("title")) {
                out += " title=\"";
                escapeHtml(out, *title);
                out += '"';
            }
            out += " />";
        } else if (t == "html-inline") {
            out += n.text();
        } else if (t == "footnote-ref") {
            const std::string label(n.attribute("label") ? *n.attribute("label") : "");
            const std::string number(n.attribute("number") ? *n.attribute("number") : "");
            const std::string occurrence(n.attribute("occurrence") ? *n.attribute("occurrence") : "1");
            out += "<sup class=\"footnote-ref\"><a href=\"#fn-";
            escapeHref(out, label);
            out += "\" id=\"fnref-";
            escapeHref(out, label);
            if (occurrence != "1")
                out += "-" + occurrence;
            out += "\" data-footnote-ref>" + number + "</a></sup>";
        } else {
            // Extension elements (math, citations) show their source text.
            escapeHtml(out, n.text());
            inlines(n);
        }
    }
};

} // namespace

std::string MarkdownHtmlRenderer::render(const MarkdownDocument &document)
{
    Writer w;
    w.block(document.tree().root(), false);
    return w.out;
}

std::string MarkdownHtmlRenderer::render(const MarkdownNode &node)
{
    Writer w;
    w.block(node, false);
    return w.out;
}

} // namespace lumaroq
