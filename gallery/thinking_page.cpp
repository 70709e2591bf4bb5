#include "gallery/thinking_page.h"
#include "gallery/page_background.h"

#include "vexarin_ai/features/chat/message/thinking_block.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr auto kThought = "The user asks how long the batch should be. Ordering cost c and holding cost h "
                          "trade against each other, so the optimum sits where both grow alike: b* = sqrt(2c/h).\n"
                          "Check the units before answering, and mention that the numbers come from one machine.";

QLabel *label(const QString &text, const VexarinTextStyle &style, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(style.font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

} // namespace

QWidget *makeThinkingPage(const AppTheme &theme)
{
    auto *page = makeBackgroundPage(theme);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(32, 24, 32, 24);
    column->setSpacing(6);
    const AppStrings strings;

    struct State {
        const char *caption;
        QString text;
        bool live;
        bool opened; // the user toggled the header once
        const char *answer;
    };
    const State states[] = {
        {"Live", QString::fromUtf8(kThought).left(140), true, false, ""},
        {"Live, nothing written yet", QString(), true, false, ""},
        {"Finished (collapsed)", QString::fromUtf8(kThought), false, false,
         "Order in batches of about 45 units: that is where ordering and holding costs meet."},
        {"Finished, opened by the user", QString::fromUtf8(kThought), false, true,
         "Order in batches of about 45 units: that is where ordering and holding costs meet."},
    };
    for (const State &s : states) {
        column->addWidget(label(QString::fromUtf8(s.caption), theme.text[VexarinTextTheme::LabelMedium],
                                theme.colors.primary, page));
        auto *block = new ThinkingBlock(s.text, s.live, theme, strings, page);
        if (s.opened) {
            if (auto *header = block->findChild<QAbstractButton *>(QStringLiteral("thinking-toggle")))
                header->click();
        }
        column->addWidget(block);
        if (*s.answer)
            column->addWidget(label(QString::fromUtf8(s.answer), theme.text[VexarinTextTheme::BodyLarge],
                                    theme.colors.onSurface, page));
        column->addSpacing(18);
    }
    column->addStretch(1);
    return page;
}

} // namespace lumaroq
