#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace lumaroq {

// Proves who signed a program file. `verify` answers true only when the file carries a valid
// Authenticode signature (its digest matches the file as it is now and the signing certificate
// chains to a trusted root) made with the certificate whose SHA-1 thumbprint is given (40
// hexadecimal digits, any case). It never throws: whatever it cannot establish is false.
class SignatureVerifier {
public:
    virtual ~SignatureVerifier() = default;
    virtual QCoro::Task<bool> verify(QString path, QString thumbprint) = 0;
};

// The platform's verifier.
std::unique_ptr<SignatureVerifier> createSignatureVerifier();

// True for exactly 40 hexadecimal digits: the only thumbprints a verifier passes on.
bool isThumbprint(const QString &text);

} // namespace lumaroq
