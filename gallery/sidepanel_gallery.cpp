#include "gallery/sidepanel_gallery.h"
#include "gallery/page_background.h"

#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/side_panel/preview_engine_loader.h"
#include "vexarin_ai/features/side_panel/preview_unavailable.h"
#include "vexarin_ai/features/side_panel/preview_view_factory.h"
#include "vexarin_ai/features/side_panel/sandboxed_preview.h"
#include "vexarin_ai/features/side_panel/side_panel_controller.h"
#include "vexarin_ai/features/side_panel/side_panel_page.h"
#include "vexarin_ai/features/side_panel/side_panel_split.h"
#include "vexarin_ai/features/side_panel/side_panel_view.h"
#include "vexarin_ai/features/side_panel/web_preview_engine.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace lumaroq {

namespace {

constexpr auto kPython = R"(from dataclasses import dataclass
import math


@dataclass
class Cache:
    """A cache whose batch size is chosen where the cost per item is lowest."""
    order_cost: float
    holding_cost: float

    def knee(self) -> float:
        # The classic square-root rule; both costs must be positive.
        if self.order_cost <= 0 or self.holding_cost <= 0:
            raise ValueError("costs must be positive")
        return math.sqrt(2 * self.order_cost / self.holding_cost)


if __name__ == "__main__":
    for c, h in [(10, 0.5), (40, 2.0), (3.5, 0.25)]:
        print(f"order {c:>5} holding {h:>5}: knee at {Cache(c, h).knee():8.2f} items, a long line that runs on past the panel's edge")
)";

constexpr auto kHtml = R"(<!doctype html>
<html><head><meta charset="utf-8"><style>
  body { font-family: sans-serif; margin: 0; padding: 28px; background: linear-gradient(135deg, #eef6ff, #fdf2ff); }
  .card { background: white; border-radius: 12px; padding: 20px 24px; box-shadow: 0 6px 24px #0002; max-width: 360px; }
  h1 { margin: 0 0 8px; font-size: 22px; color: #1a4064; }
  button { margin-top: 12px; padding: 8px 16px; border: 0; border-radius: 8px; background: #2470b4; color: white; }
</style></head><body>
  <div class="card"><h1>Batch planner</h1>
  <p>Order cost <b>10</b>, holding cost <b>0.5</b>: the knee is at <span id="k"></span> items.</p>
  <a href="https://example.org/guide">Read the guide</a><br>
  <button onclick="document.getElementById('k').textContent = '6.32'">Compute</button></div>
  <script>document.getElementById('k').textContent = Math.sqrt(2 * 10 / 0.5).toFixed(2);</script>
</body></html>)";

constexpr auto kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="260" height="180" viewBox="0 0 260 180">
  <rect x="10" y="10" width="240" height="160" rx="18" fill="#2470b4"/>
  <circle cx="90" cy="90" r="46" fill="#ffd166"/>
  <path d="M150 130 L190 50 L230 130 Z" fill="#ef476f"/>
  <text x="130" y="164" font-family="sans-serif" font-size="14" fill="white" text-anchor="middle">shapes</text>
</svg>)";

constexpr auto kMermaid = R"(graph TD
    Ask[User asks] --> Stream{Answer streams}
    Stream -->|code| Panel[Side panel]
    Stream -->|text| Chat[Chat]
    Panel --> Preview[Sandboxed preview]
)";

constexpr auto kAnswer = "Here is the cache with its knee, as a small Python class:\n\n```python\n"
                         "def knee(c, h):\n    return math.sqrt(2 * c / h)\n```\n\n"
                         "Open it in the panel to see the whole file beside the chat.";

// The window as the screen shows it (the web view draws through the graphics stack, which a widget grab misses),
// once the panel's preview has loaded and had time to draw.
void grabWhenReady(QWidget *page, const QString &file, bool web)
{
    auto grab = [page, file] {
        QScreen *screen = page->screen();
        const QPixmap shot = QGuiApplication::platformName() == QLatin1String("xcb") && screen
            ? screen->grabWindow(0, page->x(), page->y(), page->width(), page->height())
            : page->grab();
        QCoreApplication::exit(shot.save(file) ? 0 : 1);
    };
    if (!web) {
        QTimer::singleShot(2500, page, grab);
        return;
    }
    auto *poll = new QTimer(page);
    QObject::connect(poll, &QTimer::timeout, page, [page, poll, grab] {
        auto *view = page->findChild<QWebEngineView *>();
        if (!view)
            return;
        poll->stop();
        QObject::connect(view, &QWebEngineView::loadFinished, page,
                         [page, grab] { QTimer::singleShot(3000, page, grab); });
    });
    poll->start(50);
    QTimer::singleShot(60000, page, grab); // whatever it shows by then
}

} // namespace

QStringList sidePanelGalleryStates()
{
    return {QStringLiteral("chat"), QStringLiteral("html"), QStringLiteral("svg"), QStringLiteral("mermaid"),
            QStringLiteral("page"), QStringLiteral("fallback")};
}

QWidget *makeSidePanelGalleryPage(const QString &state, const AppTheme &theme, const QString &screenshot)
{
    if (!sidePanelGalleryStates().contains(state))
        return nullptr;
    AnswerContext context;
    context.openExternal = [](const QUrl &) {}; // the gallery opens nothing outside
    if (state == QLatin1String("fallback")) {
        previewViewFactory = [](const QString &page, const AnswerContext &c, QWidget *parent) {
            return static_cast<QWidget *>(new PreviewUnavailable(page, c.strings, parent));
        };
    } else {
        // The gallery has the engine linked in: no library to look for beside it.
        PreviewEngineLoader::options().load = [](const QString &) -> PreviewEngine * {
            return new WebPreviewEngine(QCoreApplication::instance());
        };
        installSandboxedPreview();
    }

    auto *panel = new SidePanelController;
    QWidget *page = nullptr;
    if (state == QLatin1String("page")) {
        auto *navigator = new VexarinNavigator;
        navigator->push(makeBackgroundPage(theme));
        navigator->push(new SidePanelPage(*panel, context));
        page = navigator;
    } else {
        auto *chat = makeBackgroundPage(theme);
        auto *column = new QVBoxLayout(chat);
        column->setContentsMargins(24, 24, 24, 24);
        const MarkdownStyleSheet style = MarkdownStyleSheet::of(theme, theme.text[VexarinTextTheme::BodyMedium]);
        auto *answer = new AssistantMarkdownView(style, {}, withSidePanel(context, panel), chat);
        answer->setText(QString::fromUtf8(kAnswer));
        column->addWidget(answer);
        column->addStretch(1);
        page = new SidePanelSplit(*panel, chat, context);
    }
    panel->setParent(page);

    struct Code { const char *state; const char *language; const char *code; bool preview; };
    const Code codes[] = {
        {"chat", "python", kPython, false},     {"page", "python", kPython, false},
        {"html", "html", kHtml, true},          {"svg", "svg", kSvg, true},
        {"mermaid", "mermaid", kMermaid, true}, {"fallback", "html", kHtml, true},
    };
    for (const Code &c : codes) {
        if (state == QLatin1String(c.state))
            panel->open(QString::fromUtf8(c.code), QString::fromLatin1(c.language), c.preview,
                        QString::fromLatin1(c.language));
    }
    if (!screenshot.isEmpty()) {
        const bool web = state == QLatin1String("html") || state == QLatin1String("svg")
            || state == QLatin1String("mermaid");
        grabWhenReady(page, screenshot, web);
    }
    return page;
}

} // namespace lumaroq
