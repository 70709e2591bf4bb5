#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The Google adapter's result. This platform's Google sign-in never produces one.
struct VexarinGoogleCredential {
};

// Holds the platform's Google sign-in. On this platform it has no implementation: initialising it
// fails with a plain error, which the controller reports as an unknown failure.
class VexarinGoogleNative {
public:
    // The platform's initialisation; the default is the platform's own.
    using Initialise = std::function<QCoro::Task<bool>()>;

    explicit VexarinGoogleNative(Initialise initialise = {});

    // `iosClientId` is used on Apple platforms only.
    QCoro::Task<VexarinGoogleCredential> authenticate(std::optional<QString> iosClientId);

private:
    Initialise m_initialise;
};
