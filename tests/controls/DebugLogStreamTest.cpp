/*
 * Writes records to log files and compares the text on disk with what the calls should have
 * produced. WritePrefix starts a record from the options in force at that moment, and the << calls
 * after it add values to the same line. Several tests read the file while the log is still open,
 * so they depend on writes reaching it at once. The default log is tested last, with the user's
 * folders redirected beforehand.
 */
#include "controls/DebugLogStream.h"

#include "platform/fs.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace {

using testsupport::TempFolder;

std::string Contents(const std::string& path) {
    std::string s;
    files::ReadFile(path, s);
    return s;
}

TEST(DebugLog, RecordsAndValuesAreWrittenAsFormatted) {
    TempFolder t;
    const std::string path = t / "winlog.log";
    files::ReplaceFile(path, "left from the last run\n");
    DebugLogStream log(path);
    EXPECT_EQ(Contents(path), "");  // truncated when opened

    log.WritePrefix("collision.cpp", 12);
    // The casts select the overload for each type: 65535 and 4000000000 would turn negative if
    // read as signed values of the same width. The percent signs must come out as typed, so text
    // is never used as a format.
    log << true << false << ' ' << 0.5f << ' ' << -3 << ' ' << static_cast<unsigned short>(65535) << ' '
        << 4000000000u << ' ' << static_cast<short>(-7) << ' ' << -9000000000L << ' ' << 'x' << ' '
        << "100% sure %s %d";
    EXPECT_EQ(Contents(path), "File: \"collision.cpp\"; Line: 12; truefalse 0.500000 -3 65535 4000000000 -7 "
                              "-9000000000 x 100% sure %s %d");  // flushed at once
    // The line break is written in front of every record but the first, so the file does not end
    // with one.
    log.WritePrefix("matrix.cpp", 7);
    // Floating values get six decimals and no exponent. A tiny negative number rounds to zero but
    // keeps its sign.
    log << 1e20 << ' ' << -0.0000004 << ' ' << 2.5L;
    DebugLogOptions o = log.GetOptions();
    o.showFile = false;
    log.SetOptions(o);
    log.WritePrefix("hidden.cpp", 99);
    log << static_cast<const void*>(nullptr) << ' ' << static_cast<const void*>(reinterpret_cast<char*>(0x1234));
    EXPECT_EQ(Contents(path),
              "File: \"collision.cpp\"; Line: 12; truefalse 0.500000 -3 65535 4000000000 -7 -9000000000 x 100% sure %s %d"
              "\nFile: \"matrix.cpp\"; Line: 7; 100000000000000000000.000000 -0.000000 2.500000"
              "\nLine: 99; (nil) 0x1234");
}

TEST(DebugLog, DateAndTimePrefix) {
    TempFolder t;
    DebugLogStream log(t / "winlog.log");
    DebugLogOptions o;
    o.showDateTime = true;
    o.showLine = false;
    log.SetOptions(o);
    log.WritePrefix("a.cpp", 1);
    EXPECT_TRUE(std::regex_match(Contents(t / "winlog.log"),
                                 std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d File: "a\.cpp"; )")))
        << Contents(t / "winlog.log");
}

TEST(DebugLog, FileNameAndAnUnopenableLog) {
    TempFolder t;
    DebugLogStream log(t / "missing/folder/winlog.log");
    log.WritePrefix("a.cpp", 1);
    log << "nothing happens";
    EXPECT_FALSE(files::Exists(t / "missing"));

    log.SetFileName("/var/log/other.log");
    char big[32], small[8] = "xxxxxxx";
    // The full length, 18, is returned whether or not the name was copied. A copy needs room for
    // the closing null as well, so 18 characters require at least 19 bytes; a smaller buffer
    // receives an empty string.
    EXPECT_EQ(log.GetFileName(big, sizeof big), 18);
    EXPECT_STREQ(big, "/var/log/other.log");
    EXPECT_EQ(log.GetFileName(small, sizeof small), 18);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(log.GetFileName(big, 18), 18);  // the name must be shorter than the buffer
    EXPECT_STREQ(big, "");
}

TEST(DebugLog, SeveralThreadsWriteWholeRecords) {
    TempFolder t;
    DebugLogStream log(t / "winlog.log");
    constexpr int kThreads = 6, kRecords = 200;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&log, i] {
            const std::string value = "<thread " + std::to_string(i) + " value>";
            for (int r = 0; r < kRecords; ++r) {
                log.WritePrefix("t.cpp", i);
                log << value.c_str();
            }
        });
    for (auto& th : threads) th.join();
    const std::string s = Contents(t / "winlog.log");
    // 6 threads with 200 records make 1200 records and 1199 line breaks, since the first record
    // has none before it. The loop below checks that each value is in one piece, not that it
    // follows its own prefix.
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), kThreads * kRecords - 1);
    for (int i = 0; i < kThreads; ++i) {
        const std::string value = "<thread " + std::to_string(i) + " value>";
        std::size_t n = 0;
        for (auto p = s.find(value); p != std::string::npos; p = s.find(value, p + 1)) ++n;
        EXPECT_EQ(n, static_cast<std::size_t>(kRecords));
    }
}

TEST(DebugLog, TheProgramsLogLivesInTheUsersLogFolder) {
    testsupport::IsolatedUserFolders user;
    DebugLog().WritePrefix("start.cpp", 3);
    // The second DebugLog() call continues the line begun by the first instead of emptying the
    // file, so the value follows the prefix.
    DebugLog() << 42;
    EXPECT_EQ(DebugLogStream::DefaultPath(), user / "logs/winlog.log");
    EXPECT_EQ(Contents(user / "logs/winlog.log"), "File: \"start.cpp\"; Line: 3; 42");
}

}  // namespace
