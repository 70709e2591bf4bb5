#pragma once

#include "vexarin_auth/ui/vexarin_auth_page.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class VexarinAuthButton;
class VexarinAuthMessage;
class VexarinAuthScope;
class VexarinLegalLinks;
class VexarinSubmitButton;
struct VexarinAuthFailure;
struct VexarinAuthTermsRequired;

// Asks the user to accept this product's terms before the account may use it: the other Vexarin
// apps the account already uses as chips ("vexarin-auth-terms-products"), the terms and privacy
// links (the answer's addresses, else the loaded configuration's; only http and https addresses
// open, through the configuration's opener), "Accept and continue" ("vexarin-auth-accept") and
// "Cancel" ("vexarin-auth-terms-cancel"), which pops the page. Accepting hands the answer (as a
// rule a signed-in one) to the scope's router. An expired continue token leaves only "Back to
// sign in" ("vexarin-auth-terms-back"); other failures leave both actions for another try.
class VexarinTermsScreen : public VexarinAuthPage {
    Q_OBJECT
public:
    VexarinTermsScreen(VexarinAuthScope &scope, std::shared_ptr<const VexarinAuthTermsRequired> outcome,
                       QWidget *parent = nullptr);

    void accept();
    void cancel();

    VexarinAuthMessage *banner() const { return m_banner; }
    bool expired() const;

private:
    QCoro::Task<> acceptTerms();
    void rebuild();
    QString product() const;

    VexarinAuthScope &m_scope;
    std::shared_ptr<const VexarinAuthTermsRequired> m_outcome;
    std::shared_ptr<const VexarinAuthFailure> m_failure;
    VexarinAuthMessage *m_banner;
    QWidget *m_products;
    VexarinLegalLinks *m_links = nullptr;
    std::optional<QString> m_linkTerms;
    std::optional<QString> m_linkPrivacy;
    QWidget *m_actions;
    VexarinSubmitButton *m_accept;
    VexarinAuthButton *m_cancel;
    VexarinSubmitButton *m_back;
};
