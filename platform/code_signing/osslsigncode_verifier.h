#pragma once

#include "platform/code_signing/signature_verifier.h"

#include <QString>

#include <chrono>

namespace lumaroq {

// The verifier of this platform: runs `osslsigncode verify` on the file with the expected leaf
// certificate's hash, as an argument list (never through a shell), and trusts its exit code alone.
class OsslsigncodeVerifier : public SignatureVerifier {
public:
    struct Settings {
        QString program = QStringLiteral("osslsigncode");
        // Trusted roots in PEM; empty: the tool's own default, the system's certificate store.
        QString caFile;
        // A run that takes longer is ended and counts as not proven.
        std::chrono::milliseconds timeout {60000};
    };

    OsslsigncodeVerifier();
    explicit OsslsigncodeVerifier(Settings settings);

    QCoro::Task<bool> verify(QString path, QString thumbprint) override;

    // The arguments of one run.
    QStringList arguments(const QString &path, const QString &thumbprint) const;

private:
    Settings m_settings;
};

} // namespace lumaroq
