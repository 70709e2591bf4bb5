#include "vexarin_ai/features/side_panel/preview_unavailable.h"

#include "vexarin_ai/features/chat/answer/open_preview.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/icon_button.h"
#include "vexarin_ai/ui/line_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

PreviewUnavailable::PreviewUnavailable(QString page, AppStrings strings, QWidget *parent)
    : QWidget(parent), m_page(std::move(page))
{
    setObjectName(QStringLiteral("preview-unavailable"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);
    auto *icon = new QLabel(this);
    setThemePicture(icon, LineIcon::WebOff, &TonalScheme::onSurfaceVariant, 36);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto *text = new QLabel(strings.previewNeedsWebView2(), this);
    text->setObjectName(QStringLiteral("preview-unavailable-text"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(12);
    auto *open = new QPushButton(strings.openInBrowser(), this);
    setThemeIcon(open, LineIcon::OpenInNew, &TonalScheme::primary);
    open->setObjectName(QStringLiteral("preview-unavailable-open"));
    open->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, [this, strings] { openPreviewFrom(this, strings, m_page); });
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace lumaroq
