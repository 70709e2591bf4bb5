#pragma once

#include "vexarin_ai/features/chat/answer/selectable_text.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <optional>

namespace lumaroq {

using LinkOpener = std::function<void(const QUrl &)>;

// One run of rich text of an answer (a paragraph, a heading, a table) drawn from its own text document, as tall as
// its text at the width it is given. Items inside the text (formulas, citation chips) carry key texts that tests
// query with items(). A tap on a link passes its address to AssistantMarkdown::linkTarget and opens what that
// accepts; anything else does nothing. The text is not selectable on its own: the chat list's selection paints
// through it.
class MarkdownTextView : public QWidget, public SelectableText {
    Q_OBJECT
public:
    explicit MarkdownTextView(LinkOpener opener, QWidget *parent = nullptr);

    QTextDocument *document() { return &m_document; }
    const QTextDocument *document() const { return &m_document; }
    // Call before changing the document: the edits between this and contentChanged() are laid out once, when the
    // view is next measured or painted, and not at each insertion.
    void startChange();
    // Call after changing the document: lays it out again.
    void contentChanged();

    struct Item {
        QString key;
        QRectF rect;     // in this view
        QString toolTip;
        QString href;    // the link a tap opens, or empty
    };
    QList<Item> items() const;
    // Every piece of link text with its address (keyed or not), for finding a link to tap.
    QList<Item> anchors() const;
    std::optional<Item> item(const QString &key) const;
    // The address of the link at the point, or empty.
    QString anchorAt(const QPointF &pos) const;
    // Whether a tap on a link to the address opens anything; openLink opens it as the tap does.
    static bool opens(const QString &href);
    void openLink(const QString &href) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QWidget *textWidget() override { return this; }
    const QTextDocument &textDocument() const override;
    QPointF textOrigin() const override { return {}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutAt(qreal width) const;
    void followDirection();
    QList<Item> collect(bool anchors) const;
    QTextCharFormat formatAt(const QPointF &pos) const;

    LinkOpener m_opener;
    mutable QTextDocument m_document;
    mutable qreal m_layoutWidth = -1;
    mutable QHash<int, int> m_heights; // by width, until the content changes
    QString m_pressed;
    QSet<QString> m_mathKeys; // the formulas of the text, as MathCache keys them
};

} // namespace lumaroq
