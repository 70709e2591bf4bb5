#include "platform/code_signing/win_verify_trust_win.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cctype>

namespace lumaroq {
namespace {

bool isThumbprint(const std::string &text)
{
    if (text.size() != 40)
        return false;
    for (const unsigned char c : text)
        if (!std::isxdigit(c))
            return false;
    return true;
}

std::string upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string thumbprintOf(PCCERT_CONTEXT certificate)
{
    BYTE hash[20] = {};
    DWORD size = sizeof hash;
    if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, hash, &size) || size != sizeof hash)
        return {};
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const BYTE b : hash) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

} // namespace

TrustVerdict VerifySignerThumbprint(const std::wstring &path, const std::string &thumbprint)
{
    TrustVerdict verdict;
    if (!isThumbprint(thumbprint))
        return verdict;
    WINTRUST_FILE_INFO file {};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data {};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    verdict.trustStatus = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (verdict.trustStatus == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR *signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        if (signer && signer->csCertChain > 0 && signer->pasCertChain && signer->pasCertChain[0].pCert)
            verdict.signerThumbprint = thumbprintOf(signer->pasCertChain[0].pCert);
        verdict.proven = !verdict.signerThumbprint.empty() && verdict.signerThumbprint == upper(thumbprint);
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return verdict;
}

} // namespace lumaroq
