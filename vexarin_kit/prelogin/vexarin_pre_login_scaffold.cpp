#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"

#include "vexarin_kit/fold/vexarin_hinge_safe_area.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The scrolled page: its side margins grow past 24 so that the column is at most the limit wide
// and centred, and shrink back to 24 when the window is narrower.
//
// The scroll area decides on its bar from the page's height for the viewport's width and its
// least height. Both are answered here for the margins of that width: the layout alone would
// answer with the margins of the last width, and its least height adds up every wrapped text at
// its narrowest (one word a line), so a page that fits would still get a bar and one that does not
// might be laid out too short for its last lines.
class Page : public QWidget {
public:
    explicit Page(int maxWidth) : m_maxWidth(maxWidth) {}

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const QMargins m = marginsFor(w);
        QLayoutItem *content = layout() ? layout()->itemAt(0) : nullptr;
        const int inner = std::max(0, w - m.left() - m.right());
        int h = 0;
        if (content && !content->isEmpty())
            h = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
        return m.top() + h + m.bottom();
    }
    QSize minimumSizeHint() const override
    {
        QLayoutItem *content = layout() ? layout()->itemAt(0) : nullptr;
        if (!content || content->isEmpty())
            return {2 * VexarinPreLoginScaffold::sideSpace, 0};
        const QSize least = content->minimumSize();
        // Content of a fixed height needs it; wrapped content's height comes from heightForWidth.
        const int h = content->hasHeightForWidth()
                          ? 0
                          : least.height() + VexarinPreLoginScaffold::topSpace + VexarinPreLoginScaffold::bottomSpace;
        return {least.width() + 2 * VexarinPreLoginScaffold::sideSpace, h};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        if (auto *column = layout())
            column->setContentsMargins(marginsFor(width()));
    }

private:
    QMargins marginsFor(int w) const
    {
        const int left = std::max(VexarinPreLoginScaffold::sideSpace, (w - m_maxWidth) / 2);
        const int right = std::max(VexarinPreLoginScaffold::sideSpace, w - m_maxWidth - left);
        return {left, VexarinPreLoginScaffold::topSpace, right, VexarinPreLoginScaffold::bottomSpace};
    }

    int m_maxWidth;
};

} // namespace

VexarinPreLoginScaffold::VexarinPreLoginScaffold(QWidget *child, const DuoMediaQuery *posture, int maxWidth,
                                                 QWidget *parent)
    : QWidget(parent), m_child(child), m_maxWidth(maxWidth), m_scroll(new QScrollArea),
      m_safeArea(new VexarinHingeSafeArea(m_scroll, posture, VexarinHingeSide::larger))
{
    setObjectName(QStringLiteral("vexarin-prelogin-scaffold"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_safeArea);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *page = new Page(m_maxWidth);
    page->setObjectName(QStringLiteral("vexarin-prelogin-page"));
    page->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(sideSpace, topSpace, sideSpace, bottomSpace);
    column->setSpacing(0);
    if (m_child)
        column->addWidget(m_child);
    column->addStretch(1);
    m_scroll->setWidget(page);
}
