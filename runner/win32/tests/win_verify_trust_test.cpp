#include "platform/code_signing/win_verify_trust_win.h"

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace lumaroq;

namespace {

std::wstring fixture(const wchar_t *name)
{
    return std::wstring(LUMAROQ_FIXTURES) + L"/" + name;
}

std::string read(const std::wstring &path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string signerThumbprint()
{
    std::string text = read(fixture(L"signer.sha1"));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// Wine's WinVerifyTrust accepts a signature whose root is not trusted; Windows refuses it.
bool underWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::wstring ownPath()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The signed sample with one byte of its code changed after signing.
std::wstring alteredCopy()
{
    std::string bytes = read(fixture(L"signed.exe"));
    EXPECT_GT(bytes.size(), 0x500u);
    bytes[0x480] = static_cast<char>(bytes[0x480] ^ 0xff);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"lumaroq-altered-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
    return path;
}

} // namespace

TEST(VerifySignerThumbprintTest, RefusesUnsignedAlteredAndUntrustedFiles)
{
    const std::string thumbprint = signerThumbprint();
    ASSERT_EQ(thumbprint.size(), 40u);
    const std::wstring altered = alteredCopy();
    struct Case {
        const char *why;
        std::wstring path;
        std::string thumbprint;
    };
    const Case cases[] = {
        {"an unsigned program", ownPath(), thumbprint},
        {"a file that is not there", fixture(L"missing.exe"), thumbprint},
        {"changed after signing", altered, thumbprint},
        {"signed, but the signer's root is not trusted", fixture(L"signed.exe"), thumbprint},
        {"not a thumbprint", fixture(L"signed.exe"), "sha1:" + thumbprint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.path == fixture(L"signed.exe") && c.thumbprint == thumbprint && underWine())
            continue;
        const TrustVerdict verdict = VerifySignerThumbprint(c.path, c.thumbprint);
        EXPECT_FALSE(verdict.proven);
    }
    EXPECT_NE(VerifySignerThumbprint(ownPath(), thumbprint).trustStatus, 0);
    DeleteFileW(altered.c_str());
}

// With the test signer trusted as a root of the user, its signature is proven for its own
// thumbprint only, and a changed copy still is not.
TEST(VerifySignerThumbprintTest, ProvesTheTrustedSignerByItsThumbprint)
{
    const std::string der = read(fixture(L"signer.der"));
    ASSERT_FALSE(der.empty());
    HCERTSTORE roots = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    ASSERT_NE(roots, nullptr);
    PCCERT_CONTEXT added = nullptr;
    if (!CertAddEncodedCertificateToStore(roots, X509_ASN_ENCODING, reinterpret_cast<const BYTE *>(der.data()),
                                          static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added)) {
        CertCloseStore(roots, 0);
        GTEST_SKIP() << "the user's root store takes no certificate here";
    }
    const std::string thumbprint = signerThumbprint();
    const TrustVerdict trusted = VerifySignerThumbprint(fixture(L"signed.exe"), thumbprint);
    std::string lower = thumbprint;
    for (char &c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    const TrustVerdict anyCase = VerifySignerThumbprint(fixture(L"signed.exe"), lower);
    const TrustVerdict otherSigner = VerifySignerThumbprint(fixture(L"signed.exe"), std::string(40, 'A'));
    const std::wstring altered = alteredCopy();
    const TrustVerdict changed = VerifySignerThumbprint(altered, thumbprint);
    DeleteFileW(altered.c_str());
    CertDeleteCertificateFromStore(added);
    CertCloseStore(roots, 0);

    if (trusted.trustStatus != 0)
        GTEST_SKIP() << "this system does not trust the added root (status " << std::hex << trusted.trustStatus << ")";
    EXPECT_TRUE(trusted.proven);
    EXPECT_EQ(trusted.signerThumbprint, thumbprint);
    EXPECT_TRUE(anyCase.proven);
    EXPECT_FALSE(otherSigner.proven);
    EXPECT_FALSE(changed.proven);
}
