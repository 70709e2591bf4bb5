// A streamed parse must give what a fresh parse of the same text gives.
//
// Input: the answer's text, cut into the chunks in which it streams in by 0xFF bytes (a byte that
// UTF-8 text never holds); a text without any streams in one byte at a time. After every chunk the
// text so far is parsed again with the previous document, as the chat does, and compared with a
// fresh parse: tree and HTML.

#include "vexarin_ai/features/chat/markdown/assistant_markdown.h"
#include "vexarin_ai/features/chat/markdown/markdown_html_renderer.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace lumaroq;

namespace {

constexpr uint8_t kCut = 0xFF;

void fail(const char *what, const std::string &text, size_t chunks, const std::string &streamed,
          const std::string &fresh)
{
    std::fprintf(stderr, "\n%s after %zu chunks\n--- text ---\n%s\n--- streamed ---\n%s\n--- fresh ---\n%s\n", what,
                 chunks, text.c_str(), streamed.c_str(), fresh.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const MarkdownParser parser(AssistantMarkdown::extensionSet());
    const bool everyByte = std::find(data, data + size, kCut) == data + size;
    std::string text;
    text.reserve(size);
    MarkdownDocument streamed = parser.parse(std::string_view());
    size_t chunks = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != kCut) {
            text.push_back(static_cast<char>(data[i]));
            if (!everyByte)
                continue;
        } else if (everyByte && i > 0) {
            break; // the whole text was the last chunk
        }
        ++chunks;
        streamed = parser.parse(std::string_view(text), streamed);
        const MarkdownDocument fresh = parser.parse(std::string_view(text));
        const std::string streamedHtml = MarkdownHtmlRenderer::render(streamed);
        const std::string freshHtml = MarkdownHtmlRenderer::render(fresh);
        if (streamedHtml != freshHtml)
            fail("HTML differs", text, chunks, streamedHtml, freshHtml);
        if (!(streamed.tree() == fresh.tree()))
            fail("trees differ (source positions)", text, chunks, streamedHtml, freshHtml);
    }
    return 0;
}
