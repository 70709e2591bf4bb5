#pragma once

// Small screens for the tests of Tab's order and of the focus kept in view.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace focus_screens {

// Lets the layouts place what was shown or added.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

inline QPushButton *button(const char *key, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromLatin1(key), parent);
    b->setObjectName(QString::fromLatin1(key));
    return b;
}

// A home of two columns as a program builds it: the pane's controls made first, the sidebar's after them from its
// footer up, and the sidebar's "New project" made last of all and put under the projects' toggle, so that the order
// the widgets were made in is none the screen shows.
//
//   | title  [collapse] | [menu]              |
//   | [new]             |                     |
//   | [toggle]          |                     |
//   | [project]         |                     |
//   |                   |                     |
//   | [a] [b] [c]       | [field     ] [send] |
struct TwoColumns {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QHBoxLayout *columns = new QHBoxLayout(window.get());
    QWidget *sidebar = nullptr;

    explicit TwoColumns(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window->setLayoutDirection(direction);
        auto *pane = new QWidget(window.get());
        auto *menu = button("menu", pane);
        auto *field = new QLineEdit(pane);
        field->setObjectName(QStringLiteral("field"));
        auto *send = button("send", pane);
        auto *paneColumn = new QVBoxLayout(pane);
        paneColumn->addWidget(menu, 0, Qt::AlignLeading);
        paneColumn->addStretch(1);
        auto *composer = new QHBoxLayout;
        composer->addWidget(field, 1);
        composer->addWidget(send);
        paneColumn->addLayout(composer);
        columns->addWidget(pane, 1);
        buildSidebar();
        window->resize(700, 420);
    }

    // The sidebar, made again as it is when it slides back in: after everything else.
    void buildSidebar()
    {
        delete sidebar;
        sidebar = new QWidget(window.get());
        sidebar->setFixedWidth(240);
        auto *a = button("a", sidebar);
        auto *b = button("b", sidebar);
        auto *c = button("c", sidebar);
        auto *title = new QLabel(QStringLiteral("Title"), sidebar);
        auto *collapse = new QToolButton(sidebar);
        collapse->setObjectName(QStringLiteral("collapse"));
        auto *fresh = button("new", sidebar);
        auto *toggle = button("toggle", sidebar);
        auto *column = new QVBoxLayout(sidebar);
        auto *header = new QHBoxLayout;
        header->addWidget(title, 1);
        header->addWidget(collapse);
        column->addLayout(header);
        column->addWidget(fresh);
        column->addWidget(toggle);
        column->addStretch(1);
        auto *footer = new QHBoxLayout;
        footer->addWidget(a);
        footer->addWidget(b);
        footer->addWidget(c);
        footer->addStretch(1);
        column->addLayout(footer);
        column->insertWidget(3, button("project", sidebar));
        columns->insertWidget(0, sidebar);
        if (window->isVisible())
            sidebar->show();
        settle();
    }

    void show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        QTest::qWaitForWindowActive(window.get());
        settle();
    }
};

// A column that scrolls, between a control before it and one after it: twelve rows of a button each, 100 apart,
// and a tall gap without any control in the middle.
struct ScrolledColumn {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton *before = button("before", window.get());
    QScrollArea *area = new QScrollArea(window.get());
    QWidget *content = new QWidget;
    QPushButton *after = button("after", window.get());
    QList<QPushButton *> rows;

    ScrolledColumn()
    {
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(before);
        column->addWidget(area, 1);
        column->addWidget(after);
        auto *inside = new QVBoxLayout(content);
        inside->setSpacing(0);
        for (int i = 0; i < 12; ++i) {
            auto *row = button(QStringLiteral("row-%1").arg(i).toLatin1().constData(), content);
            row->setFixedHeight(40);
            inside->addWidget(row);
            inside->addSpacing(i == 5 ? 900 : 60);
            rows.append(row);
        }
        area->setWidgetResizable(true);
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidget(content);
        window->resize(400, 300);
    }

    void show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        QTest::qWaitForWindowActive(window.get());
        settle();
    }

    QScrollBar *bar() const { return area->verticalScrollBar(); }

    // The widget's place in the area's view, and whether all of it is seen there.
    QRect inView(const QWidget *w) const { return {w->mapTo(area->viewport(), QPoint()), w->size()}; }
    bool seen(const QWidget *w) const { return area->viewport()->rect().contains(inView(w)); }
};

} // namespace focus_screens
