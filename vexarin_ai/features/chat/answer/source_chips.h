#pragma once

#include "vexarin_ai/api/records/source.h"
#include "vexarin_ai/features/chat/answer/answer_context.h"
#include "vexarin_ai/features/chat/answer/markdown_style_sheet.h"

#include <QWidget>

#include <functional>

namespace lumaroq {

// The row of an answer's sources under it, in the order of their first citation: one chip per source ("n · site",
// tooltip the title, a tap opens its link; a source without one does not react), the first 6 until the toggle
// chip shows them all. Chips flow in rows.
class SourceChips : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCollapsedCount = 6;

    SourceChips(const QString &messageId, const QList<Source> &sources, std::function<void(const QUrl &)> opener,
                const QString &answerText, const MarkdownStyleSheet &style, const AppStrings &strings,
                QWidget *parent = nullptr);

    bool expanded() const { return m_expanded; }
    // Takes the expanded state from the store and writes every toggle back to it, under the
    // message id.
    void setExpandedStore(ExpandedSources store);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    int place(int width, bool move) const;

    QString m_messageId;
    QList<Source> m_ordered;
    std::function<void(const QUrl &)> m_opener;
    MarkdownStyleSheet m_style;
    AppStrings m_strings;
    bool m_expanded = false;
    ExpandedSources m_store;
    QList<QWidget *> m_chips;
};

} // namespace lumaroq
