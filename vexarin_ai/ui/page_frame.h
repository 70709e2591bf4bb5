#pragma once

#include "vexarin_kit/ui/vexarin_focus_keeper.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QToolButton;

namespace lumaroq {

struct AppLocalizations;
class OneLineLabel;

// The frame of a page pushed on the navigator: an app bar (the back arrow, the page's title on one
// line, the page's actions at the end) over a body that shows one of three things: a progress ring,
// a failure with a retry, or the page's column. The column scrolls, and its side margins keep its
// content at most contentWidth() wide and centred.
//
// A page derives from it and builds its column; restyle() is called when the house style changes,
// so that the page builds its contents again in the new colours. Escape, when nothing inside the page
// took it, goes back as the arrow does.
//
// Key texts, from the key the page gives: key + "-page" (the frame), key + "-bar", key + "-back",
// key + "-title", key + "-loading" (made on the first showProgress) and key + "-refresh" (the
// reload button, when the page adds one).
//
// The body keeps the keyboard focus (VexarinFocusKeeper) when what it shows changes: a column built again gives it to
// the control of the same key, or to a neighbour of one that went, never to the bar's arrow. A page brackets its own
// changes of the column with focusKeeper().rebuilding().
class PageFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 16;

    PageFrame(const QString &key, const QString &backTip, QWidget *parent = nullptr);

    OneLineLabel *title() const { return m_title; }
    // Adds a control at the end of the bar, after those added before.
    void addBarAction(QWidget *action);
    // The desktop form of pulling a list down to reload: a reload button at the end of the bar, and F5.
    QToolButton *addReload(const QString &tip, std::function<void()> reload);

    void showProgress();
    // Replaces the failure shown before; the old one goes later, as its retry button may be the one
    // whose press asked for the new one.
    void showFailure(const AppLocalizations &l10n, std::exception_ptr error, std::function<void()> retry);
    // Installs and shows the column, keeping the scroll position. The one before goes later, for
    // the same reason. The column's layout keeps its own top and bottom margins.
    void setColumn(QWidget *column);
    void showColumn();
    QWidget *column() const { return m_column; }

    int contentWidth() const { return m_contentWidth; }
    // The widest the column's content may be; the readable width less the padding unless set.
    void setContentWidth(int width);

protected:
    virtual void restyle() {}
    VexarinFocusKeeper &focusKeeper() { return *m_focus; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeColumn();
    void recolourBar();

    QString m_key;
    QToolButton *m_back = nullptr;
    OneLineLabel *m_title = nullptr;
    QHBoxLayout *m_bar = nullptr;
    QToolButton *m_reload = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_failure = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QWidget> m_column;
    VexarinFocusKeeper *m_focus = nullptr;
    int m_contentWidth;
};

} // namespace lumaroq
