#include "platform/secure_storage/dpapi_file_store_win.h"

#include <windows.h>
#include <dpapi.h>

#include <cstdint>
#include <map>
#include <vector>

namespace lumaroq {
namespace {

using Entries = std::map<std::string, std::string>;

constexpr char magic[4] = {'L', 'Q', 'S', '1'};
// Ties the protected blob to this program's use: another program's DPAPI blob does not open here.
constexpr char entropyText[] = "Lumaroq secure store";

[[noreturn]] void fail(const char *operation, DWORD code = GetLastError())
{
    throw DpapiStoreError(std::string("secure storage: ") + operation + " failed (" + std::to_string(code) + ")");
}

void putNumber(std::string &out, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
}

bool takeNumber(const std::string &in, std::size_t &at, std::uint32_t &n)
{
    if (in.size() - at < 4)
        return false;
    n = 0;
    for (int i = 0; i < 4; ++i)
        n |= std::uint32_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
}

bool takeText(const std::string &in, std::size_t &at, std::string &text)
{
    std::uint32_t size = 0;
    if (!takeNumber(in, at, size) || in.size() - at < size)
        return false;
    text.assign(in, at, size);
    at += size;
    return true;
}

// Over the whole serialised content: a damaged file must fail to read, also where the system's
// unprotection does not notice.
std::uint64_t checksum(const char *bytes, std::size_t size)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string serialise(const Entries &entries)
{
    std::string out(magic, sizeof magic);
    putNumber(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto &[key, value] : entries) {
        putNumber(out, static_cast<std::uint32_t>(key.size()));
        out += key;
        putNumber(out, static_cast<std::uint32_t>(value.size()));
        out += value;
    }
    const std::uint64_t sum = checksum(out.data(), out.size());
    putNumber(out, static_cast<std::uint32_t>(sum));
    putNumber(out, static_cast<std::uint32_t>(sum >> 32));
    return out;
}

Entries parse(const std::string &whole)
{
    if (whole.size() < sizeof magic + 8 || whole.compare(0, sizeof magic, magic, sizeof magic) != 0)
        fail("reading the store (not a store)", ERROR_INVALID_DATA);
    const std::string in = whole.substr(0, whole.size() - 8);
    std::size_t sumAt = in.size();
    std::uint32_t low = 0, high = 0;
    takeNumber(whole, sumAt, low);
    takeNumber(whole, sumAt, high);
    if ((std::uint64_t(high) << 32 | low) != checksum(in.data(), in.size()))
        fail("reading the store (damaged)", ERROR_INVALID_DATA);
    std::size_t at = sizeof magic;
    std::uint32_t count = 0;
    if (!takeNumber(in, at, count))
        fail("reading the store (cut short)", ERROR_INVALID_DATA);
    Entries entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key, value;
        if (!takeText(in, at, key) || !takeText(in, at, value))
            fail("reading the store (cut short)", ERROR_INVALID_DATA);
        entries[key] = value;
    }
    if (at != in.size())
        fail("reading the store (trailing bytes)", ERROR_INVALID_DATA);
    return entries;
}

DATA_BLOB blobOf(const std::string &bytes)
{
    return DATA_BLOB {static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE *>(const_cast<char *>(bytes.data()))};
}

std::string protect(const std::string &clear)
{
    DATA_BLOB in = blobOf(clear);
    const std::string entropyBytes(entropyText);
    DATA_BLOB entropy = blobOf(entropyBytes);
    DATA_BLOB out {};
    if (!CryptProtectData(&in, L"Lumaroq", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        fail("protecting the store");
    std::string result(reinterpret_cast<const char *>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return result;
}

std::string unprotect(const std::string &sealed)
{
    DATA_BLOB in = blobOf(sealed);
    const std::string entropyBytes(entropyText);
    DATA_BLOB entropy = blobOf(entropyBytes);
    DATA_BLOB out {};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        fail("unprotecting the store");
    std::string result(reinterpret_cast<const char *>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

// The store's entries; none when the file does not exist.
Entries load(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND)
            return {};
        fail("opening the store", code);
    }
    LARGE_INTEGER size {};
    // Bounded: the store holds a few tokens and settings.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 16 * 1024 * 1024) {
        CloseHandle(file);
        fail("reading the store (size)", ERROR_INVALID_DATA);
    }
    std::string sealed(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    const BOOL ok = sealed.empty() || ReadFile(file, sealed.data(), static_cast<DWORD>(sealed.size()), &read, nullptr);
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok || read != sealed.size())
        fail("reading the store", ok ? ERROR_READ_FAULT : code);
    std::string clear = unprotect(sealed);
    Entries entries = parse(clear);
    SecureZeroMemory(clear.data(), clear.size());
    return entries;
}

// Written beside the store, flushed, then moved over it: a reader sees the old file or the new one.
void save(const std::wstring &path, const Entries &entries)
{
    std::string clear = serialise(entries);
    const std::string sealed = protect(clear);
    SecureZeroMemory(clear.data(), clear.size());
    const std::wstring temporary = path + L".new-" + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail("writing the store");
    DWORD written = 0;
    const BOOL ok = WriteFile(file, sealed.data(), static_cast<DWORD>(sealed.size()), &written, nullptr)
        && written == sealed.size() && FlushFileBuffers(file);
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        fail("writing the store", code);
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD moveCode = GetLastError();
        DeleteFileW(temporary.c_str());
        fail("replacing the store", moveCode);
    }
}

} // namespace

DpapiFileStore::DpapiFileStore(std::wstring path) : m_path(std::move(path))
{
}

std::optional<std::string> DpapiFileStore::Read(const std::string &key) const
{
    const Entries entries = load(m_path);
    const auto found = entries.find(key);
    if (found == entries.end())
        return std::nullopt;
    return found->second;
}

void DpapiFileStore::Write(const std::string &key, const std::string &value)
{
    Entries entries = load(m_path);
    entries[key] = value;
    save(m_path, entries);
}

void DpapiFileStore::Remove(const std::string &key)
{
    Entries entries = load(m_path);
    if (entries.erase(key) == 0)
        return;
    save(m_path, entries);
}

} // namespace lumaroq
