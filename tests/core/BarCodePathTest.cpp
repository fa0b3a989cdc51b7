/*
 * Checks how an eight-character code is split into a case id, a jaw digit and a step number, and
 * how a base folder and such a code together give the paths of a case. The code tests work on text
 * alone. The path tests set the base folder and the code first and then ask for paths, which are
 * matched against what is on disk at the time of the call. A refused code or base folder has to
 * give empty paths instead of stale ones.
 */
#include "core/BarCodeInfo.h"
#include "core/PathInfo.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// The first five characters are the case id, the sixth is the jaw and the last two are the step.
// "12345107" gives 12345, lower jaw, step 7. The 9 in "A9-x_900" shows that a jaw digit other than
// 1 can also mean lower, and "00042" shows that the id keeps its leading zeros.
TEST(BarCodeInfo, SplitsValidCodes) {
    struct Case {
        const char* code;
        const char* caseId;
        bool lower;
        int step;
    } cases[] = {
        {"12345107", "12345", true, 7},
        {"12345007", "12345", false, 7},
        {"A9-x_900", "A9-x_", true, 0},
        {"00042099", "00042", false, 99},
    };
    for (const Case& c : cases) {
        BarCodeInfo info;
        ASSERT_TRUE(info.Parse(c.code)) << c.code;
        EXPECT_EQ(info.GetCaseId(), c.caseId) << c.code;
        EXPECT_EQ(info.IsLowerJaw(), c.lower) << c.code;
        EXPECT_EQ(info.GetNumber(), c.step) << c.code;
        EXPECT_EQ(info.GetCode(), c.code);
    }
}

TEST(BarCodeInfo, RefusesMalformedCodesAndClearsTheParts) {
    // Length and content are separate reasons for refusal: "1234510 " has eight characters and
    // fails only for its last one. "12345+07" matters because a lenient number reader would take
    // "+07" as 7.
    const char* refused[] = {
        "",          "1234510",  "123451070",  // wrong lengths
        "12345x07",  "123451a7", "1234510 ",  "12345+07", "12345 7",  // non-digits where digits belong
        "../..107",  "ab/cd107", "ab\\cd107", "C:abc107",  // would leave the base folder
        ".....107",  "ab\ncd107",
    };
    for (const char* code : refused) {
        BarCodeInfo info;
        // A good code is parsed first so that the parts hold real values; otherwise the checks for
        // cleared parts would pass on a fresh object.
        ASSERT_TRUE(info.Parse("12345107"));
        EXPECT_FALSE(info.Parse(code)) << code;
        EXPECT_FALSE(info.IsValid()) << code;
        EXPECT_EQ(info.GetCaseId(), "") << code;
        EXPECT_EQ(info.GetNumber(), 0) << code;
        EXPECT_FALSE(info.IsLowerJaw()) << code;
    }
}

// GoogleTest builds a new fixture for each test, so every test gets its own folder object. dir_
// must stay declared before base_, because members are initialised in that order and base_ is read
// from it.
class PathInfoTest : public ::testing::Test {
protected:
    static void Touch(const fs::path& p) { TestFolder::WriteFile(p, "x"); }

    TestFolder dir_;
    const fs::path base_ = dir_.path();
};

TEST_F(PathInfoTest, DerivesTheCasePaths) {
    PathInfo info;
    info.SetBaseFolder(base_.string() + "/");
    ASSERT_TRUE(info.SetBarCode("12345107"));
    const std::string b = base_.string() + "/";
    // The case folder comes back without a closing slash, the plan folder with one. None of these
    // folders exist here, so the paths use the default spelling.
    EXPECT_EQ(info.GetCaseFolder(), b + "12345");
    EXPECT_EQ(info.GetDataFileName(), b + "12345/toothdata(12345).qzd");
    EXPECT_EQ(info.GetPlanFolder(), b + "12345/Working Folder/Treatment/DownArch/");
    EXPECT_EQ(info.GetBarCodeInfo().GetNumber(), 7);

    ASSERT_TRUE(info.SetBarCode("12345007"));
    EXPECT_EQ(info.GetPlanFolder(), b + "12345/Working Folder/Treatment/UpArch/");

    // The separator is added when the folder is given without one.
    info.SetBaseFolder(base_.string());
    EXPECT_EQ(info.GetCaseFolder(), b + "12345");
}

TEST_F(PathInfoTest, RefusedCodeGivesNoPaths) {
    PathInfo info;
    info.SetBaseFolder(base_.string());
    ASSERT_TRUE(info.SetBarCode("12345107"));
    EXPECT_FALSE(info.SetBarCode("../..107"));
    // The refused text can still be read back, but the paths of the earlier valid code must be
    // gone.
    EXPECT_EQ(info.GetBarCode(), "../..107");
    EXPECT_EQ(info.GetCaseFolder(), "");
    EXPECT_EQ(info.GetDataFileName(), "");
    EXPECT_EQ(info.GetPlanFolder(), "");
    EXPECT_EQ(info.GetFirstPlanFile(), "");
}

TEST_F(PathInfoTest, DrivePathMapsToTheLocalToothDataFolder) {
    // The drive letter becomes the lower-case folder "d" below this directory, and the backslashes
    // become slashes.
    setenv("MALVORA_DRIVES_DIR", base_.c_str(), 1);
    PathInfo info;
    info.SetBaseFolder("D:\\toothdata\\");
    EXPECT_EQ(info.GetBaseFolder(), PathInfo::DefaultBaseFolder());
    EXPECT_EQ(info.GetBaseFolder(), base_.string() + "/d/toothdata/");
    ASSERT_TRUE(info.SetBarCode("12345107"));
    EXPECT_EQ(info.GetDataFileName(), base_.string() + "/d/toothdata/12345/toothdata(12345).qzd");
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // run later.
    unsetenv("MALVORA_DRIVES_DIR");
    // A drive path that climbs out maps to nothing, and then no case paths are made.
    info.SetBaseFolder("D:\\..\\etc\\");
    // The valid code set above is still in place, so the empty result comes from the base folder
    // alone.
    EXPECT_EQ(info.GetCaseFolder(), "");
    EXPECT_EQ(info.GetDataFileName(), "");
}

TEST_F(PathInfoTest, FindsCaseFoldersSpelledInAnotherCase) {
    PathInfo info;
    info.SetBaseFolder(base_.string());
    ASSERT_TRUE(info.SetBarCode("12345107"));
    // The folders are made after SetBarCode, so this also shows that the lookup happens when a
    // path is asked for.
    fs::create_directories(base_ / "12345" / "working folder" / "TREATMENT" / "downarch");
    Touch(base_ / "12345" / "ToothData(12345).QZD");
    EXPECT_EQ(info.GetPlanFolder(), base_.string() + "/12345/working folder/TREATMENT/downarch/");
    EXPECT_EQ(info.GetDataFileName(), base_.string() + "/12345/ToothData(12345).QZD");
}

TEST_F(PathInfoTest, FirstPlanFileIgnoresFoldersAndCase) {
    PathInfo info;
    info.SetBaseFolder(base_.string());
    ASSERT_TRUE(info.SetBarCode("12345007"));
    EXPECT_EQ(info.GetFirstPlanFile(), "");  // no plan folder yet

    const fs::path plans = info.GetPlanFolder();
    // "Aaa folder" sorts ahead of every plan name below, so it would be returned if folders
    // counted.
    fs::create_directories(plans / "Aaa folder");  // a folder is never a plan
    EXPECT_EQ(info.GetFirstPlanFile(), "");
    // By bytes "PLAN D" would come first.
    for (const char* name : {"Plan C", "PLAN D", "plan b", "zz"}) Touch(plans / name);
    // Ignoring case the order is plan b, Plan C, PLAN D, zz. The result is the bare name as
    // spelled on disk, without the folder.
    EXPECT_EQ(info.GetFirstPlanFile(), "plan b");
}
