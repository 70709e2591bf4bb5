#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class VexarinAuthButton;
class VexarinAuthController;
class VexarinAuthField;
class VexarinAuthLocalizations;
class VexarinAuthMessage;
class VexarinPasswordField;
class VexarinSubmitButton;
struct VexarinAuthFailure;

// The content of the password sheet, in one of three modes:
// - passwordless: a sign-in was answered "passwordless" (the account was made with Google or
//   Apple); it explains that and can mail a link to set a password ("Email me a link",
//   "vexarin-auth-send-set-password-link"), asking for the address first
//   ("vexarin-auth-passwordless-email") when none is known;
// - set: a signed-in account without a password sets one, or has a link mailed;
// - change: a signed-in account with a password changes it, giving the current one
//   ("vexarin-auth-current-password").
// Set and change have the new password ("vexarin-auth-password"), its confirmation
// ("vexarin-auth-password-confirm") and "Save password" ("vexarin-auth-submit"); a saved password
// emits saved(), on which the sheet closes. A weak password is refused under its field only.
// Passwords are taken exactly as typed. The sheet takes the controller as given, not from a scope.
class VexarinSetPasswordSheet : public QWidget {
    Q_OBJECT
public:
    enum class Mode { passwordless, set, change };

    // hasPassword: exactly true selects change; passwordless wins over it.
    VexarinSetPasswordSheet(VexarinAuthController &controller, std::optional<QString> email,
                            std::optional<bool> hasPassword, bool passwordless,
                            std::shared_ptr<const VexarinAuthLocalizations> texts, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The given address, trimmed, when it can receive mail (not empty, with "@" and without "*").
    std::optional<QString> knownEmail() const { return m_knownEmail; }

    void save();
    void sendLink();

signals:
    void saved();

private:
    QCoro::Task<> savePassword();
    QCoro::Task<> mailLink();
    void rebuild();

    VexarinAuthController &m_controller;
    std::shared_ptr<const VexarinAuthLocalizations> m_texts;
    Mode m_mode;
    std::optional<QString> m_knownEmail;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    std::optional<QString> m_linkSent;
    VexarinAuthMessage *m_banner;
    VexarinAuthMessage *m_sentBanner;
    VexarinAuthField *m_email = nullptr;
    VexarinPasswordField *m_current = nullptr;
    VexarinPasswordField *m_password = nullptr;
    VexarinPasswordField *m_confirm = nullptr;
    VexarinSubmitButton *m_submit = nullptr;
    VexarinSubmitButton *m_sendLinkButton = nullptr;
    VexarinAuthButton *m_linkButton = nullptr;
};

// Opens the sheet in set or change mode over context's window; true when it closed after the
// password was saved, false when it was dismissed any other way. texts: none takes those of the
// account scope above context, else those of context's locale.
QCoro::Task<bool> showVexarinSetPasswordSheet(QWidget *context, VexarinAuthController &controller,
                                              std::optional<bool> hasPassword,
                                              std::shared_ptr<const VexarinAuthLocalizations> texts = {});
// Opens the sheet in passwordless mode; completes when it closes.
QCoro::Task<> showVexarinPasswordlessSheet(QWidget *context, VexarinAuthController &controller,
                                           std::optional<QString> email,
                                           std::shared_ptr<const VexarinAuthLocalizations> texts = {});
