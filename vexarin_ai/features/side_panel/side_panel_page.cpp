#include "vexarin_ai/features/side_panel/side_panel_page.h"

#include "vexarin_ai/features/side_panel/side_panel_view.h"
#include "vexarin_kit/ui/vexarin_navigator.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace lumaroq {

SidePanelPage::SidePanelPage(SidePanelController &panel, AnswerContext context, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("side-panel-page"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new SidePanelView(panel, [this] { popPage(); }, std::move(context), this);
    column->addWidget(m_view);
}

void SidePanelPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the navigator has finished showing the page, which moves the focus itself.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

void SidePanelPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        popPage();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SidePanelPage::popPage()
{
    VexarinNavigator *navigator = VexarinNavigator::of(this);
    if (navigator && navigator->canPop())
        navigator->pop();
}

} // namespace lumaroq
