#include "vexarin_auth/ui/vexarin_accounts_mark.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"
#include "vexarin_kit/prelogin/vexarin_mark.h"

#include <QPainter>

VexarinAccountsMark::VexarinAccountsMark(const VexarinAuthLocalizations &texts, QWidget *parent)
    : QWidget(parent), m_text(texts.accounts())
{
    setObjectName(QStringLiteral("vexarin-auth-accounts-mark"));
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont VexarinAccountsMark::labelFont() const
{
    QFont f = VexarinAuthTheme::of(this).text[VexarinTextTheme::LabelSmall].font.resolve(font());
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return f;
}

QString VexarinAccountsMark::shownText() const
{
    const QFontMetrics metrics(labelFont());
    return metrics.elidedText(m_text, Qt::ElideRight, std::max(0, width() - emblemSize - gap));
}

QSize VexarinAccountsMark::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return QSize(emblemSize + gap + metrics.horizontalAdvance(m_text) + 1, std::max(emblemSize, metrics.height()));
}

QSize VexarinAccountsMark::minimumSizeHint() const
{
    return QSize(emblemSize, sizeHint().height());
}

void VexarinAccountsMark::paintEvent(QPaintEvent *)
{
    const VexarinAuthTheme theme = VexarinAuthTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal top = (height() - emblemSize) / 2.0;
    const qreal emblemX = rtl ? width() - emblemSize : 0;
    const QColor emblem = theme.isDark ? QColor(Qt::white) : QColor::fromRgba(VexarinMark::lightColour);
    VexarinMark::paint(&painter, QRectF(emblemX, top, emblemSize, emblemSize), emblem);
    const QRect textBox = rtl ? QRect(0, 0, width() - emblemSize - gap, height())
                              : QRect(emblemSize + gap, 0, width() - emblemSize - gap, height());
    painter.setFont(labelFont());
    painter.setPen(theme.colors.muted);
    painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                     shownText());
}
