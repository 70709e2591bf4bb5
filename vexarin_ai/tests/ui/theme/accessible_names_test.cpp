#include "vexarin_ai/ui/theme/accessible_names.h"

#include "vexarin_ai/ui/theme/house_style.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace lumaroq;

namespace {

QString nameOf(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

TEST(AccessibleNamesTest, IconButtonsTakeTheirTipAndFieldsTheirPlaceholder)
{
    QWidget page;
    auto *line = new QHBoxLayout(&page);
    auto *send = new QToolButton(&page);
    send->setToolTip(QStringLiteral("Send"));
    auto *labelled = new QPushButton(QStringLiteral("Save"), &page);
    labelled->setToolTip(QStringLiteral("Saves the draft"));
    auto *search = new QLineEdit(&page);
    search->setPlaceholderText(QStringLiteral("Search conversations"));
    auto *composer = new QPlainTextEdit(&page);
    composer->setPlaceholderText(QStringLiteral("Ask anything"));
    auto *label = new QLabel(QStringLiteral("Email"), &page);
    auto *email = new QLineEdit(&page);
    email->setPlaceholderText(QStringLiteral("you@example.org"));
    label->setBuddy(email);
    auto *own = new QToolButton(&page);
    own->setToolTip(QStringLiteral("Attach"));
    own->setAccessibleName(QStringLiteral("Attach a file"));
    auto *rich = new QToolButton(&page);
    rich->setToolTip(QStringLiteral("<b>Voice</b> input"));
    for (QWidget *w : {static_cast<QWidget *>(send), static_cast<QWidget *>(labelled), static_cast<QWidget *>(search),
                       static_cast<QWidget *>(composer), static_cast<QWidget *>(label), static_cast<QWidget *>(email),
                       static_cast<QWidget *>(own), static_cast<QWidget *>(rich)}) {
        line->addWidget(w);
        followAccessibleName(w);
    }

    struct Case { const char *why; QWidget *widget; const char *name; };
    const Case cases[] = {
        {"an icon-only button: its tip", send, "Send"},
        {"a button with text keeps it", labelled, "Save"},
        {"a field without a label: its placeholder", search, "Search conversations"},
        {"a multi-line field too", composer, "Ask anything"},
        {"a field with a label: the label", email, "Email"},
        {"a name of the code's own stays", own, "Attach a file"},
        {"a rich tip as plain text", rich, "Voice input"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(nameOf(c.widget), QString::fromUtf8(c.name));
    }

    // The name follows the tip, and a placeholder changed before the field shows again.
    send->setToolTip(QStringLiteral("Stop"));
    EXPECT_EQ(nameOf(send), QStringLiteral("Stop"));
    own->setToolTip(QStringLiteral("Attach again"));
    EXPECT_EQ(nameOf(own), QStringLiteral("Attach a file"));
    search->setPlaceholderText(QStringLiteral("Search"));
    page.show();
    EXPECT_EQ(nameOf(search), QStringLiteral("Search"));
    labelled->setText(QString());
    labelled->hide();
    labelled->show();
    EXPECT_EQ(nameOf(labelled), QStringLiteral("Saves the draft")) << "a button that lost its text";
}

TEST(AccessibleNamesTest, TheHouseStyleNamesEveryControlItPolishes)
{
    HouseStyle style(AppTheme::of(false));
    QToolButton clear;
    clear.setToolTip(QStringLiteral("Close"));
    clear.setStyle(&style);
    clear.ensurePolished();
    EXPECT_EQ(nameOf(&clear), QStringLiteral("Close"));

    // A scroll area is no Tab stop without a name; one that chose its own policy keeps it.
    QScrollArea frame;
    QScrollArea clickable;
    clickable.setFocusPolicy(Qt::ClickFocus);
    for (QScrollArea *area : {&frame, &clickable}) {
        area->setStyle(&style);
        area->ensurePolished();
    }
    EXPECT_EQ(frame.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(clickable.focusPolicy(), Qt::ClickFocus);
}
