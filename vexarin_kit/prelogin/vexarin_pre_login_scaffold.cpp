#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"

#include "vexarin_kit/fold/vexarin_hinge_safe_area.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The scrolled page: its side margins grow past 24 so that the column is at most the limit wide
// and centred, and shrink back to 24 when the window is narrower.
class Page : public QWidget {
public:
    explicit Page(int maxWidth) : m_maxWidth(maxWidth) {}

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const int w = width();
        const int left = std::max(VexarinPreLoginScaffold::sideSpace, (w - m_maxWidth) / 2);
        const int right = std::max(VexarinPreLoginScaffold::sideSpace, w - m_maxWidth - left);
        if (auto *column = layout())
            column->setContentsMargins(left, VexarinPreLoginScaffold::topSpace, right,
                                       VexarinPreLoginScaffold::bottomSpace);
    }

private:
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
