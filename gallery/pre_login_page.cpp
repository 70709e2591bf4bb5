#include "gallery/pre_login_page.h"

#include "vexarin_ai/l10n/app_localizations.h"
#include "vexarin_ai/ui/error_retry.h"
#include "vexarin_ai/ui/theme/house_style.h"
#include "vexarin_ai/ui/product_mark.h"
#include "vexarin_kit/api/vexarin_api_exception.h"
#include "vexarin_kit/prelogin/vexarin_app_mark_header.h"
#include "vexarin_kit/prelogin/vexarin_pre_login_scaffold.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace lumaroq {

QWidget *makePreLoginPage(const QLocale &locale)
{
    const AppLocalizations l10n = AppLocalizations::forLocale(locale);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(16);
    const QColor primary = column->palette().color(QPalette::Highlight);
    layout->addWidget(new VexarinAppMarkHeader(new ProductMark(40, QColor(Qt::white)), primary,
                                               QStringLiteral("Vexarin"), 56),
                      0, Qt::AlignHCenter);

    auto *card = new QFrame;
    card->setProperty(HouseStyle::roleProperty, QStringLiteral("card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    auto *title = new QLabel(l10n.auth->signInTitle(QStringLiteral("Lumaroq")));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    cardLayout->addWidget(title);
    auto *email = new QLineEdit;
    email->setPlaceholderText(l10n.auth->email());
    cardLayout->addWidget(email);
    cardLayout->addWidget(new QPushButton(l10n.auth->signIn()));
    layout->addWidget(card);

    const VexarinApiException offline = VexarinApiException::network(
        VexarinApiFailure::offline, QStringLiteral("GET"), QUrl(QStringLiteral("https://vexarin.example/api")),
        nullptr, QStringLiteral("connection refused"));
    layout->addWidget(new ErrorRetry(l10n, std::make_exception_ptr(offline), [] {}));
    layout->addStretch();
    return new VexarinPreLoginScaffold(column);
}

} // namespace lumaroq
