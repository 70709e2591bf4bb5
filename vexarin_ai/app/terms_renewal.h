#pragma once

#include "vexarin_ai/api/terms_gate.h"
#include "vexarin_ai/app/account_screens.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class VexarinAuthController;
class VexarinNavigator;
class VexarinSession;
struct VexarinAuthConfig;

namespace lumaroq {

// The changed-terms page: the account library's terms screen over a scratch session and a second
// account controller, so that nothing reaches the program's session until the page has closed. It
// is popped with the signed-in outcome (a std::shared_ptr<const VexarinAuthSigned> in the QVariant)
// when the terms were accepted, and with none when the user cancels or goes back.
class TermsRenewalPage : public QWidget {
    Q_OBJECT
public:
    TermsRenewalPage(VexarinAuthController &controller, const VexarinAuthConfig &config,
                     AssistantTermsRequired failure, TermsScreenFactory screen = makeTermsScreen,
                     QWidget *parent = nullptr);
    ~TermsRenewalPage() override;

    // The outcome the terms screen is shown for.
    const std::shared_ptr<const VexarinAuthTermsRequired> &outcome() const { return m_outcome; }
    VexarinAuthController &scratchController() const { return *m_controller; }

private:
    std::unique_ptr<VexarinSession> m_scratch;
    VexarinAuthController *m_controller;
    std::shared_ptr<const VexarinAuthTermsRequired> m_outcome;
};

// Shows the changed-terms page over the program and carries the acceptance into the session: the
// same account keeps its generation with a fresh credential, another account is signed in, and a
// page closed without accepting signs the user out. True when the session now holds the
// credential that came back.
QCoro::Task<bool> promptTermsRenewal(VexarinAuthController &controller, const VexarinAuthConfig &config,
                                     VexarinNavigator *navigator, VexarinSession &session,
                                     AssistantTermsRequired failure, TermsScreenFactory screen = makeTermsScreen);

} // namespace lumaroq

Q_DECLARE_METATYPE(std::shared_ptr<const VexarinAuthSigned>)
