#include "vexarin_ai/features/chat/composer/chat_drop_target.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace lumaroq {

namespace {

constexpr qreal kCardCut = 14;

// The card in the highlight's middle.
class DropCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme theme = HouseStyle::themeOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const VexarinCutBorder border {.cut = kCardCut, .side = {.color = theme.colors.primary, .width = 1.5}};
        border.fill(&p, QRectF(rect()).adjusted(1, 1, -1, -1), theme.colors.surfaceContainerHigh);
    }
};

} // namespace

QStringList droppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime)
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

DropHighlight::DropHighlight(const AppLocalizations &l10n, QWidget *parent)
    : QWidget(parent), m_text(new QLabel(l10n.strings.dropHere()))
{
    setObjectName(QStringLiteral("drop-highlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const AppTheme theme = HouseStyle::themeOf(this);
    auto *card = new DropCard(this);
    auto *icon = new QLabel(card);
    setThemePicture(icon, LineIcon::UploadFile, &TonalScheme::primary, 36);
    icon->setAlignment(Qt::AlignCenter);
    m_text->setParent(card);
    m_text->setFont(theme.text[VexarinTextTheme::TitleMedium].font);
    m_text->setAlignment(Qt::AlignCenter);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(32, 24, 32, 24);
    inside->setSpacing(10);
    inside->addWidget(icon);
    inside->addWidget(m_text);
    auto *centre = new QVBoxLayout(this);
    centre->addStretch(1);
    centre->addWidget(card, 0, Qt::AlignCenter);
    centre->addStretch(1);
}

QString DropHighlight::text() const
{
    return m_text->text();
}

void DropHighlight::paintEvent(QPaintEvent *)
{
    QColor tint = HouseStyle::themeOf(this).colors.primary;
    tint.setAlphaF(0.08);
    QPainter p(this);
    p.fillRect(rect(), tint);
}

ChatDropTarget::ChatDropTarget(const AppLocalizations &l10n, QWidget *child, OnDrop onDrop, Accepts accepts,
                               QWidget *parent)
    : QWidget(parent), m_child(child), m_onDrop(std::move(onDrop)), m_accepts(std::move(accepts)),
      m_highlight(new DropHighlight(l10n, this))
{
    setObjectName(QStringLiteral("chat-drop-target"));
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    m_highlight->hide();
}

void ChatDropTarget::setHighlighted(bool on)
{
    if (on == m_highlighted)
        return;
    m_highlighted = on;
    m_highlight->setGeometry(rect());
    m_highlight->setVisible(on);
    if (on)
        m_highlight->raise();
}

void ChatDropTarget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    setHighlighted(allows());
    event->acceptProposedAction();
}

void ChatDropTarget::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ChatDropTarget::dragLeaveEvent(QDragLeaveEvent *)
{
    setHighlighted(false);
}

void ChatDropTarget::dropEvent(QDropEvent *event)
{
    setHighlighted(false);
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty() || !allows())
        return;
    event->acceptProposedAction();
    if (m_onDrop)
        m_onDrop(paths);
}

void ChatDropTarget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_highlight->setGeometry(rect());
}

} // namespace lumaroq
