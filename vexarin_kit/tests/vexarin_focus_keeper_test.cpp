#include "vexarin_kit/ui/vexarin_focus_keeper.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

[[maybe_unused]] static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A page as the program builds one: its Back first in the window, then a content whose widgets are built again, then
// a control after it. Rebuilt widgets join the window's focus chain at its end, so that Qt, left to itself, passes the
// focus of a hidden one on to Back.
class VexarinFocusKeeperTest : public ::testing::Test {
protected:
    // A widget of the content: a button, a disabled button, a field, or a text ("text:words").
    struct Part {
        const char *key;
        const char *kind = "button";
    };

    void SetUp() override
    {
        auto *column = new QVBoxLayout(&window);
        back = new QToolButton(&window);
        back->setObjectName(QStringLiteral("back"));
        back->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(back);
        content = new QWidget(&window);
        content->setObjectName(QStringLiteral("content"));
        rows = new QVBoxLayout(content);
        column->addWidget(content);
        after = new QPushButton(QStringLiteral("After"), &window);
        after->setObjectName(QStringLiteral("after"));
        column->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        keeper = new VexarinFocusKeeper(content, [this] { return fallback; });
        QObject::connect(qApp, &QApplication::focusChanged, &window, [this](QWidget *, QWidget *now) {
            if (now == back)
                backTookFocus = true;
        });
    }

    // Builds the content anew as the pages do: the old widgets are hidden and deleted later, the new ones laid out
    // (and shown by the layout once the event loop runs).
    void build(std::initializer_list<Part> parts) { add(parts, true); }

    void add(std::initializer_list<Part> parts, bool anew = false)
    {
        while (QLayoutItem *item = anew ? rows->takeAt(0) : nullptr) {
            if (QWidget *w = item->widget()) {
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete item;
        }
        for (const Part &part : parts) {
            const QString kind = QString::fromLatin1(part.kind);
            QWidget *w = nullptr;
            if (kind == QStringLiteral("field")) {
                w = new QPlainTextEdit(content);
            } else if (kind.startsWith(QStringLiteral("text:"))) {
                w = new QLabel(kind.mid(5), content);
            } else {
                w = new QPushButton(QString::fromLatin1(part.key), content);
                w->setEnabled(kind != QStringLiteral("disabled"));
            }
            w->setObjectName(QString::fromLatin1(part.key));
            rows->addWidget(w);
        }
    }

    void shown(std::initializer_list<Part> parts)
    {
        build(parts);
        QCoreApplication::sendPostedEvents();
    }

    QWidget *part(const char *key) const { return content->findChild<QWidget *>(QString::fromLatin1(key)); }

    void focusOn(QWidget *w)
    {
        ASSERT_TRUE(w);
        w->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w);
        backTookFocus = false;
    }

    static QString keyOf(const QWidget *w) { return w ? w->objectName() : QStringLiteral("(nothing)"); }
    static QString focused() { return keyOf(QApplication::focusWidget()); }

    QWidget window;
    QToolButton *back = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *rows = nullptr;
    QPushButton *after = nullptr;
    VexarinFocusKeeper *keeper = nullptr;
    QWidget *fallback = nullptr;
    bool backTookFocus = false;
};

TEST_F(VexarinFocusKeeperTest, AFocusTheRebuildTookGoesToItsOwnKeyOrANeighbourAndNeverToTheNavigation)
{
    struct Case {
        const char *why;
        std::initializer_list<Part> before;
        const char *focused;
        std::initializer_list<Part> after;
        const char *expected;
    };
    const Case cases[] = {
        {"the control of the same key, built again", {{"a"}, {"b"}, {"c"}}, "b", {{"a"}, {"b"}, {"c"}}, "b"},
        {"the row that took the place of the one that went", {{"a"}, {"b"}, {"c"}}, "b", {{"a"}, {"c"}}, "c"},
        {"the one before, when the last went", {{"a"}, {"b"}, {"c"}}, "c", {{"a"}, {"b"}}, "b"},
        {"past neighbours that went too", {{"a"}, {"b"}, {"c"}, {"d"}}, "b", {{"a"}, {"d"}}, "d"},
        {"not a neighbour left disabled", {{"a"}, {"b"}, {"c"}}, "b", {{"a"}, {"c", "disabled"}}, "a"},
        {"the first control, when none of its neighbours is left", {{"a"}, {"b"}}, "b", {{"x"}, {"y"}}, "x"},
        {"the text that says what the content now shows", {{"a"}}, "a", {{"empty", "text:Nothing archived"}}, "empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        shown(c.before);
        focusOn(part(c.focused));
        {
            const auto handover = keeper->rebuilding();
            build(c.after);
        }
        EXPECT_EQ(focused(), QString::fromLatin1(c.expected));
        EXPECT_TRUE(content->isAncestorOf(QApplication::focusWidget()));
        EXPECT_FALSE(backTookFocus) << "not even for a moment";
    }
}

TEST_F(VexarinFocusKeeperTest, TheNeighboursAreThoseOnScreenNotThoseOfTheFocusChain)
{
    // A row built again at the top joins the focus chain at its end, after the last row.
    shown({{"a"}, {"b"}, {"c"}});
    delete part("a");
    auto *top = new QPushButton(QStringLiteral("a2"), content);
    top->setObjectName(QStringLiteral("a2"));
    rows->insertWidget(0, top);
    QCoreApplication::sendPostedEvents();
    focusOn(part("c"));
    {
        const auto handover = keeper->rebuilding();
        part("c")->hide();
    }
    EXPECT_EQ(focused(), QStringLiteral("b")) << "the one above the last row, not the top one";
}

TEST_F(VexarinFocusKeeperTest, WhatTheActionMadeOrTheFallbackComesBeforeTheNeighbours)
{
    shown({{"a"}, {"b"}, {"c"}});
    focusOn(part("b"));
    {
        auto handover = keeper->rebuilding();
        build({{"a"}, {"c"}, {"made"}});
        handover.prefer(QStringLiteral("made"));
    }
    EXPECT_EQ(focused(), QStringLiteral("made")) << "what the action made";

    shown({{"a"}, {"b"}, {"home", "field"}});
    fallback = part("home");
    focusOn(part("b"));
    {
        const auto handover = keeper->rebuilding();
        build({{"a"}, {"c"}, {"home", "field"}});
        fallback = part("home");
    }
    EXPECT_EQ(focused(), QStringLiteral("home")) << "the fallback";
}

TEST_F(VexarinFocusKeeperTest, AControlItsOwnActionLeftDisabledHandsTheFocusBackToTheFieldBeforeIt)
{
    shown({{"instructions", "field"}, {"save"}, {"upload"}});
    focusOn(part("save"));
    {
        const auto handover = keeper->rebuilding();
        part("save")->setEnabled(false);
    }
    EXPECT_EQ(focused(), QStringLiteral("instructions")) << "not Upload, which follows it";

    // Enabled again by a later change while the focus waits where it was put: Save has it back.
    {
        const auto handover = keeper->rebuilding();
        part("save")->setEnabled(true);
    }
    EXPECT_EQ(focused(), QStringLiteral("save"));
}

TEST_F(VexarinFocusKeeperTest, AControlALaterRebuildBringsBackGetsTheFocusBackUnlessTheUserMovedIt)
{
    for (const bool userMoved : {false, true}) {
        SCOPED_TRACE(userMoved ? "the user moved the focus meanwhile" : "the focus waited where it was put");
        shown({{"connect-drive"}, {"connect-mail"}});
        focusOn(part("connect-drive"));
        {
            // Busy: a spinner in place of the button.
            const auto handover = keeper->rebuilding();
            build({{"busy-drive", "text:"}, {"connect-mail"}});
        }
        ASSERT_EQ(focused(), QStringLiteral("connect-mail"));
        if (userMoved)
            after->setFocus(Qt::TabFocusReason);
        {
            const auto handover = keeper->rebuilding();
            build({{"connect-drive"}, {"connect-mail"}});
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(focused(), userMoved ? QStringLiteral("after") : QStringLiteral("connect-drive"));
    }
}

TEST_F(VexarinFocusKeeperTest, AFocusTheChangeLeftAloneOrThatWasElsewhereIsNotTouched)
{
    shown({{"field", "field"}, {"b"}});
    auto *field = part("field");
    focusOn(field);
    int focusEvents = 0;
    const auto connection = QObject::connect(qApp, &QApplication::focusChanged, &window, [&] { ++focusEvents; });
    {
        const auto handover = keeper->rebuilding();
        part("b")->setEnabled(false);
        part("b")->setEnabled(true);
    }
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(focusEvents, 0) << "a reader hears nothing";

    focusOn(after);
    {
        const auto handover = keeper->rebuilding();
        build({{"x"}});
    }
    EXPECT_EQ(QApplication::focusWidget(), after);
    QObject::disconnect(connection);

    // A control elsewhere that the same change hides is not the content's to catch: Qt passes it on.
    focusOn(back);
    {
        const auto handover = keeper->rebuilding();
        build({{"y"}});
        back->hide();
    }
    EXPECT_FALSE(content->isAncestorOf(QApplication::focusWidget())) << focused().toStdString();
}

TEST_F(VexarinFocusKeeperTest, FocusGoesToWhatAnActionMadeOnlyWhileTheUserWorksInThePart)
{
    shown({{"field", "field"}, {"add"}});
    focusOn(part("field"));
    add({{"note-1"}});
    EXPECT_TRUE(keeper->focus(QStringLiteral("note-1"))) << "a row just laid out";
    EXPECT_EQ(focused(), QStringLiteral("note-1"));

    focusOn(after);
    EXPECT_FALSE(keeper->focus(QStringLiteral("add")));
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_FALSE(keeper->focus(QStringLiteral("gone")));
}

TEST_F(VexarinFocusKeeperTest, AWidgetAskedForTheFocusWhileHiddenTakesItWhenItShows)
{
    for (const bool userMoved : {false, true}) {
        SCOPED_TRACE(userMoved ? "the user moved the focus meanwhile" : "nothing moved it");
        shown({{"composer", "field"}});
        QWidget *composer = part("composer");
        composer->hide();
        focusOn(back);
        vexarinFocusWhenShown(composer);
        EXPECT_EQ(QApplication::focusWidget(), back) << "not while hidden";
        if (userMoved)
            after->setFocus(Qt::TabFocusReason);
        composer->show();
        EXPECT_EQ(QApplication::focusWidget(), userMoved ? static_cast<QWidget *>(after) : composer);
    }
}

} // namespace
