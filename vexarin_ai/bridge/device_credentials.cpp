#include "vexarin_ai/bridge/device_credentials.h"

namespace lumaroq {

void DeviceCredentials::setToken(const std::optional<QString> &token)
{
    if (!token) {
        m_credential.reset();
        return;
    }
    VexarinCredential credential;
    credential.accessToken = *token;
    m_credential = makeVexarinCredential(std::move(credential));
}

QCoro::Task<> DeviceCredentials::credentialRejected(VexarinCredentialPtr credential)
{
    if (!credential || credential != m_credential)
        co_return;
    m_credential.reset();
    if (m_onRejected) {
        // A copy: the callback may clear itself.
        const RejectionCallback callback = m_onRejected;
        callback();
    }
}

QCoro::Task<> DeviceCredentials::credentialRefreshed(VexarinCredentialPtr, VexarinCredentialPtr)
{
    co_return;
}

} // namespace lumaroq
