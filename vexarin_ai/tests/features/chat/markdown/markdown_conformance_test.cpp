#include "vexarin_ai/features/chat/markdown/markdown_html_renderer.h"
#include "vexarin_ai/features/chat/markdown/markdown_parser.h"
#include "vexarin_ai/tests/features/chat/markdown/markdown_html_normalizer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace lumaroq {
namespace {

struct Example {
    int number = 0;
    std::string section;
    std::string markdown;
    std::string html;
};

// Reads the examples of the CommonMark reference text: each sits between a fence line of 32 backticks followed by
// " example" and a fence of 32 backticks, markdown and HTML parted by a line holding one "."; a right arrow
// stands for a tab.
std::vector<Example> loadExamples()
{
    std::ifstream in(LUMAROQ_SOURCE_DIR "/js/node_modules/commonmark-spec/spec.txt", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string fence(32, '`');
    std::vector<Example> examples;
    std::string line, section;
    std::istringstream lines(buffer.str());
    int state = 0;
    Example current;
    auto tabs = [](const std::string &s) {
        const std::string_view arrow = "\xE2\x86\x92";
        std::string out;
        for (size_t i = 0; i < s.size();) {
            if (std::string_view(s).substr(i, arrow.size()) == arrow) {
                out += '\t';
                i += arrow.size();
            } else {
                out += s[i++];
            }
        }
        return out;
    };
    while (std::getline(lines, line)) {
        if (line == "<!-- END TESTS -->")
            break;
        if (state == 0) {
            if (line == fence + " example") {
                state = 1;
                current = Example{int(examples.size()) + 1, section, {}, {}};
            } else if (!line.empty() && line[0] == '#') {
                const size_t start = line.find_first_not_of('#');
                section = start == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', start));
            }
        } else if (state == 1) {
            if (line == ".")
                state = 2;
            else
                current.markdown += tabs(line) + "\n";
        } else if (line == fence) {
            examples.push_back(current);
            state = 0;
        } else {
            current.html += tabs(line) + "\n";
        }
    }
    return examples;
}

bool matches(const MarkdownParser &parser, const Example &e)
{
    const std::string actual = MarkdownHtmlRenderer::render(parser.parse(e.markdown));
    return actual == e.html || test::normalizeHtml(actual) == test::normalizeHtml(e.html);
}

// The floors: the counts reached when this test was written. A drop is a regression.
constexpr int kFloorWithoutInlineHtml = 625;
constexpr int kFloorWithInlineHtml = 652;

TEST(MarkdownParserTest, CommonMarkReferenceExamples)
{
    const auto examples = loadExamples();
    ASSERT_EQ(examples.size(), 652u) << "the reference examples were not found (run npm ci in js/)";

    MarkdownExtensionSet withHtml;
    withHtml.inlineSyntaxes.push_back(MarkdownInlineSyntax::builtinSyntax(MarkdownInlineSyntax::Builtin::InlineHtml));
    const MarkdownParser plain{MarkdownExtensionSet{}};
    const MarkdownParser html{withHtml};

    int passPlain = 0, passHtml = 0;
    std::string rawHtml, failing;
    for (const auto &e : examples) {
        const bool okPlain = matches(plain, e);
        const bool okHtml = matches(html, e);
        passPlain += okPlain;
        passHtml += okHtml;
        if (!okPlain && okHtml)
            rawHtml.append(" ").append(std::to_string(e.number));
        if (!okHtml && !okPlain)
            failing.append(" ").append(std::to_string(e.number)).append(" (").append(e.section).append(")");
    }
    std::cout << "[ conformance ] inline HTML off: " << passPlain << "/" << examples.size()
              << " pass; inline HTML on: " << passHtml << "/" << examples.size() << "\n"
              << "[ conformance ] need inline HTML (pass only with it on):" << rawHtml << "\n"
              << "[ conformance ] failing either way:" << failing << "\n";
    EXPECT_GE(passPlain, kFloorWithoutInlineHtml);
    EXPECT_GE(passHtml, kFloorWithInlineHtml);
}

} // namespace
} // namespace lumaroq
