#include "vexarin_auth/ui/vexarin_legal_links.h"

#include "vexarin_auth/l10n/vexarin_auth_localizations.h"
#include "vexarin_auth/ui/vexarin_auth_button.h"
#include "vexarin_auth/ui/vexarin_auth_theme.h"
#include "vexarin_kit/ui/vexarin_plain_text.h"

#include <QLabel>

std::optional<QUrl> VexarinLegalLinks::openable(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

VexarinLegalLinks::VexarinLegalLinks(const VexarinAuthLocalizations &texts, std::optional<QString> termsUrl,
                                     std::optional<QString> privacyUrl, Opener openUrl, QWidget *parent)
    : VexarinWrapRow(8, parent)
{
    setObjectName(QStringLiteral("vexarin-auth-legal-links"));
    const auto add = [&](const std::optional<QString> &address, const QString &label, const QString &key) {
        if (!address)
            return;
        if (const std::optional<QUrl> url = openable(*address)) {
            auto *button = new VexarinAuthButton(label, VexarinAuthButton::Kind::text);
            button->setObjectName(key);
            vexarinSetPlainToolTip(button, url->toDisplayString());
            connect(button, &QPushButton::clicked, this, [openUrl, url = *url] {
                if (openUrl)
                    openUrl(url);
            });
            addWidget(button);
        } else {
            auto *plain = new QLabel(label);
            plain->setObjectName(key);
            const VexarinAuthTheme theme = VexarinAuthTheme::of(parent);
            plain->setFont(theme.text[VexarinTextTheme::BodySmall].font.resolve(plain->font()));
            QPalette p = plain->palette();
            p.setColor(QPalette::WindowText, theme.colors.muted);
            plain->setPalette(p);
            addWidget(plain);
        }
    };
    add(termsUrl, texts.termsLink(), QStringLiteral("vexarin-auth-terms-link"));
    add(privacyUrl, texts.privacyLink(), QStringLiteral("vexarin-auth-privacy-link"));
    if (!termsUrl && !privacyUrl)
        setVisible(false);
}
