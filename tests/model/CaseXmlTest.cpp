// The case's XML files with the arch model's content.
#include "collision/CollMouthType.h"
#include "core/CaseXmlFiles.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "support/SampleArch.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// read the test goes on with whatever was read.
std::string Read(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(files::ReadFile(path, bytes)) << path;
    return bytes;
}

// The position of each name's start tag, in the order given; npos for a missing one.
std::vector<std::size_t> TagPositions(const std::string& text, const std::vector<std::string>& names) {
    std::vector<std::size_t> at;
    // The closing bracket is part of the search, so tooth2 is not found inside tooth20. It also
    // means that only start tags without attributes are found.
    for (const std::string& name : names) at.push_back(text.find("<" + name + ">"));
    return at;
}

class CaseXml : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the arch
        // without checking it.
        ASSERT_NE(sample.arch, nullptr);
        files.SetCaseFolder(folder.path());
        files.SetContent(sample.arch);
    }
    testsupport::TempFolder folder;
    // Declared before files, so the model is still there when the object that was given it is
    // destroyed.
    fixtures::SampleArch sample{false};
    CaseXmlFiles files;
};

TEST_F(CaseXml, TheSampleWritesItsTeethUnderTheirArchInSlotOrder) {
    ASSERT_TRUE(files.SaveToothXml()) << files.GetError();
    ASSERT_TRUE(files.SaveBookmarkXml()) << files.GetError();
    for (const std::string& path : {files.GetToothPath(), files.GetBookmarkPath()}) {
        const std::string text = Read(path);
        const std::string prolog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
        // Has to be an ASSERT. If the text were shorter than the prolog, the substr on the next
        // line would throw.
        ASSERT_EQ(text.substr(0, prolog.size()), prolog) << path;
        EXPECT_EQ(text.substr(prolog.size(), 7), "<Month>") << path;
    }

    const std::string tooth = Read(files.GetToothPath());
    // The names are listed in the order the file must have them: the collision element, the upper
    // arch with its teeth, then the lower arch with its teeth.
    std::vector<std::string> names = {"CollisionInfo", "UpArch"};
    for (int n = 2; n <= 15; ++n) names.push_back("tooth" + std::to_string(n));
    names.push_back("DownArch");
    for (int n = 18; n <= 31; ++n) names.push_back("tooth" + std::to_string(n));
    const std::vector<std::size_t> at = TagPositions(tooth, names);
    for (std::size_t i = 0; i < at.size(); ++i) {
        // A missing tag has the position npos, the largest value there is, and would pass the
        // order check against the tag before it. It is therefore ruled out first.
        ASSERT_NE(at[i], std::string::npos) << names[i];
        if (i > 0) EXPECT_LT(at[i - 1], at[i]) << names[i];
    }
    // The sample has no teeth in these four slots, so they must leave no element behind, not even
    // an empty one.
    for (int n : {1, 16, 17, 32}) EXPECT_EQ(tooth.find("<tooth" + std::to_string(n) + ">"), std::string::npos) << n;
    // Without a collision engine the collision element stays empty.
    if (sample.arch->GetCollisionEngine())
        EXPECT_NE(tooth.find("d_toothMask0="), std::string::npos) << "the engine's member";
    else
        EXPECT_NE(tooth.find("<CollisionInfo> </CollisionInfo>"), std::string::npos);

    const std::string bookmark = Read(files.GetBookmarkPath());
    // For the bookmark file the expected names come from the model itself, so any slot from 1 to
    // 34 that holds a tooth must appear.
    std::vector<std::string> slots = {"Arch"};
    for (int n = 1; n <= 34; ++n)
        if (sample.arch->GetTooth(n)) slots.push_back("tooth" + std::to_string(n));
    // Keeps the loop below from passing on a model that holds hardly any teeth.
    ASSERT_GT(slots.size(), 20u);
    const std::vector<std::size_t> marks = TagPositions(bookmark, slots);
    // Starting at 1 still covers Arch. If its tag were missing, its position would be npos and the
    // first tooth could not come after it.
    for (std::size_t i = 1; i < marks.size(); ++i) {
        ASSERT_NE(marks[i], std::string::npos) << slots[i];
        EXPECT_LT(marks[i - 1], marks[i]) << slots[i];
    }
}

TEST_F(CaseXml, MovedFramesAndCentresComeBackAndNoToothIsMade) {
    ASSERT_TRUE(files.SaveToothXml()) << files.GetError();
    const std::string written = Read(files.GetToothPath());

    // The model moved away from what was written, and an element of a tooth
    // the model does not hold slipped into the file.
    struct Saved {
        int n;
        Vector3d home, x;
        Vector3f centre;
    };
    std::vector<Saved> saved;
    // Two upper teeth and one lower tooth, so that both arches are read back.
    for (int n : {3, 14, 20}) {
        ToothActor* t = sample.arch->GetTooth(n);
        ASSERT_NE(t, nullptr);
        const float* c = t->GetRotateCenter();
        // The three numbers are copied, because the pointer may show the new centre once
        // SetRotateCenter has run.
        saved.push_back({n, t->GetFrame(0)->HomePoint, t->GetFrame(0)->GetXAxis(), Vector3f(c[0], c[1], c[2])});
        t->GetFrame(0)->TranslateAlongAxes(1.5, -0.75, 0.25);
        // The shift alone would leave the axes as they were. The turn about z changes the x axis,
        // so the axis check below has something to find.
        t->GetFrame(0)->RotateAboutZ(7);
        t->SetRotateCenter(9, 9, 9);
    }
    const Vector3d jawHome = sample.arch->UpperJaw->GetFrame()->HomePoint;
    sample.arch->UpperJaw->GetFrame()->TranslateAlongAxes(2, 2, 2);
    std::string withStranger = written;
    // Replacing zero characters inserts the text. The extra tooth1 lands just before tooth2,
    // inside the upper arch.
    withStranger.replace(withStranger.find("<tooth2>"), 0, "<tooth1> </tooth1>\r\n");
    ASSERT_TRUE(files::ReplaceFile(files.GetToothPath(), withStranger));

    ASSERT_TRUE(files.LoadToothXml()) << files.GetError();
    // The reader has to pass over the element for slot 1 and must not make a tooth for it.
    EXPECT_EQ(sample.arch->GetTooth(1), nullptr);
    for (const Saved& s : saved) {
        ToothActor* t = sample.arch->GetTooth(s.n);
        for (int k = 0; k < 3; ++k) {
            // The numbers have been through text, so they are compared with a small tolerance.
            EXPECT_NEAR(t->GetFrame(0)->HomePoint[k], s.home[k], 1e-6) << s.n;
            EXPECT_NEAR(t->GetFrame(0)->GetXAxis()[k], s.x[k], 1e-6) << s.n;
            EXPECT_NEAR(t->GetRotateCenter()[k], s.centre[k], 1e-6) << s.n;
        }
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sample.arch->UpperJaw->GetFrame()->HomePoint[k], jawHome[k], 1e-6);
}

// The text with the value of `attribute` of the first `element` after
// `anchor` put in place of what was written.
std::string WithAttribute(std::string text, const std::string& anchor, const std::string& element,
                          const std::string& attribute, const std::string& value) {
    const std::size_t at = text.find("<" + element, text.find(anchor));
    // Skips the space, the name, the equals sign and the opening quote. For X that is 4
    // characters, the name's length plus 3. The leading space keeps X from matching the end of a
    // longer name.
    const std::size_t start = text.find(" " + attribute + "=\"", at) + attribute.size() + 3;
    // If the attribute is first found in a later element, start lies beyond this element's closing
    // bracket and the wrong edit is reported.
    EXPECT_LT(start, text.find('>', at)) << anchor << " " << element << " " << attribute;
    return text.replace(start, text.find('"', start) - start, value);
}

// The text with the first element named `from` after `anchor` renamed.
std::string Renamed(std::string text, const std::string& anchor, const std::string& from, const std::string& to) {
    // Looks for the tag with its closing bracket, so this works only for elements without
    // attributes.
    const std::size_t open = text.find("<" + from + ">", text.find(anchor));
    text.replace(open + 1, from.size(), to);
    // Searched for after the start tag has been changed, because a new name of another length
    // moves everything behind it. The 2 below skips the opening bracket and the slash.
    const std::size_t close = text.find("</" + from + ">", open);
    return text.replace(close + 2, from.size(), to);
}

TEST(CaseXmlDamaged, ADamagedToothFileIsRefusedNamedAndChangesNothing) {
    // This sample has to come with a collision engine, since one of the rows damages the engine's
    // flag.
    fixtures::SampleArch sample(true, 3);
    ASSERT_NE(sample.engine(), nullptr);
    testsupport::TempFolder folder, snapshots;
    // Both objects work on the same model but in different folders. The snapshot can write out the
    // model at any time without touching the file under test.
    CaseXmlFiles files, snapshot;
    files.SetCaseFolder(folder.path());
    files.SetContent(sample.arch);
    snapshot.SetCaseFolder(snapshots.path());
    snapshot.SetContent(sample.arch);
    ASSERT_TRUE(files.SaveToothXml()) << files.GetError();
    const std::string good = Read(files.GetToothPath());
    // Kept so that the flag can be set to its opposite below and compared after each load.
    const bool written = sample.engine()->getInterArch();

    // The model then moves away from the file, so that any value taken shows.
    for (int n = 1; n <= 32; ++n)
        if (ToothActor* t = sample.arch->GetTooth(n)) {
            t->GetFrame(0)->TranslateAlongAxes(0.5, -0.25, 1);
            t->SetRotateCenter(4, 5, 6);
        }
    sample.arch->UpperJaw->GetFrame()->TranslateAlongAxes(1, 1, 1);
    // The flag now differs from the one in the file, so a load that takes it and then fails is
    // noticed.
    sample.engine()->setInterArch(!written);
    // Writes the model as a tooth file and returns the text. Two equal texts mean that nothing the
    // file format holds has changed, which saves comparing tooth by tooth.
    auto state = [&] {
        EXPECT_TRUE(snapshot.SaveToothXml()) << snapshot.GetError();
        return Read(snapshot.GetToothPath());
    };
    const std::string before = state();

    // Each row is the good file with one thing wrong. Damage in tooth20 comes after the whole
    // upper arch, so a reader that applied teeth as it went would already have changed the model.
    // The value 1e9 is a proper number refused for its size, while 1e309 is beyond the largest
    // double, about 1.8e308.
    const struct {
        const char* damage;
        std::string text;
    } rows[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"a tooth origin far beyond a case", WithAttribute(good, "<tooth3>", "HomePoint", "X", "1e9")},
        {"a tooth axis that is not a number", WithAttribute(good, "<tooth3>", "XVector", "Y", "nan")},
        {"a tooth axis of minus infinity", WithAttribute(good, "<tooth20>", "ZVector", "Z", "-inf")},
        {"a tooth axis past any double", WithAttribute(good, "<tooth14>", "YVector", "X", "1e309")},
        {"a coordinate that is no number", WithAttribute(good, "<tooth14>", "HomePoint", "Y", "abc")},
        {"a tooth frame without its Z axis",
         std::string(good).replace(good.find("<ZVector", good.find("<tooth5>")) + 1, 7, "WVector")},
        {"the upper jaw's Z axis of no length",
         WithAttribute(WithAttribute(WithAttribute(good, "<UpArch>", "ZVector", "X", "0"), "<UpArch>", "ZVector", "Y", "0"),
                       "<UpArch>", "ZVector", "Z", "0")},
        {"the lower jaw without its frame", Renamed(good, "<DownArch>", "Coordinate", "Frame")},
        {"a rotation centre far beyond a case", WithAttribute(good, "<tooth20>", "Member", "RotateCenterY", "1e9")},
        {"a rotation centre that is not a number", WithAttribute(good, "<tooth9>", "Member", "RotateCenterZ", "nan")},
        {"a collision flag that is no flag", WithAttribute(good, "<CollisionInfo>", "Member", "d_interArch", "1")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.damage);
        // Makes sure the edit really changed the text. Otherwise the row would be testing the good
        // file.
        ASSERT_NE(row.text, good);
        ASSERT_TRUE(files::ReplaceFile(files.GetToothPath(), row.text));
        EXPECT_FALSE(files.LoadToothXml());
        // The message has to contain the path, so that the user can tell which file was refused.
        EXPECT_NE(files.GetError().find(files.GetToothPath()), std::string::npos) << files.GetError();
        // As every refusal leaves the model alone, the rows do not build on each other and one
        // before text serves them all.
        EXPECT_EQ(state(), before);
        EXPECT_EQ(sample.engine()->getInterArch(), !written);
        // The refused file must stay as it was found and not be rewritten or repaired.
        EXPECT_EQ(Read(files.GetToothPath()), row.text);
    }
    // The file as written is still taken.
    ASSERT_TRUE(files::ReplaceFile(files.GetToothPath(), good));
    // Shows that the rows were refused for their damage and not because of the model's state or
    // the folder.
    ASSERT_TRUE(files.LoadToothXml()) << files.GetError();
    EXPECT_EQ(sample.engine()->getInterArch(), written);
    EXPECT_NE(state(), before);
    // The centre's x was set to 4 before the rows ran, so another value here means that the file's
    // centre was taken.
    EXPECT_NE(sample.arch->GetTooth(9)->GetRotateCenter()[0], 4.0f);
}

TEST(CaseXmlDamaged, ABookmarkFileCutShortIsRefusedAndNamed) {
    testsupport::TempFolder folder;
    fixtures::SampleArch sample(false);
    CaseXmlFiles files;
    files.SetCaseFolder(folder.path());
    files.SetContent(sample.arch);
    ASSERT_TRUE(files.SaveBookmarkXml()) << files.GetError();
    const std::string good = Read(files.GetBookmarkPath());
    // XML ends with the closing tag of its root, so losing the last 20 characters leaves the root
    // element open.
    ASSERT_TRUE(files::ReplaceFile(files.GetBookmarkPath(), good.substr(0, good.size() - 20)));
    EXPECT_FALSE(files.LoadBookmarkXml());
    EXPECT_NE(files.GetError().find(files.GetBookmarkPath()), std::string::npos) << files.GetError();
}

TEST(CaseXmlFilesFrame, AnEmptyModelWritesTheBareElements) {
    testsupport::TempFolder folder;
    // A model straight from New, with no teeth added and no case built into it.
    vtkSmartPointer<DentalArchAssembly> empty = vtkSmartPointer<DentalArchAssembly>::New();
    CaseXmlFiles files;
    files.SetCaseFolder(folder.path());
    files.SetContent(empty);
    ASSERT_TRUE(files.SaveToothXml()) << files.GetError();
    ASSERT_TRUE(files.SaveBookmarkXml()) << files.GetError();
    const std::string tooth = Read(files.GetToothPath());
    // Searched without the closing bracket, so the element is found whether or not it carries
    // attributes.
    for (const char* name : {"CollisionInfo", "UpArch", "DownArch"})
        EXPECT_NE(tooth.find(std::string("<") + name), std::string::npos) << name;
    // Without a number or bracket this matches the start of any tooth tag, so one search rules out
    // all slots.
    EXPECT_EQ(tooth.find("<tooth"), std::string::npos);
    const std::string bookmark = Read(files.GetBookmarkPath());
    EXPECT_NE(bookmark.find("<Arch> </Arch>"), std::string::npos) << bookmark;
    EXPECT_EQ(bookmark.find("<tooth"), std::string::npos);
}

TEST(CaseXmlFilesFrame, FailuresAreReportedWithTheReason) {
    testsupport::TempFolder folder;
    vtkSmartPointer<DentalArchAssembly> empty = vtkSmartPointer<DentalArchAssembly>::New();
    CaseXmlFiles files;
    // No model, no folder: nothing is written.
    EXPECT_FALSE(files.SaveToothXml());
    EXPECT_FALSE(files.GetError().empty());
    files.SetContent(empty);
    // With the model now set, only the folder can be the reason for the failure. Saving is
    // expected to report it and not to create the missing folders.
    files.SetCaseFolder(folder.path() + "/missing/folder");
    EXPECT_FALSE(files.SaveToothXml());
    EXPECT_FALSE(files.GetError().empty());
    // Loading from the same missing folder has to fail as well, since there is no file to read.
    EXPECT_FALSE(files.LoadBookmarkXml());
    EXPECT_FALSE(files.GetError().empty());
    // A file without the root element is refused, not read from its top level.
    files.SetCaseFolder(folder.path());
    // The text is well formed and has an UpArch inside, so only the name of the root is wrong.
    ASSERT_TRUE(files::ReplaceFile(files.GetToothPath(), "<Other><UpArch> </UpArch></Other>"));
    EXPECT_FALSE(files.LoadToothXml());
    // The message names the root element that was expected.
    EXPECT_NE(files.GetError().find("Month"), std::string::npos);
}

}  // namespace
