#pragma once

#include "vexarin_kit/api/vexarin_credential_source.h"

#include <QString>

#include <functional>
#include <optional>

namespace lumaroq {

// The device token as the credential of the device link's client. The link has no refresh: the
// first 401 for the current token drops it and tells the device service, which ends the pairing.
class DeviceCredentials : public VexarinCredentialSource {
public:
    using RejectionCallback = std::function<void()>;

    VexarinCredentialPtr credential() const override { return m_credential; }

    // A token makes a new credential holding only that token; none drops the credential.
    void setToken(const std::optional<QString> &token);

    // Called, without waiting, when the current token is rejected; an empty function clears it.
    void setRejectionCallback(RejectionCallback callback) { m_onRejected = std::move(callback); }
    bool hasRejectionCallback() const { return bool(m_onRejected); }

    // Only the current credential counts: a late 401 for an older one changes nothing.
    QCoro::Task<> credentialRejected(VexarinCredentialPtr credential) override;
    // The link's client never refreshes.
    QCoro::Task<> credentialRefreshed(VexarinCredentialPtr oldCredential, VexarinCredentialPtr newCredential) override;

private:
    VexarinCredentialPtr m_credential;
    RejectionCallback m_onRejected;
};

} // namespace lumaroq
