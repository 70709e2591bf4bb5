#pragma once

// The secure store on Windows: one file of the user's, its whole content protected with the
// data-protection interface (DPAPI) under the user's logon, and replaced atomically on every change.
// Nothing is ever written in the clear. Qt-free; the platform's secure storage wraps it.
#include <optional>
#include <stdexcept>
#include <string>

namespace lumaroq {

// What the store failed with: the operation and the system's error code, never a stored text.
class DpapiStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DpapiFileStore {
public:
    // A missing file is an empty store; the folder must exist.
    explicit DpapiFileStore(std::wstring path);

    // Every operation reads the file afresh, so that two processes see each other's changes. A file
    // that cannot be unprotected or read is never overwritten: each operation then fails.
    std::optional<std::string> Read(const std::string &key) const;
    void Write(const std::string &key, const std::string &value);
    // Removing an absent key succeeds.
    void Remove(const std::string &key);

    const std::wstring &Path() const { return m_path; }

private:
    std::wstring m_path;
};

} // namespace lumaroq
