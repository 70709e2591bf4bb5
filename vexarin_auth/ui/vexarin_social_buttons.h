#pragma once

#include "vexarin_auth/api/vexarin_auth_server_config.h"
#include "vexarin_auth/ui/vexarin_auth_button.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class VexarinAuthLocalizations;

// Which social sign-in buttons the account pages offer.
struct VexarinSocialProviders {
    bool apple = false;
    bool google = false;

    bool any() const { return apple || google; }
    bool operator==(const VexarinSocialProviders &) const = default;
};

enum class VexarinPlatform { windows, linux, macos, ios, android };

// The platform this program was built for.
VexarinPlatform vexarinCurrentPlatform();

// Google when the loaded configuration enables it; Apple only on iOS and macOS, where it is offered
// whenever Google is, else when the configuration enables it. Nothing without a configuration.
VexarinSocialProviders vexarinSocialProviders(const std::optional<VexarinAuthServerConfig> &serverConfig,
                                              VexarinPlatform platform);

// Paints the Google mark (four coloured arcs and the blue bar) centred in the largest square of box.
void vexarinPaintGoogleMark(QPainter *painter, const QRectF &box);

// "Continue with Google": an outlined account button with the Google mark (18), a gap of 10 and the
// text on one line, cut with an ellipsis when too long.
class VexarinGoogleButton : public VexarinAuthButton {
    Q_OBJECT
public:
    static constexpr int markSize = 18;
    static constexpr int markGap = 10;

    explicit VexarinGoogleButton(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // The label as painted at the current width.
    QString shownLabel() const;

protected:
    void paintContent(QPainter &painter, const QRectF &box, const QColor &content) override;
};

// "Continue with Apple" in the platform's own style: 48 high, corner radius 8, white on a dark
// theme and black on a light one. While busy it is drawn at 60 % opacity and ignores all input.
class VexarinAppleButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VexarinAppleButton(const QString &label, QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
};

// The social buttons of a sign-in or registration page, Google first ("vexarin-auth-google",
// "vexarin-auth-apple"). One button takes the whole width; two stand side by side with equal
// widths and a gap of 10 when the width is at least 340, else they are stacked. Shows nothing when
// both are off; the screens put the "or" divider above only when one is on.
class VexarinSocialButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideBySideWidth = 340;
    static constexpr int gap = 10;

    VexarinSocialButtons(const VexarinAuthLocalizations &texts, QWidget *parent = nullptr);

    void setProviders(VexarinSocialProviders providers);
    VexarinSocialProviders providers() const { return m_providers; }
    void setBusy(bool busy);
    void setOnGoogle(std::function<void()> onGoogle) { m_onGoogle = std::move(onGoogle); }
    void setOnApple(std::function<void()> onApple) { m_onApple = std::move(onApple); }

    VexarinGoogleButton *googleButton() const { return m_google; }
    VexarinAppleButton *appleButton() const { return m_apple; }
    bool stacked() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(int width);

    VexarinSocialProviders m_providers;
    QBoxLayout *m_layout;
    VexarinGoogleButton *m_google;
    VexarinAppleButton *m_apple;
    std::function<void()> m_onGoogle;
    std::function<void()> m_onApple;
};
