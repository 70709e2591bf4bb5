#pragma once

#include "vexarin_kit/session/vexarin_credential.h"

#include <qcoro/qcorotask.h>

// What an API client reads its credential from and reports to. Implemented by the session and by
// the device link's credentials.
class VexarinCredentialSource {
public:
    virtual ~VexarinCredentialSource() = default;

    // The credential to send now, or none.
    virtual VexarinCredentialPtr credential() const = 0;
    // The server has refused this credential for good.
    virtual QCoro::Task<> credentialRejected(VexarinCredentialPtr credential) = 0;
    // A refresh turned the old credential into the new one; the source decides whether to adopt it.
    virtual QCoro::Task<> credentialRefreshed(VexarinCredentialPtr oldCredential, VexarinCredentialPtr newCredential) = 0;
};
