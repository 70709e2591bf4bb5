#include "vexarin_ai/ui/error_retry.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/error_text_of.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumaroq {

ErrorRetry::ErrorRetry(const AppLocalizations &l10n, std::exception_ptr error, std::function<void()> onRetry,
                       QWidget *parent)
    : QWidget(parent), m_error(std::move(error)), m_onRetry(std::move(onRetry)),
      m_text(vexarinPlainLabel(errorTextOf(l10n, m_error))), m_retry(new QPushButton(l10n.strings.retry()))
{
    m_text->setObjectName(QStringLiteral("error-retry-text"));
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("error-retry-button"));
    m_retry->setProperty(HouseStyle::variantProperty, QStringLiteral("outlined"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(m_text);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    onThemeChange(this, [this](const AppTheme &) { applyColours(); });
}

void ErrorRetry::applyColours()
{
    const AppTheme theme = HouseStyle::themeOf(this);
    setTextColour(m_text, &TonalScheme::error);
    m_text->setFont(theme.text[VexarinTextTheme::BodyMedium].font);
}

} // namespace lumaroq
