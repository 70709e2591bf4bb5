#pragma once

// The signature proof on Windows: WinVerifyTrust checks the file's Authenticode signature (its
// digest against the file as it is now, the chain to a trusted root, revocation), then the signing
// certificate's SHA-1 thumbprint must equal the expected one. Qt-free; the platform's
// SignatureVerifier wraps it.
#include <windows.h>

#include <string>

namespace lumaroq {

struct TrustVerdict {
    bool proven = false;
    // WinVerifyTrust's answer (0 when the signature is trusted), for the debug log.
    LONG trustStatus = 0;
    // The signer's thumbprint in capitals; empty when the signature was not trusted.
    std::string signerThumbprint;
};

// Anything but exactly 40 hexadecimal digits as the thumbprint is not proven.
TrustVerdict VerifySignerThumbprint(const std::wstring &path, const std::string &thumbprint);

} // namespace lumaroq
