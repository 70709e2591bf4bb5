#pragma once

#include "vexarin_kit/api/vexarin_shared_future.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QStackedWidget;
class VexarinDialog;

// A stack of pages shown one at a time. Pushing a page gives a task that completes with the result
// the page is popped with, or with none (an invalid QVariant) when it leaves any other way: popped to
// the first page, deleted, or the navigator destroyed. The navigator owns its pages and deletes them
// (deleteLater) once they have left, so a page may pop itself from one of its own handlers.
//
// Dialogs and sheets opened over a page count as lying on top of it, as the user sees it: while one is
// shown no page is current (a dialog whose page is covered by a later page is hidden with it and
// does not count), and popping to the first page closes them too.
class VexarinNavigator : public QWidget {
    Q_OBJECT
public:
    explicit VexarinNavigator(QWidget *parent = nullptr);
    // Pending pushes complete with none once control is back in the event loop, so that their
    // callers never run on a half-destroyed navigator.
    ~VexarinNavigator() override;

    // The navigator whose page holds w (also through dialogs opened from that page), or null.
    static VexarinNavigator *of(const QWidget *w);

    // Shows page on top and takes ownership of it. A null page, or one already on the stack,
    // completes with none at once and changes nothing.
    QCoro::Task<QVariant> push(QWidget *page);
    // Removes the top page, completing its push with result. The first page is never popped: gives
    // false and changes nothing when there is nothing above it.
    bool pop(QVariant result = {});
    bool canPop() const { return m_pages.size() > 1; }
    // Closes every dialog over the pages and every page above the first (their pushes complete with
    // none).
    void popToFirst();
    // As popToFirst, but the page `kept` and its dialogs stay, now right above the first page; as
    // popToFirst when `kept` is not a page above the first.
    void popToFirstKeeping(const QWidget *kept);
    // As push, but the page goes just below the page `above`, which stays on top; as push when
    // `above` is not a page above the first.
    QCoro::Task<QVariant> pushBelow(QWidget *page, const QWidget *above);

    // True when w is the top page or lies on it and no dialog is shown over the navigator.
    bool isCurrent(const QWidget *w) const;
    QWidget *current() const;
    int depth() const { return static_cast<int>(m_pages.size()); }

signals:
    // The top page changed, or a dialog opened or closed over the navigator.
    void currentChanged();

private:
    friend class VexarinDialog;

    struct Page {
        QPointer<QWidget> widget;
        VexarinSharedFuture<QVariant> done;
        // Where the keyboard focus was when a page was pushed over this one, to put it back.
        QPointer<QWidget> focus;
        QMetaObject::Connection destroyed;
    };

    // Adds the page on top, or at the index below the top when one is given.
    VexarinSharedFuture<QVariant> add(QWidget *page, qsizetype at = -1);
    qsizetype indexOf(const QWidget *page) const;
    // Takes the pages from index on off the stack; the caller completes their futures once the
    // navigator is consistent again, since a completion resumes caller code at once.
    QList<Page> takeFrom(qsizetype index);
    // Removes pages already taken off the list from the stack and deletes them.
    void release(const QList<Page> &taken);
    // Shows the top page; moveFocus puts the keyboard focus back where it was on that page.
    void revealTop(bool moveFocus);
    bool focusIsHere() const;
    void pageDestroyed(QObject *page);
    void closeDialogsOver(const QList<Page> &pages);

    void attach(VexarinDialog *dialog);
    void detach(VexarinDialog *dialog);

    QStackedWidget *m_stack;
    QList<Page> m_pages;
    QList<QPointer<VexarinDialog>> m_dialogs;
};
