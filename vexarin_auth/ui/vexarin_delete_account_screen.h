#pragma once

#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class VexarinAuthController;
class VexarinAuthLocalizations;
class VexarinAuthMessage;
class VexarinBackButton;
class VexarinPasswordField;
class VexarinSubmitButton;
struct VexarinAuthFailure;

// What a deletion removes: the account of this product only.
enum class VexarinDeleteScope { product };

// Deletes the signed-in user's account of this product (the Vexarin account and the other apps
// stay), a full page with its own bar titled "Delete account". The user ticks "I understand this
// cannot be undone." ("vexarin-auth-delete-confirm") and, when the account has a password, gives it
// ("vexarin-auth-password"); "Delete my account" ("vexarin-auth-delete") asks the service. The
// service either deletes at once (the controller then signs the session out, and the page says
// "Your account has been deleted.") or mails a confirmation link (the session stays).
//
// onDeleted runs once after an immediate deletion, even when the sign-out that the deletion causes
// tears the page down before the answer is handed back: the host must learn that the account is
// gone either way. The password field is emptied after every answer.
class VexarinDeleteAccountScreen : public QWidget {
    Q_OBJECT
public:
    // The three lists go with other scopes; the product scope reads none of them.
    VexarinDeleteAccountScreen(VexarinAuthController &controller, QString productName, VexarinDeleteScope scope,
                               QStringList paidProducts, QStringList otherProducts, QStringList linkedProducts,
                               bool hasPassword, std::function<void()> onDeleted,
                               std::shared_ptr<const VexarinAuthLocalizations> texts = {}, QWidget *parent = nullptr);

    void deleteAccount();

    bool done() const { return m_done; }
    bool linkSent() const { return m_linkSent; }
    VexarinAuthMessage *banner() const { return m_banner; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> askToDelete();
    void rebuild();
    bool canDelete() const;

    VexarinAuthController &m_controller;
    std::shared_ptr<const VexarinAuthLocalizations> m_texts;
    QString m_productName;
    bool m_hasPassword;
    // Shared with a running deletion, which may outlive the page.
    std::shared_ptr<std::function<void()>> m_onDeleted;
    bool m_confirmed = false;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    bool m_done = false;
    bool m_linkSent = false;
    VexarinBackButton *m_back;
    QWidget *m_form;
    QLabel *m_body;
    VexarinAuthMessage *m_banner;
    VexarinAuthMessage *m_notice;
    QLabel *m_hint = nullptr;
    VexarinPasswordField *m_password = nullptr;
    QCheckBox *m_confirm;
    VexarinSubmitButton *m_delete;
};
