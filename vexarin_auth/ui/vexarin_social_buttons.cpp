#include "vexarin_auth/ui/vexarin_social_buttons.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

VexarinPlatform vexarinCurrentPlatform()
{
#if defined(Q_OS_IOS)
    return VexarinPlatform::ios;
#elif defined(Q_OS_MACOS)
    return VexarinPlatform::macos;
#elif defined(Q_OS_ANDROID)
    return VexarinPlatform::android;
#elif defined(Q_OS_WIN)
    return VexarinPlatform::windows;
#else
    return VexarinPlatform::linux;
#endif
}

VexarinSocialProviders vexarinSocialProviders(const std::optional<VexarinAuthServerConfig> &serverConfig,
                                              VexarinPlatform platform)
{
    VexarinSocialProviders providers;
    providers.google = serverConfig && serverConfig->googleEnabled;
    if (platform == VexarinPlatform::ios || platform == VexarinPlatform::macos)
        providers.apple = providers.google || (serverConfig && serverConfig->appleEnabled);
    return providers;
}

void vexarinPaintGoogleMark(QPainter *painter, const QRectF &box)
{
    const qreal s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const qreal radius = s / 2 - 0.1 * s;
    const QRectF circle(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Angles are given clockwise from the positive x axis; Qt counts them the other way round.
    const auto arc = [&](QRgb colour, qreal from, qreal sweep) {
        QPen pen(QColor::fromRgb(colour), 0.2 * s);
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        painter->drawArc(circle, int(-from * 16), int(-sweep * 16));
    };
    arc(0xEA4335, -140, 100);
    arc(0xFBBC05, 140, 80);
    arc(0x34A853, 40, 100);
    arc(0x4285F4, 0, 40);
    painter->fillRect(QRectF(c.x(), c.y() - 0.1 * s, s / 2 - 0.05 * s, 0.2 * s), QColor::fromRgb(0x4285F4));
    painter->restore();
}

VexarinGoogleButton::VexarinGoogleButton(const QString &label, QWidget *parent)
    : VexarinAuthButton(label, Kind::outlined, parent)
{
    setObjectName(QStringLiteral("vexarin-auth-google"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize VexarinGoogleButton::sizeHint() const
{
    const QSize base = VexarinAuthButton::sizeHint();
    return QSize(markSize + markGap + fontMetrics().horizontalAdvance(text()) + 24, std::max(48, base.height()));
}

QString VexarinGoogleButton::shownLabel() const
{
    const int room = width() - 24 - markSize - markGap;
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void VexarinGoogleButton::paintContent(QPainter &painter, const QRectF &box, const QColor &content)
{
    // The inner margin is 12 on each side, narrower than the other buttons'.
    const QRectF inner = QRectF(rect()).adjusted(12, 0, -12, 0);
    Q_UNUSED(box);
    const QString label = shownLabel();
    const qreal textWidth = fontMetrics().horizontalAdvance(label);
    const qreal total = markSize + markGap + textWidth;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal start = inner.center().x() - total / 2;
    const qreal markX = rtl ? start + textWidth + markGap : start;
    const qreal textX = rtl ? start : start + markSize + markGap;
    vexarinPaintGoogleMark(&painter, QRectF(markX, inner.center().y() - markSize / 2.0, markSize, markSize));
    painter.setPen(content);
    painter.setFont(font());
    painter.drawText(QRectF(textX, inner.top(), textWidth + 1, inner.height()), Qt::AlignVCenter | Qt::TextSingleLine,
                     label);
}

VexarinAppleButton::VexarinAppleButton(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setObjectName(QStringLiteral("vexarin-auth-apple"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void VexarinAppleButton::setBusy(bool busy)
{
    m_busy = busy;
    // Faded and deaf to every input while busy, as the platform's button is.
    setAttribute(Qt::WA_TransparentForMouseEvents, busy);
    setFocusPolicy(busy ? Qt::NoFocus : Qt::StrongFocus);
    update();
}

QSize VexarinAppleButton::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 48, 48);
}

void VexarinAppleButton::paintEvent(QPaintEvent *)
{
    const bool dark = VexarinAuthTheme::of(this).isDark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_busy)
        painter.setOpacity(0.6);
    const QColor fill = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor ink = dark ? QColor(Qt::black) : QColor(Qt::white);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, fill);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, width() - 24));
}

VexarinSocialButtons::VexarinSocialButtons(const VexarinAuthLocalizations &texts, QWidget *parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      m_google(new VexarinGoogleButton(texts.continueWithGoogle())),
      m_apple(new VexarinAppleButton(texts.continueWithApple()))
{
    setObjectName(QStringLiteral("vexarin-auth-social"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(gap);
    m_layout->addWidget(m_google, 1);
    m_layout->addWidget(m_apple, 1);
    connect(m_google, &QPushButton::clicked, this, [this] {
        if (m_onGoogle)
            m_onGoogle();
    });
    connect(m_apple, &QAbstractButton::clicked, this, [this] {
        if (m_onApple && !m_apple->busy())
            m_onApple();
    });
    setProviders({});
}

void VexarinSocialButtons::setProviders(VexarinSocialProviders providers)
{
    m_providers = providers;
    m_google->setVisible(providers.google);
    m_apple->setVisible(providers.apple);
    setVisible(providers.any());
    arrange(width());
}

void VexarinSocialButtons::setBusy(bool busy)
{
    m_google->setEnabled(!busy);
    m_apple->setBusy(busy);
}

bool VexarinSocialButtons::stacked() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

void VexarinSocialButtons::arrange(int width)
{
    const bool both = m_providers.google && m_providers.apple;
    const auto direction = both && width < sideBySideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        updateGeometry();
    }
}

void VexarinSocialButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}
