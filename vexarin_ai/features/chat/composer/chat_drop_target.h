#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QMimeData;

namespace lumaroq {

struct AppLocalizations;

// Laid over a drop target while files are dragged over it ("drop-highlight"): a faint tint of the
// primary colour with a card in the middle saying where files go. Pointer events pass through.
class DropHighlight : public QWidget {
    Q_OBJECT
public:
    DropHighlight(const AppLocalizations &l10n, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
};

// Accepts files dragged onto its child: the highlight shows while files are over it and `accepts`
// allows it, and a drop asks `accepts` again before onDrop gets the files' full paths.
class ChatDropTarget : public QWidget {
    Q_OBJECT
public:
    using OnDrop = std::function<void(const QStringList &paths)>;
    using Accepts = std::function<bool()>;

    // accepts: none means always.
    ChatDropTarget(const AppLocalizations &l10n, QWidget *child, OnDrop onDrop, Accepts accepts = {},
                   QWidget *parent = nullptr);

    bool highlighted() const { return m_highlighted; }
    QWidget *child() const { return m_child; }
    DropHighlight *highlight() const { return m_highlight; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool allows() const { return !m_accepts || m_accepts(); }
    void setHighlighted(bool on);

    QWidget *m_child;
    OnDrop m_onDrop;
    Accepts m_accepts;
    DropHighlight *m_highlight;
    bool m_highlighted = false;
};

// The local files a drag carries, in its order.
QStringList droppedPaths(const QMimeData *mime);

} // namespace lumaroq
