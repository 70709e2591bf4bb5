#include "vexarin_auth/ui/vexarin_or_divider.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"

#include <QPainter>

namespace {

constexpr int verticalSpace = 8;
constexpr int wordGap = 12;

} // namespace

VexarinOrDivider::VexarinOrDivider(const VexarinAuthLocalizations &texts, QWidget *parent)
    : QWidget(parent), m_word(texts.or_())
{
    setObjectName(QStringLiteral("vexarin-auth-or"));
    setAccessibleName(m_word);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont VexarinOrDivider::wordFont() const
{
    return VexarinAuthTheme::of(this).text[VexarinTextTheme::BodySmall].font.resolve(font());
}

QSize VexarinOrDivider::sizeHint() const
{
    const QFontMetrics metrics(wordFont());
    return QSize(metrics.horizontalAdvance(m_word) + 4 * wordGap, metrics.height() + 2 * verticalSpace);
}

void VexarinOrDivider::paintEvent(QPaintEvent *)
{
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
    QPainter painter(this);
    const QFont font = wordFont();
    const QFontMetrics metrics(font);
    const int wordWidth = metrics.horizontalAdvance(m_word);
    const qreal y = height() / 2.0;
    const qreal left = (width() - wordWidth) / 2.0 - wordGap;
    const qreal right = (width() + wordWidth) / 2.0 + wordGap;
    QColor rule = theme.colors.outline;
    rule.setAlphaF(0.5f);
    painter.setPen(QPen(rule, 1));
    painter.drawLine(QPointF(0, y), QPointF(left, y));
    painter.drawLine(QPointF(right, y), QPointF(width(), y));
    painter.setFont(font);
    painter.setPen(theme.colors.muted);
    painter.drawText(rect(), Qt::AlignCenter, m_word);
}
