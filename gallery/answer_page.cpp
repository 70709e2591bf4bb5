#include "gallery/answer_page.h"
#include "gallery/page_background.h"

#include "vexarin_ai/features/chat/answer/assistant_markdown_view.h"
#include "vexarin_ai/features/chat/answer/code_block.h"
#include "vexarin_ai/features/chat/answer/math_builder.h"
#include "vexarin_ai/features/chat/answer/source_chips.h"

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace lumaroq {

namespace {

constexpr auto kAnswer = R"(# Measuring a cache

Batching helps until the cache is full [1], and latency follows the same curve [2, 3]. A source without a link stays [4].
The knee is at $b^* = \sqrt{2c/h}$, also written \(b^*\). Prices like $5 and $6 stay text; ~~old~~ **bold** *italic* `inline code`.

## Steps

1. Build the tool with `make`.
2. Run it three times: see [the guide](https://example.org/guide) or [an ftp mirror](ftp://example.org/guide).
3. Keep the median.
   - nested bullet
   - another one

- [x] record the kernel version
- [ ] compare with last week

### A table

| Batch | Median (ms) | Note |
|------:|------------:|:-----|
| 1 | 0.8 | warm |
| 256 | 19.5 | **cold** |

> Numbers from one machine do not carry over to another;
> measure where it runs.

```python
def knee(c: float, h: float) -> float:
    """The batch size where the cost per item is lowest."""
    import math
    return math.sqrt(2 * c / h)  # [1] $not math$
```

```json
{"batch": 16, "median_ms": 2.1, "cached": true, "tags": ["a", "b"]}
```

$$
T(b) = \frac{c}{b} + \frac{h\,b}{2}, \qquad \sum_{k=1}^{n} k = \frac{n(n+1)}{2}
$$

A formula wider than the answer scrolls on its own row:

$$
C(b) = \frac{c_0 + c_1 b + c_2 b^2 + c_3 b^3 + c_4 b^4 + c_5 b^5 + c_6 b^6 + c_7 b^7 + c_8 b^8 + c_9 b^9}{h_0 + h_1 b + h_2 b^2 + h_3 b^3 + h_4 b^4 + h_5 b^5 + h_6 b^6 + h_7 b^7} \cdot \prod_{i=1}^{m} \left(1 + \frac{\lambda_i}{b}\right)
$$

A formula with a TeX error shows its source: $\frac{a}{\undefinedmacro b}$.

```mermaid
graph LR
  A[Request] --> B{Cached?}
  B -->|yes| C[Answer]
  B -->|no| D[Fetch] --> C
```

An image shown as its text: ![the cache curve](https://example.org/curve.png), raw HTML kept literal: <b>bold?</b>

<div class="note">A raw HTML block</div>

---

```text
line 1
line 2
line 3
line 4
line 5
line 6
line 7
line 8
line 9
line 10
line 11
line 12
line 13
line 14
line 15
line 16
line 17
line 18
line 19
line 20
line 21
line 22
line 23
line 24
line 25
line 26
```
)";

QList<Source> sources()
{
    QList<Source> out;
    const char *sites[] = {"caches.example", "latency.example", "papers.example", "offline notes"};
    for (int n = 1; n <= 4; ++n) {
        Source s;
        s.n = n;
        s.url = n == 4 ? QString() : QStringLiteral("https://%1/").arg(QString::fromLatin1(sites[n - 1]));
        s.site = QString::fromLatin1(sites[n - 1]);
        s.title = QStringLiteral("On %1").arg(s.site);
        out.append(s);
    }
    return out;
}

} // namespace

QWidget *makeAnswerPage(const AppTheme &theme)
{
    const MarkdownStyleSheet style = MarkdownStyleSheet::of(theme, theme.text[VexarinTextTheme::BodyMedium]);
    AnswerContext context;
    context.openInPanel = [](const SidePanelRequest &) {};
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = makeBackgroundPage(theme);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    auto *view = new AssistantMarkdownView(style, sources(), context, page);
    view->setText(QString::fromUtf8(kAnswer));
    column->addWidget(view);
    column->addWidget(new SourceChips(QStringLiteral("gallery"), sources(), {}, QString::fromUtf8(kAnswer), style,
                                      context.strings, page));
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

void whenAnswerReady(QWidget *page, QElapsedTimer since, std::function<void(const AnswerTimes &)> done)
{
    auto timer = std::make_shared<QElapsedTimer>(since);
    auto times = std::make_shared<AnswerTimes>();
    for (CodeBlock *block : page->findChildren<CodeBlock *>()) {
        QObject::connect(block, &CodeBlock::highlightedChanged, page, [block, timer, times] {
            if (block->highlighted() && block->language() && times->firstCode < 0)
                times->firstCode = timer->elapsed();
        });
    }
    QObject::connect(&MathCache::shared(), &MathCache::ready, page, [timer, times] {
        if (times->firstMath < 0)
            times->firstMath = timer->elapsed();
    });
    // Polled rather than signalled: done once no code block waits for its spans and no formula is being typeset.
    auto *poll = new QTimer(page);
    QObject::connect(poll, &QTimer::timeout, page, [page, poll, timer, times, done = std::move(done)] {
        const auto blocks = page->findChildren<CodeBlock *>();
        const bool codeDone = std::all_of(blocks.begin(), blocks.end(), [](CodeBlock *b) { return b->highlighted(); });
        if ((!codeDone || MathCache::shared().pending() > 0) && timer->elapsed() < 60000)
            return;
        poll->stop();
        times->all = timer->elapsed();
        done(*times);
    });
    poll->start(10);
}

} // namespace lumaroq
