#include "gallery/bubble_page.h"

#include "vexarin_ai/features/chat/message/message_bubble.h"
#include "vexarin_ai/features/chat/message/read_aloud_controller.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr auto kAnswer = R"(Batching helps until the cache is full [1], and latency follows the same curve [2].

- Build the tool with `make`.
- Run it three times and keep the median.

```python
def knee(c, h):
    return (2 * c / h) ** 0.5
```)";

Message message(const QString &id, MessageRole role, const QString &content,
                MessageStatus status = MessageStatus::complete)
{
    Message m;
    m.id = id;
    m.role = role;
    m.content = content;
    m.status = status;
    return m;
}

QList<Source> sources()
{
    QList<Source> out;
    const char *sites[] = {"caches.example", "latency.example"};
    for (int n = 1; n <= 2; ++n) {
        Source s;
        s.n = n;
        s.site = QString::fromLatin1(sites[n - 1]);
        s.url = QStringLiteral("https://%1/").arg(s.site);
        s.title = QStringLiteral("On %1").arg(s.site);
        out.append(s);
    }
    return out;
}

Receipt mixedReceipt()
{
    Receipt r;
    r.steps = 3;
    r.tier = QStringLiteral("standard");
    r.amountEur = 0.0021;
    r.apiPriceEur = 0.0042;
    r.funded = {{QStringLiteral("free"), 0.001}, {QStringLiteral("balance"), 0.0011}};
    r.savedPct = 41.5;
    r.toolsUnavailable = true;
    return r;
}

// The pointer over a message, as if the user hovered it: its action row shows.
void hover(MessageBubble *bubble, const QString &buttonKey)
{
    QTimer::singleShot(50, bubble, [bubble, buttonKey] {
        auto *button = bubble->findChild<QToolButton *>(buttonKey);
        QWidget *area = button && button->parentWidget() ? button->parentWidget()->parentWidget() : nullptr;
        if (!area)
            return;
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(area, &enter);
    });
}

MessageBubble *add(QVBoxLayout *column, QWidget *page, MessageBubbleInputs inputs)
{
    auto *bubble = new MessageBubble(page);
    bubble->setInputs(std::move(inputs));
    column->addWidget(bubble);
    column->addSpacing(24);
    return bubble;
}

void actions(MessageBubbleInputs &in)
{
    in.onFork = [] {};
    in.onUndo = [] {};
    in.onEdit = [] {};
    in.onRegenerate = [] {};
    in.onRetryStronger = [] {};
}

} // namespace

QStringList bubblePageStates()
{
    return {QStringLiteral("user"), QStringLiteral("editor"), QStringLiteral("running"), QStringLiteral("finished"),
            QStringLiteral("error")};
}

QWidget *makeBubblePage(const QString &state, const AppTheme &theme)
{
    if (!bubblePageStates().contains(state))
        return nullptr;
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette p = page->palette();
    p.setColor(QPalette::Window, theme.pageBackground);
    page->setPalette(p);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(30, 24, 30, 24);
    column->setSpacing(0);

    if (state == QLatin1String("user")) {
        MessageBubbleInputs in {.message = message("u1", MessageRole::user,
                                                   "Why does the batch size matter?\nKeep it short, please.")};
        actions(in);
        hover(add(column, page, std::move(in)), QStringLiteral("edit-message-u1"));
        add(column, page, {.message = message("u2", MessageRole::user, "A message that can only be branched."),
                           .onFork = [] {}});
        add(column, page,
            {.message = message("u3", MessageRole::user,
                                QStringLiteral("A longer message runs up to four fifths of the width and then wraps "
                                               "onto further lines, keeping to the end side of the chat like the "
                                               "others. <b>Markup</b> shows as typed."))});
    } else if (state == QLatin1String("editor")) {
        add(column, page, {.message = message("u0", MessageRole::user, "An earlier message.")});
        add(column, page,
            {.message = message("u1", MessageRole::user, "How long should a batch be?"),
             .onEdit = [] {},
             .editing = true,
             .editDraft = QStringLiteral("How long should a batch be,\nand why does the cache care?"),
             .onSubmitEdit = [](const QString &) {},
             .onCancelEdit = [] {}});
    } else if (state == QLatin1String("running")) {
        add(column, page, {.message = message("u1", MessageRole::user, "Summarise the measurements.")});
        add(column, page, {.message = message("a1", MessageRole::assistant, ""), .isCurrent = true});
        add(column, page,
            {.message = message("a2", MessageRole::assistant,
                                "<think>The user wants the knee of the curve. Ordering and holding costs meet "
                                "where both grow alike"),
             .isCurrent = true});
        add(column, page,
            {.message = message("a3", MessageRole::assistant, QString::fromUtf8(kAnswer).left(150)), .isCurrent = true});
    } else if (state == QLatin1String("finished")) {
        add(column, page, {.message = message("u1", MessageRole::user, "Summarise the measurements.")});
        Message m = message("a1", MessageRole::assistant,
                            QStringLiteral("<think>Check the units first.</think>\n") + QString::fromUtf8(kAnswer));
        m.sources = sources();
        m.receipt = mixedReceipt();
        m.canRetryStronger = true;
        MessageBubbleInputs in {.message = m};
        actions(in);
        hover(add(column, page, std::move(in)), QStringLiteral("copy-reply-a1"));
    } else {
        MessageBubbleInputs failed {.message = message("a1", MessageRole::assistant, "", MessageStatus::error)};
        actions(failed);
        failed.message.canRetryStronger = true;
        hover(add(column, page, std::move(failed)), QStringLiteral("fork-a1"));
        MessageBubbleInputs partial {
            .message = message("a2", MessageRole::assistant, "The first half of an answer that was cut",
                               MessageStatus::error)};
        actions(partial);
        add(column, page, std::move(partial));
    }
    column->addStretch(1);
    return page;
}

} // namespace lumaroq
