/*
 * Exercises a registry that is kept in a text file but answers with the codes and size rules of
 * Win32. The file, not the handle, holds the data: tests write through one handle and read through
 * another, or change the file behind an open handle, and expect the next call to see it. The
 * fixture gives the store a folder of its own, and its helpers turn failed calls into test
 * failures.
 */
#include "platform/registry.h"

#include "platform/fs.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using testsupport::IsolatedUserFolders;

class RegistryStore : public ::testing::Test {
protected:
    IsolatedUserFolders user;

    // The caller owns the returned handle and has to close it.
    HKEY Create(HKEY root, const std::string& sub) {
        HKEY key = nullptr;
        EXPECT_EQ(registry::CreateKey(root, sub, &key), ERROR_SUCCESS) << sub;
        return key;
    }
    // This form of QueryValue delivers the whole value in a vector, so no size has to be asked for
    // first.
    std::vector<BYTE> Get(HKEY key, const std::string& name, DWORD* type = nullptr) {
        std::vector<BYTE> data;
        EXPECT_EQ(registry::QueryValue(key, name, type, data), ERROR_SUCCESS) << name;
        return data;
    }
};

// Goes by the string's length, so zero bytes inside and at the end are kept.
std::vector<BYTE> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(RegistryStore, ValuesRoundTripThroughTheFile) {
    struct Case {
        std::string name;
        DWORD type;
        std::string data;
    };
    // Lengths are given where the data holds zero bytes, as a literal would otherwise end at the
    // first: "/opt/malvora" has 12 characters and 13 bytes with its NUL. The rows mix characters
    // that a quoted text line must escape with data that does not fit its type, such as a DWORD of
    // two bytes. All of it must come back unchanged, with neither NUL nor padding added.
    const Case cases[] = {
        {"AppPath", REG_SZ, std::string("/opt/malvora\0", 13)},
        {"", REG_SZ, std::string("QZFile\0", 7)},
        {"quote\"back\\slash", REG_SZ, std::string("\"C:\\P\\Unbundlex.exe\" \"%1\"\0", 27)},
        {"\xE7\x89\x99\xE9\xBD\xBF", REG_SZ, std::string("line1\r\nline2\t\x7F\0", 15)},
        {"Count", REG_DWORD, std::string("\x2A\0\0\x80", 4)},
        {"Blob", REG_BINARY, std::string("\0\xFF\n\"\\x", 6)},
        {"EmptyBlob", REG_BINARY, ""},
        {"SzWithoutNul", REG_SZ, "abc"},
        {"SzWithInnerNul", REG_SZ, std::string("a\0b\0", 4)},
        {"ShortDword", REG_DWORD, "\x01\x02"},
        {"OtherType", 7, std::string("a\0\0", 3)},
    };
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\quenlarith\\AppInfo\\");
    for (const auto& c : cases)
        ASSERT_EQ(registry::SetValue(key, c.name, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                                     static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    // Closed before the second pass, which then opens the key by a path in other case and without
    // the trailing backslash.
    registry::CloseKey(key);

    HKEY again = nullptr;
    ASSERT_EQ(registry::OpenKey(HKEY_LOCAL_MACHINE, "software\\QUENLARITH\\appinfo", &again), ERROR_SUCCESS);
    for (const auto& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(Get(again, c.name, &type), Bytes(c.data)) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    EXPECT_EQ(Get(again, "APPPATH"), Bytes(std::string("/opt/malvora\0", 13)));  // names ignore case
    registry::CloseKey(again);
}

TEST_F(RegistryStore, QueryReportsSizesLikeWin32) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\quenlarith");
    ASSERT_EQ(registry::SetString(key, "strPath", "abcdef"), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // A null buffer asks only for type and size. The size counts the closing NUL that SetString
    // stores: 6 + 1 = 7.
    EXPECT_EQ(registry::QueryValue(key, "strPath", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);
    BYTE small[4] = {9, 9, 9, 9};
    // The size goes in as the room available and comes out as the room needed, so it must be set
    // again before each call. With 4 bytes offered, the call fails and reports 7.
    size = sizeof small;
    EXPECT_EQ(registry::QueryValue(key, "strPath", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    BYTE big[16] = {};
    size = sizeof big;
    EXPECT_EQ(registry::QueryValue(key, "strPath", &type, big, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(reinterpret_cast<char*>(big), "abcdef");
    EXPECT_EQ(registry::QueryValue(key, "missing", &type, big, &size), ERROR_FILE_NOT_FOUND);
    registry::CloseKey(key);
}

TEST_F(RegistryStore, KeysAreCreatedOpenedAndDeletedAsOnWindows) {
    HKEY key = nullptr;
    EXPECT_EQ(registry::OpenKey(HKEY_CLASSES_ROOT, "QZFile\\Shell", &key), ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    // Creates the missing parents as well. The disposition describes the last key of the path, and
    // the second call finds that same key despite its other case.
    ASSERT_EQ(registry::CreateKey(HKEY_CLASSES_ROOT, "QZFile\\Shell\\Open\\command\\", &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    registry::CloseKey(key);
    ASSERT_EQ(registry::CreateKey(HKEY_CLASSES_ROOT, "qzfile\\shell\\open\\COMMAND", &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    registry::CloseKey(key);

    HKEY shell = nullptr;  // parents exist too, and open relative to each other
    ASSERT_EQ(registry::OpenKey(HKEY_CLASSES_ROOT, "QZFile\\Shell", &shell), ERROR_SUCCESS);
    HKEY open = nullptr;
    ASSERT_EQ(registry::OpenKey(shell, "Open", &open), ERROR_SUCCESS);
    EXPECT_EQ(registry::DeleteKey(HKEY_CLASSES_ROOT, "QZFile\\Shell\\Open"), ERROR_ACCESS_DENIED);  // has a sub-key
    // Keys go from the innermost outwards, since one with a sub-key is refused.
    EXPECT_EQ(registry::DeleteKey(HKEY_CLASSES_ROOT, "QZFile\\Shell\\Open\\command"), ERROR_SUCCESS);
    EXPECT_EQ(registry::DeleteKey(shell, "Open"), ERROR_SUCCESS);
    EXPECT_EQ(registry::DeleteKey(shell, "Open"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry::SetString(open, "x", "y"), ERROR_KEY_DELETED);  // the handle outlived its key
    // A handle to a deleted key is useless for writing but still has to be closed, and just once:
    // the second close finds it invalid.
    EXPECT_EQ(registry::CloseKey(open), ERROR_SUCCESS);
    EXPECT_EQ(registry::CloseKey(open), ERROR_INVALID_HANDLE);
    registry::CloseKey(shell);

    // The same names under another root are another key.
    EXPECT_EQ(registry::OpenKey(HKEY_LOCAL_MACHINE, "QZFile", &key), ERROR_FILE_NOT_FOUND);
    // A sibling whose name sorts between a key and its sub-keys is no sub-key.
    registry::CloseKey(Create(HKEY_CURRENT_USER, "A B"));
    // This also makes "A". A space (0x20) sorts before a backslash (0x5C), so the order is "A", "A
    // B", "A\B". "A B" can go freely, while "A" is held by "A\B" and must be refused.
    registry::CloseKey(Create(HKEY_CURRENT_USER, "A\\B"));
    EXPECT_EQ(registry::DeleteKey(HKEY_CURRENT_USER, "A B"), ERROR_SUCCESS);
    EXPECT_EQ(registry::DeleteKey(HKEY_CURRENT_USER, "A"), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryStore, EveryQueryReadsTheFileAgain) {
    HKEY reader = Create(HKEY_LOCAL_MACHINE, "Software\\quenlarith\\AppInfo");
    HKEY writer = nullptr;
    ASSERT_EQ(registry::OpenKey(HKEY_LOCAL_MACHINE, "Software\\quenlarith\\AppInfo", &writer), ERROR_SUCCESS);
    ASSERT_EQ(registry::SetString(writer, "toothdataForOpen", "first"), ERROR_SUCCESS);
    EXPECT_EQ(Get(reader, "toothdataForOpen"), Bytes(std::string("first\0", 6)));

    // Another program replaces the store file: the change is seen at once.
    std::string file;
    ASSERT_TRUE(files::ReadFile(registry::StorePath(), file));
    // The file shows the text in quotes without its closing NUL, so 7 characters are replaced
    // here, quotes included. On reading, the NUL is there again, which makes "second" 7 bytes
    // long.
    auto pos = file.find("\"first\"");
    ASSERT_NE(pos, std::string::npos);
    file.replace(pos, 7, "\"second\"");
    ASSERT_TRUE(files::ReplaceFile(registry::StorePath(), file));
    EXPECT_EQ(Get(reader, "toothdataForOpen"), Bytes(std::string("second\0", 7)));
    registry::CloseKey(reader);
    registry::CloseKey(writer);
    EXPECT_EQ(registry::StoreFolder(), user / "registry");
}

TEST_F(RegistryStore, ConcurrentWritersLoseNothing) {
    // All threads share this handle but write names of their own. A name missing afterwards would
    // mean that one writer saved the file from a copy read before another's change.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Concurrent");
    constexpr int kThreads = 6, kValues = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([key, t] {
            for (int i = 0; i < kValues; ++i)
                registry::SetDword(key, "v" + std::to_string(t) + "_" + std::to_string(i), static_cast<DWORD>(t * 100 + i));
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValues; ++i) {
            DWORD type = 0;
            auto data = Get(key, "v" + std::to_string(t) + "_" + std::to_string(i), &type);
            ASSERT_EQ(data.size(), 4u);
            // Two bytes are enough, as the largest value is 5 * 100 + 14 = 514, stored as 02 02
            // and read back as 2 + 2 * 256.
            EXPECT_EQ(data[0] | data[1] << 8, t * 100 + i);
        }
    registry::CloseKey(key);
}

TEST_F(RegistryStore, AStoreThatDoesNotParseIsNeverOverwritten) {
    // Nothing has been written yet in this test, so the folder has to be made before the file can
    // be put there.
    ASSERT_TRUE(files::MakeFolders(registry::StoreFolder()));
    // Only the last line is broken: its string has no closing quote. The key above it is well
    // formed, yet opening that key fails too, because the file is taken as a whole or not at all.
    const std::string damaged = "; Malvora registry store 1\n[HKEY_LOCAL_MACHINE\\Software]\n\"x\"=sz:\"unterminated\n";
    ASSERT_TRUE(files::ReplaceFile(registry::StorePath(), damaged));
    HKEY key = nullptr;
    EXPECT_EQ(registry::CreateKey(HKEY_LOCAL_MACHINE, "Software\\Other", &key), ERROR_BADDB);
    EXPECT_EQ(registry::OpenKey(HKEY_LOCAL_MACHINE, "Software", &key), ERROR_BADDB);
    std::string now;
    ASSERT_TRUE(files::ReadFile(registry::StorePath(), now));
    // A refused write must leave the bytes as they were, so that whatever the file still holds can
    // be rescued.
    EXPECT_EQ(now, damaged);
}

TEST_F(RegistryStore, RejectsBadHandlesAndRootsAlwaysExist) {
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x1234));
    DWORD size = 0;
    EXPECT_EQ(registry::QueryValue(bogus, "x", nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    HKEY users = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));  // HKEY_USERS: not kept
    EXPECT_EQ(registry::SetString(users, "x", "y"), ERROR_INVALID_HANDLE);
    HKEY root = nullptr;
    // An empty path stands for the root itself and yields the same predefined handle. No key has
    // been created by then.
    EXPECT_EQ(registry::OpenKey(HKEY_CLASSES_ROOT, "", &root), ERROR_SUCCESS);
    EXPECT_EQ(root, HKEY_CLASSES_ROOT);
    // An empty name is the key's default value, and a root can hold one directly.
    EXPECT_EQ(registry::SetString(HKEY_CLASSES_ROOT, "", "root default"), ERROR_SUCCESS);
    EXPECT_EQ(Get(HKEY_CLASSES_ROOT, ""), Bytes(std::string("root default\0", 13)));
}

}  // namespace
