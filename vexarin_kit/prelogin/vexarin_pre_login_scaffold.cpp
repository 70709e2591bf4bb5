#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"

#include "vexarin_kit/fold/vexarin_hinge_safe_area.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QSpacerItem>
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
//
// The 96 below give way before the page asks for a bar: a bar that scrolls through empty space
// alone says there is more to see when everything is in sight. They are a spacer under the content
// that shrinks, and the page asks for them only when the content and the space above do not fit
// anyway; scrolled to its end, such a page has its whole 96 below.
class Page : public QWidget {
public:
    explicit Page(int maxWidth) : m_maxWidth(maxWidth) {}

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const QMargins m = marginsFor(w);
        QLayoutItem *content = this->content();
        const int inner = std::max(0, w - m.left() - m.right());
        int h = 0;
        if (content)
            h = content->hasHeightForWidth() ? content->heightForWidth(inner) : content->sizeHint().height();
        return heightAround(h);
    }
    QSize minimumSizeHint() const override
    {
        QLayoutItem *content = this->content();
        if (!content)
            return {2 * VexarinPreLoginScaffold::sideSpace, 0};
        const QSize least = content->minimumSize();
        // Content of a fixed height needs it; wrapped content's height comes from heightForWidth.
        const int h = content->hasHeightForWidth() ? 0 : heightAround(least.height());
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
    QLayoutItem *content() const
    {
        QLayoutItem *content = layout() ? layout()->itemAt(0) : nullptr;
        return content && !content->isEmpty() ? content : nullptr;
    }

    // The page's height around content of that height, in the room the scroll area has.
    int heightAround(int contentHeight) const
    {
        const int least = VexarinPreLoginScaffold::topSpace + contentHeight;
        const int full = least + VexarinPreLoginScaffold::bottomSpace;
        const auto *viewport = parentWidget();
        const auto *area = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
        const int room = area ? area->maximumViewportSize().height() : 0;
        return least <= room ? std::min(full, room) : full;
    }

    // The space below is the spacer's, not a margin.
    QMargins marginsFor(int w) const
    {
        const int left = std::max(VexarinPreLoginScaffold::sideSpace, (w - m_maxWidth) / 2);
        const int right = std::max(VexarinPreLoginScaffold::sideSpace, w - m_maxWidth - left);
        return {left, VexarinPreLoginScaffold::topSpace, right, 0};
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
    column->setContentsMargins(sideSpace, topSpace, sideSpace, 0);
    column->setSpacing(0);
    if (m_child)
        column->addWidget(m_child);
    // It shrinks before the content does and never grows: what room is left goes to the stretch.
    column->addSpacerItem(new QSpacerItem(0, bottomSpace, QSizePolicy::Minimum, QSizePolicy::Maximum));
    column->addStretch(1);
    m_scroll->setWidget(page);
}
