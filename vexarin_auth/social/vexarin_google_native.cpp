#include "vexarin_auth/social/vexarin_google_native.h"

#include "vexarin_auth/social/vexarin_social_exception.h"

#include <stdexcept>

namespace {

QCoro::Task<bool> platformInitialise()
{
    throw std::runtime_error("Google sign-in has no implementation on this platform");
    co_return false;
}

} // namespace

VexarinGoogleNative::VexarinGoogleNative(Initialise initialise)
    : m_initialise(initialise ? std::move(initialise) : Initialise(platformInitialise))
{
}

QCoro::Task<VexarinGoogleCredential> VexarinGoogleNative::authenticate(std::optional<QString> iosClientId)
{
    Q_UNUSED(iosClientId);
    const bool interactive = co_await m_initialise();
    if (!interactive)
        throw VexarinSocialException(VexarinSocialErrorKind::unavailable);
    // Where the platform could authenticate, nothing on this one would carry the result further.
    throw VexarinSocialException(VexarinSocialErrorKind::unavailable);
}
