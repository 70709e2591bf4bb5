#include "vexarin_auth/ui/vexarin_auth_page.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_accounts_mark.h"
#include "vexarin_auth/ui/vexarin_auth_scope.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"
#include "vexarin_kit/prelogin/vexarin_app_mark_header.h"
#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"
#include "vexarin_kit/ui/vexarin_back_button.h"
#include "vexarin_kit/ui/vexarin_navigator.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The raised card: the surface in the house shape with a soft edge of shadow under it, kept
// inside its own bounds.
class Card : public QWidget {
public:
    Card() { setObjectName(QStringLiteral("vexarin-auth-card")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VexarinCutBorder shape{.cut = VexarinAuthPage::cardCut};
        const QRectF body = QRectF(rect()).adjusted(0.5, 0, -0.5, -2);
        QColor shadow = theme.colors.shadow;
        shadow.setAlphaF(theme.isDark ? 0.6f : 0.25f);
        painter.fillPath(shape.path(body.translated(0, 2)), shadow);
        VexarinCutBorder surface = shape;
        if (theme.isDark)
            surface.side = {.color = theme.colors.outline, .width = 0.5, .alignment = VexarinBorderSide::inside};
        surface.fill(&painter, body, theme.colors.surface);
    }
};

} // namespace

VexarinAuthPage::VexarinAuthPage(const VexarinAuthScope &scope, const QString &title, std::optional<QString> subtitle,
                                 bool showMark, QWidget *parent)
    : VexarinAuthPage(scope.config(), scope.texts(), scope.theme(), title, std::move(subtitle), showMark, parent)
{
}

VexarinAuthPage::VexarinAuthPage(const VexarinAuthConfig &config, const VexarinAuthLocalizations &texts,
                                 const VexarinAuthTheme &theme, const QString &title, std::optional<QString> subtitle,
                                 bool showMark, QWidget *parent)
    : QWidget(parent), m_card(new Card), m_back(new VexarinBackButton), m_spacer(new QWidget),
      m_accounts(new VexarinAccountsMark(texts)), m_title(vexarinPlainLabel(title)), m_subtitle(vexarinPlainLabel()),
      m_content(new QVBoxLayout)
{
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(cardPadding, cardPadding - 8, cardPadding, cardPadding);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    m_back->setObjectName(QStringLiteral("vexarin-auth-back"));
    m_back->setAccessibleName(texts.back());
    m_back->setVisible(false);
    m_spacer->setFixedSize(headerHeight, headerHeight);
    header->addWidget(m_back);
    header->addWidget(m_spacer);
    header->addStretch(1);
    header->addWidget(m_accounts, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(8);

    if (showMark) {
        QWidget *mark = config.mark ? config.mark(nullptr) : nullptr;
        m_markHeader = new VexarinAppMarkHeader(mark, theme.colors.primary, QString(), markTileSize);
        m_markHeader->titleLabel()->setVisible(false);
        column->addWidget(m_markHeader, 0, Qt::AlignHCenter);
        column->addSpacing(20);
    }

    m_title->setObjectName(QStringLiteral("vexarin-auth-title"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_subtitle->setObjectName(QStringLiteral("vexarin-auth-subtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(m_subtitle);
    column->addSpacing(24);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(16);
    column->addLayout(m_content);
    setSubtitle(std::move(subtitle));

    m_scaffold = new VexarinPreLoginScaffold(m_card);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scaffold);

    connect(m_back, &QToolButton::clicked, this, [this] {
        if (VexarinNavigator *navigator = VexarinNavigator::of(this))
            navigator->pop();
    });
    applyTheme();
}

void VexarinAuthPage::addContent(QWidget *child)
{
    m_content->addWidget(child);
}

void VexarinAuthPage::setTitle(const QString &title)
{
    m_title->setText(title);
}

void VexarinAuthPage::setSubtitle(std::optional<QString> subtitle)
{
    m_subtitle->setText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
}

QString VexarinAuthPage::title() const
{
    return m_title->text();
}

std::optional<QString> VexarinAuthPage::subtitle() const
{
    if (m_subtitle->isHidden())
        return std::nullopt;
    return m_subtitle->text();
}

bool VexarinAuthPage::canGoBack() const
{
    const VexarinNavigator *navigator = VexarinNavigator::of(this);
    if (!navigator || !navigator->canPop())
        return false;
    const QWidget *top = navigator->current();
    return top && (top == this || top->isAncestorOf(this));
}

void VexarinAuthPage::updateBack()
{
    const bool back = canGoBack();
    m_back->setVisible(back);
    m_spacer->setVisible(!back);
}

void VexarinAuthPage::applyTheme()
{
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
    m_title->setFont(theme.text[VexarinTextTheme::HeadlineSmall].font.resolve(font()));
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, theme.colors.onSurface);
    m_title->setPalette(title);
    m_subtitle->setFont(theme.text[VexarinTextTheme::BodyMedium].font.resolve(font()));
    QPalette subtitle = m_subtitle->palette();
    subtitle.setColor(QPalette::WindowText, theme.colors.muted);
    m_subtitle->setPalette(subtitle);
    m_back->setArrowColor(theme.colors.onSurface);
}

void VexarinAuthPage::showEvent(QShowEvent *event)
{
    // Placed on a navigator only after it was built: the theme and the stack are known now.
    applyTheme();
    updateBack();
    QWidget::showEvent(event);
}

void VexarinAuthPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        applyTheme();
}
