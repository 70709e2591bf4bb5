#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace lumaroq {

class DesktopController;

// The compact quick-ask window's content: on the surface colour, one prompt line. Enter hands a
// non-blank question to the controller; Escape cancels quick ask. Made anew each time quick ask
// opens, so the field starts empty.
class QuickAskView : public QWidget {
    Q_OBJECT
public:
    explicit QuickAskView(DesktopController &controller, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void submit();

    DesktopController &m_controller;
    QLineEdit *m_field;
};

// The one layer around the root navigator through which the desktop integration lays its quick-ask
// window over the program. Without a desktop controller it shows its child alone (an empty box when
// there is none). While quick ask is active the child is kept but hidden, and stays laid out at the
// window's full size, so that nothing reflows into the small window and the chat comes back at once,
// as it was, even while the window has not grown back yet.
class QuickAskLayer : public QWidget {
    Q_OBJECT
public:
    QuickAskLayer(DesktopController *desktop, QWidget *child, QWidget *parent = nullptr);

    DesktopController *desktop() const { return m_desktop; }
    QWidget *child() const { return m_child; }
    // The prompt while quick ask is active, else null.
    QuickAskView *view() const { return m_view; }
    // The size the child is laid out at now.
    QSize childSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    DesktopController *m_desktop;
    QPointer<QWidget> m_child;
    QPointer<QuickAskView> m_view;
    std::optional<QSize> m_fullSize;
    std::optional<QSize> m_compactSize;
};

} // namespace lumaroq
