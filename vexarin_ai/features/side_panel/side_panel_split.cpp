#include "vexarin_ai/features/side_panel/side_panel_split.h"

#include "vexarin_ai/features/side_panel/panel_width.h"
#include "vexarin_ai/features/side_panel/side_panel_view.h"
#include "vexarin_ai/ui/theme/house_style.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumaroq {

namespace {

// The strip between the chat and the panel: a centred hairline, and the whole strip takes the drag.
class PanelDivider : public QWidget {
public:
    explicit PanelDivider(SidePanelSplit *split) : QWidget(split), m_split(split)
    {
        setObjectName(QStringLiteral("panel-divider"));
        setCursor(Qt::SplitHCursor);
        setFixedWidth(SidePanelSplit::kDividerWidth);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(width() / 2, 0, 1, height()), HouseStyle::themeOf(this).colors.outlineVariant);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_last = event->globalPosition().x();
        m_dragging = true;
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return QWidget::mouseMoveEvent(event);
        const qreal x = event->globalPosition().x();
        const qreal dx = x - m_last;
        m_last = x;
        if (dx != 0)
            m_split->dragDivider(dx);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dragging = false;
        QWidget::mouseReleaseEvent(event);
    }

private:
    SidePanelSplit *m_split;
    qreal m_last = 0;
    bool m_dragging = false;
};

} // namespace

SidePanelSplit::SidePanelSplit(SidePanelController &panel, QWidget *child, AnswerContext context, QWidget *parent)
    : QWidget(parent), m_panel(&panel), m_context(std::move(context)), m_child(child)
{
    if (m_child)
        m_child->setParent(this);
    m_divider = new PanelDivider(this);
    connect(&panel, &SidePanelController::changed, this, &SidePanelSplit::rebuild);
    rebuild();
}

void SidePanelSplit::dragDivider(qreal dx)
{
    const qreal t = width();
    if (!m_panel || t <= 0)
        return;
    const qreal drawn = panelWidth(t, m_panel->fraction());
    m_panel->setFraction((drawn - dx) / t);
}

QSize SidePanelSplit::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize(800, 600);
}

QSize SidePanelSplit::minimumSizeHint() const
{
    return QSize(0, 0);
}

void SidePanelSplit::resizeEvent(QResizeEvent *)
{
    place();
}

void SidePanelSplit::rebuild()
{
    const bool open = m_panel && m_panel->content();
    if (open && !m_view) {
        QPointer<SidePanelController> panel = m_panel;
        m_view = new SidePanelView(*m_panel, [panel] {
            if (panel)
                panel->close();
        }, m_context, this);
        m_view->show();
    } else if (!open && m_view) {
        delete m_view;
    }
    m_divider->setVisible(open);
    place();
}

void SidePanelSplit::place()
{
    const int t = width();
    if (!m_view) {
        if (m_child)
            m_child->setGeometry(0, 0, t, height());
        return;
    }
    const int panel = qRound(panelWidth(t, m_panel ? m_panel->fraction() : SidePanelController::kInitialFraction));
    const int rest = qMax(0, t - panel - kDividerWidth);
    if (m_child)
        m_child->setGeometry(0, 0, rest, height());
    m_divider->setGeometry(rest, 0, kDividerWidth, height());
    m_view->setGeometry(rest + kDividerWidth, 0, qMax(0, t - rest - kDividerWidth), height());
}

} // namespace lumaroq
