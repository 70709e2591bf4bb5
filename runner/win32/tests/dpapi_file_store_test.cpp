#include "platform/secure_storage/dpapi_file_store_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace lumaroq;

namespace {

// A folder of its own under the temporary folder, removed afterwards.
class DpapiFileStoreTest : public ::testing::Test {
protected:
    std::wstring folder;
    std::wstring path;

    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"lumaroq-store-" + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(GetTickCount64());
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        path = folder + L"\\secure.dat";
    }

    void TearDown() override
    {
        DeleteFileW(path.c_str());
        RemoveDirectoryW(folder.c_str());
    }

    std::string bytes() const
    {
        std::ifstream in(std::filesystem::path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void overwrite(const std::string &content) const
    {
        std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
        out << content;
    }
};

} // namespace

TEST_F(DpapiFileStoreTest, KeepsEntriesAcrossInstancesAndNeverInTheClear)
{
    {
        DpapiFileStore store(path);
        EXPECT_EQ(store.Read("credential"), std::nullopt) << "no file: an empty store";
        store.Write("credential", "{\"access\":\"secret-access-token\"}");
        store.Write("install_id", "7b6f");
        store.Write("install_id", "8c70");
        store.Write("empty", "");
    }
    DpapiFileStore again(path);
    EXPECT_EQ(again.Read("credential"), "{\"access\":\"secret-access-token\"}");
    EXPECT_EQ(again.Read("install_id"), "8c70");
    EXPECT_EQ(again.Read("empty"), "");
    EXPECT_EQ(again.Read("missing"), std::nullopt);

    const std::string onDisk = bytes();
    EXPECT_FALSE(onDisk.empty());
    EXPECT_EQ(onDisk.find("secret-access-token"), std::string::npos);
    EXPECT_EQ(onDisk.find("install_id"), std::string::npos);

    again.Remove("credential");
    again.Remove("never there");
    EXPECT_EQ(DpapiFileStore(path).Read("credential"), std::nullopt);
    EXPECT_EQ(DpapiFileStore(path).Read("install_id"), "8c70");

    // Replaced by a move: nothing is left beside the store.
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((folder + L"\\*.new-*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
}

TEST_F(DpapiFileStoreTest, ACorruptFileFailsEveryOperationAndIsKept)
{
    DpapiFileStore store(path);
    store.Write("credential", "secret");
    const std::string intact = bytes();
    ASSERT_GT(intact.size(), 64u);
    // The protected content lies before the blob's closing signature.
    std::string damaged = intact;
    damaged[damaged.size() - 30] = static_cast<char>(damaged[damaged.size() - 30] ^ 0x5a);
    const std::string cases[] = {damaged, intact.substr(0, intact.size() - 24), "not a protected blob",
                                 std::string(3, '\0')};
    for (const std::string &content : cases) {
        overwrite(content);
        EXPECT_THROW(store.Read("credential"), DpapiStoreError);
        EXPECT_THROW(store.Write("other", "value"), DpapiStoreError);
        EXPECT_THROW(store.Remove("credential"), DpapiStoreError);
        EXPECT_EQ(bytes(), content) << "what could not be read is not overwritten";
    }
    try {
        store.Read("credential");
    } catch (const DpapiStoreError &e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
}
