/*
 * Writes values through CRegistry, reads them back and checks the out argument together with the
 * last result, type and size. The fixture creates and opens one key in isolated user folders, and
 * most tests work under that key. Some tests store raw bytes through the registry functions, to
 * present values that the class would not write itself. The last result, type and size belong to
 * the object and change with later calls, so they are checked right after the call that sets them.
 */
#include "core/Registry.h"

#include "platform/registry.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

namespace {

using testsupport::IsolatedUserFolders;

const std::string kKey = "Software\\quenlarith\\";

class RegistryHelper : public ::testing::Test {
protected:
    // Declared before reg, so the isolation is in place before the registry object exists and ends
    // only after it is destroyed.
    IsolatedUserFolders user;
    CRegistry reg{HKEY_CURRENT_USER};

    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so the tests can rely on
        // an open key.
        ASSERT_TRUE(reg.CreateKey(HKEY_CURRENT_USER, kKey));
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kKey));
    }
};

TEST_F(RegistryHelper, StringsOfAnyLengthRoundTrip) {
    // Strings are not bound by the 4096 byte limit on collections, as the 5000 character case
    // shows.
    for (std::size_t length : {0u, 1u, 199u, 200u, 250u, 5000u}) {
        std::string text(length, 'x');
        // The repeating alphabet makes a cut or shifted result differ from the original, which a
        // run of one letter might hide.
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(reg.WriteString("LastOpenDataPath", text)) << length;
        std::string back = "previous";
        ASSERT_TRUE(reg.ReadString("LastOpenDataPath", back)) << length;
        EXPECT_EQ(back, text) << length;
        EXPECT_EQ(reg.GetLastType(), REG_SZ);
        // The stored size includes the terminating zero, so 199 characters take 200 bytes.
        EXPECT_EQ(reg.GetLastSize(), length + 1);
    }
    const std::string chinese = "D:\\\xE7\x97\x85\xE4\xBE\x8B\\\xE4\xB8\x8A\xE9\xA2\x8C";
    ASSERT_TRUE(reg.WriteString("strPath", chinese));
    std::string back;
    // Written as strPath and read as strpath: value names match regardless of case.
    ASSERT_TRUE(reg.ReadString("strpath", back));
    EXPECT_EQ(back, chinese);
}

TEST_F(RegistryHelper, NumbersRoundTripAndWritesReportSuccess) {
    EXPECT_TRUE(reg.WriteInt("Int", -5));
    // The top bit is set, so a detour through a signed or narrower number would show.
    EXPECT_TRUE(reg.WriteDword("Dword", 0xFFFFFFF0u));
    int i = 0;
    DWORD d = 0;
    ASSERT_TRUE(reg.ReadInt("Int", i));
    ASSERT_TRUE(reg.ReadDword("Dword", d));
    EXPECT_EQ(i, -5);
    EXPECT_EQ(d, 0xFFFFFFF0u);
    EXPECT_EQ(reg.GetLastType(), REG_DWORD);
    EXPECT_EQ(reg.GetLastSize(), 4u);

    // A value too large for a number fails with the registry's "more data".
    ASSERT_TRUE(reg.WriteString("Text", "longer than four"));
    EXPECT_FALSE(reg.ReadDword("Text", d));
    EXPECT_EQ(reg.GetLastResult(), ERROR_MORE_DATA);
    EXPECT_EQ(d, 0xFFFFFFF0u);
}

TEST_F(RegistryHelper, CollectionsRoundTrip) {
    // The 300 character entry is longer than a single length byte can express, so it needs a wider
    // length field.
    const std::list<std::string> list = {"one", "", std::string(300, 'l'), "\xE4\xB8\x8A"};
    const std::vector<BYTE> bytes = {0, 1, 255, 7};
    const std::vector<DWORD> dwords = {0, 0xDEADBEEF, 42};
    const std::vector<WORD> words = {0xFFFF, 1};
    const std::vector<std::string> strings = {"UR8", "UR7", "UL1", "", "LR3"};
    ASSERT_TRUE(reg.WriteStringList("List", list));
    ASSERT_TRUE(reg.WriteByteArray("Bytes", bytes));
    ASSERT_TRUE(reg.WriteDwordArray("Dwords", dwords));
    ASSERT_TRUE(reg.WriteWordArray("Words", words));
    ASSERT_TRUE(reg.WriteStringArray("strPath", strings));

    // A list is replaced as a whole and takes its length from the stored data. The arrays below
    // must be sized by the caller before the read.
    std::list<std::string> listBack = {"stale"};
    ASSERT_TRUE(reg.ReadStringList("List", listBack));
    EXPECT_EQ(listBack, list);
    std::vector<BYTE> bytesBack(bytes.size());
    ASSERT_TRUE(reg.ReadByteArray("Bytes", bytesBack));
    EXPECT_EQ(bytesBack, bytes);
    std::vector<DWORD> dwordsBack(dwords.size());
    ASSERT_TRUE(reg.ReadDwordArray("Dwords", dwordsBack));
    EXPECT_EQ(dwordsBack, dwords);
    std::vector<WORD> wordsBack(words.size());
    ASSERT_TRUE(reg.ReadWordArray("Words", wordsBack));
    EXPECT_EQ(wordsBack, words);
    EXPECT_EQ(reg.GetLastType(), REG_BINARY);
    EXPECT_EQ(reg.GetLastSize(), 2u + 2 * 2);

    // Arrays keep the element count they had before the read.
    const std::pair<std::size_t, std::vector<std::string>> cases[] = {
        {5, strings},
        {3, {"UR8", "UR7", "UL1"}},
        {7, {"UR8", "UR7", "UL1", "", "LR3", "", ""}},
        {0, {}},
    };
    // Five strings are stored. An array of three receives the first three, one of seven has its
    // last two elements emptied, and one of zero stays empty while the read still succeeds.
    for (const auto& [count, expected] : cases) {
        std::vector<std::string> back(count, "old");
        ASSERT_TRUE(reg.ReadStringArray("strPath", back));
        EXPECT_EQ(back, expected) << count;
    }
}

TEST_F(RegistryHelper, RectanglesAndPointsRoundTrip) {
    ASSERT_TRUE(reg.WriteRect("Rect", RECT{-10, 20, 300, 400}));
    RECT r{};
    ASSERT_TRUE(reg.ReadRect("Rect", r));
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 400);
    // A five-element DWORD array: a count and five numbers.
    std::vector<BYTE> raw;
    DWORD type = 0;
    ASSERT_EQ(registry::QueryValue(reg.GetCurrentKey(), "Rect", &type, raw), ERROR_SUCCESS);
    // The 2 byte count and five 4 byte numbers make 22 bytes. Byte 2 is therefore the low byte of
    // the first number.
    EXPECT_EQ(raw.size(), 22u);
    EXPECT_EQ(raw[2], 20);  // top first

    ASSERT_TRUE(reg.WritePoint("Point", POINT{-7, 9}));
    POINT p{};
    ASSERT_TRUE(reg.ReadPoint("Point", p));
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 9);
}

TEST_F(RegistryHelper, CollectionsOf4096BytesOrMoreAreRefused) {
    // The count takes 2 bytes, each element 4: 1023 elements make 4094 bytes.
    std::vector<DWORD> fits(1023, 7);
    // 2 + 1023 * 4 = 4094 bytes, just below the limit; one more element would give 4098.
    EXPECT_TRUE(reg.WriteDwordArray("Big", fits));
    std::vector<BYTE> limit(4093, 1);  // 2 + 4093 = 4095 bytes
    EXPECT_TRUE(reg.WriteByteArray("Limit", limit));
    std::vector<BYTE> over(4094, 1);  // 4096 bytes
    EXPECT_FALSE(reg.WriteByteArray("Over", over));
    // The size is checked before anything is stored, so a refused write leaves no partial value.
    EXPECT_FALSE(reg.ValueExists("Over"));
    // The characters alone come to 20 * 250 = 5000 bytes.
    std::vector<std::string> longStrings(20, std::string(250, 's'));
    EXPECT_FALSE(reg.WriteStringArray("strPath", longStrings));

    std::vector<BYTE> back(4093);
    EXPECT_TRUE(reg.ReadByteArray("Limit", back));
    EXPECT_EQ(back, limit);

    // A stored value that large (written by other means) is refused on reading.
    std::string huge(2 + 4094, '\1');
    // The count is stored low byte first: 4094 is 0x0FFE, so the bytes are FE and 0F. It agrees
    // with the data, which leaves the total of 4096 bytes as the only ground for refusal.
    huge[0] = static_cast<char>(4094 & 0xFF);
    huge[1] = static_cast<char>(4094 >> 8);
    ASSERT_EQ(registry::SetValue(reg.GetCurrentKey(), "Huge", REG_BINARY, reinterpret_cast<const BYTE*>(huge.data()),
                                 static_cast<DWORD>(huge.size())),
              ERROR_SUCCESS);
    std::vector<BYTE> untouched = {9};
    EXPECT_FALSE(reg.ReadByteArray("Huge", untouched));
    EXPECT_EQ(reg.GetLastResult(), ERROR_MORE_DATA);
    EXPECT_EQ(untouched, std::vector<BYTE>{9});
}

TEST_F(RegistryHelper, DamagedCollectionsAndOtherTypesLeaveTheOutArgumentUntouched) {
    // The lengths are given explicitly because the counts contain zero bytes, which would end a
    // plain C string early. In the second entry one string claims 9 bytes but only 3 follow; in
    // the third a byte is left over after the only string.
    const std::pair<const char*, std::string> damaged[] = {
        {"count beyond the bytes", std::string("\x05\x00" "ab", 4)},
        {"string longer than the bytes", std::string("\x01\x00\x09" "abc", 6)},
        {"trailing bytes", std::string("\x01\x00\x01" "ab", 5)},
        {"empty", ""},
    };
    for (const auto& [label, bytes] : damaged) {
        ASSERT_EQ(registry::SetValue(reg.GetCurrentKey(), "strPath", REG_BINARY,
                                     reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        std::vector<std::string> array = {"keep"};
        EXPECT_FALSE(reg.ReadStringArray("strPath", array)) << label;
        EXPECT_EQ(reg.GetLastResult(), ERROR_INVALID_DATA) << label;
        // Decoding must finish before the caller's array is touched, or a failure halfway would
        // leave it partly overwritten.
        EXPECT_EQ(array, std::vector<std::string>{"keep"}) << label;
    }
    // A value of another type: the read succeeds and changes nothing.
    ASSERT_TRUE(reg.WriteString("strPath", "text"));
    std::vector<std::string> array = {"keep"};
    // Success alone does not prove that the array was filled; a caller has to look at GetLastType
    // to notice the other type.
    EXPECT_TRUE(reg.ReadStringArray("strPath", array));
    EXPECT_EQ(array, std::vector<std::string>{"keep"});
    EXPECT_EQ(reg.GetLastType(), REG_SZ);
    RECT r{1, 2, 3, 4};
    EXPECT_TRUE(reg.ReadRect("strPath", r));
    EXPECT_EQ(r.left, 1);
}

TEST_F(RegistryHelper, MissingKeysAndValues) {
    std::string text = "previous";
    EXPECT_FALSE(reg.ReadString("missing", text));
    EXPECT_EQ(text, "previous");
    EXPECT_EQ(reg.GetLastResult(), ERROR_FILE_NOT_FOUND);
    int i = 3;
    EXPECT_FALSE(reg.ReadInt("missing", i));
    EXPECT_EQ(i, 3);
    std::vector<std::string> array = {"a"};
    EXPECT_FALSE(reg.ReadStringArray("missing", array));
    EXPECT_EQ(array, std::vector<std::string>{"a"});
    EXPECT_FALSE(reg.ValueExists("missing"));

    // VerifyKey records a failure (and clears type and size) but not a success.
    ASSERT_TRUE(reg.WriteString("x", "12345"));
    ASSERT_TRUE(reg.ReadString("x", text));
    // Five characters and the terminator. This gives the failed verify below a nonzero size to
    // clear.
    EXPECT_EQ(reg.GetLastSize(), 6u);
    EXPECT_FALSE(reg.VerifyKey(HKEY_LOCAL_MACHINE, "Software\\Missing"));
    EXPECT_EQ(reg.GetLastResult(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.GetLastSize(), 0u);
    EXPECT_EQ(reg.GetLastType(), 0u);
    EXPECT_TRUE(reg.ValueExists("x"));  // the key held before stays current after a failed verify
    // Fails once more so that the last result is known again after ValueExists, before the
    // successful verify that must not change it.
    EXPECT_FALSE(reg.VerifyKey(HKEY_LOCAL_MACHINE, "Software\\Missing"));
    EXPECT_TRUE(reg.VerifyKey(HKEY_CURRENT_USER, kKey));
    EXPECT_EQ(reg.GetLastResult(), ERROR_FILE_NOT_FOUND);  // unchanged by the success

    EXPECT_FALSE(reg.Open(HKEY_LOCAL_MACHINE, "Software\\Missing"));
    // The path is recorded even though the open failed, so it does not prove that a key is open.
    EXPECT_EQ(reg.GetKeyPath(), "Software\\Missing");
}

TEST_F(RegistryHelper, WritingAValueNeedsAnOpenKeyAndCreatesItsKey) {
    CRegistry fresh(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(fresh.VerifyKey(HKEY_LOCAL_MACHINE, "Software\\New\\Key"));
    ASSERT_TRUE(fresh.CreateKey(HKEY_LOCAL_MACHINE, "Software\\New\\Key"));
    ASSERT_TRUE(fresh.WriteString("v", "1"));
    // A second object sees the value only if it was really stored, not just remembered by the
    // first.
    CRegistry check(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(check.VerifyKey(HKEY_LOCAL_MACHINE, "Software\\New\\Key"));
    // A successful VerifyKey makes the verified key current, so the value is found without a
    // separate Open.
    EXPECT_TRUE(check.ValueExists("v"));
    EXPECT_TRUE(check.OpenSubKey("") && check.ValueExists("V"));

    fresh.Close();
    EXPECT_EQ(fresh.GetCurrentKey(), nullptr);
    // Close clears the handle, so later writes fail with an invalid handle instead of reaching the
    // old key.
    EXPECT_FALSE(fresh.WriteString("v", "2"));
    EXPECT_EQ(fresh.GetLastResult(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(fresh.WriteDword("v", 2));
    fresh.Close();  // closing twice does nothing

    EXPECT_TRUE(check.DeleteKey(HKEY_LOCAL_MACHINE, "Software\\New\\Key"));
    // The object had this key current, so the lookup also shows that the value went with the
    // deleted key.
    EXPECT_FALSE(check.ValueExists("v"));
}

}  // namespace
