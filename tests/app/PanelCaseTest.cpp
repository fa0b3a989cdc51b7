// Opening and closing cases on the working panel: the order of the parts'
// steps, the case folders and files, refusals and the getters.
#include "support/CaseTestAccess.h"
#include "support/PanelCaseFixture.h"

#include "app/UserInformation.h"
#include "core/VexalinRegEditInfo.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"

#include <fstream>
#include <iterator>

namespace {

// Opens and closes cases on the working panel and checks what this does to the parts, the getters,
// the case folders and the files. Start(true) gives the panel recording fakes that write into a
// shared log, which tests compare with the expected calls; Start(false) runs it without them. Most
// tests write a sample, sometimes plant a file in its working folder, open it, close it, and then
// look at the log, the prompts or the bytes on disk. A planted file has to be there before
// OpenCase, since what the open makes of it decides whether the close writes it.
std::string Slurp(const std::string& path) {
    std::string bytes;
    files::ReadFile(path, bytes);
    return bytes;
}

// Serves three moments that must look alike from outside: before the first open, after a close and
// after a refused file. Null here means that nothing of a former case can still be reached through
// the panel.
void ExpectNoCaseObjects(CDisplayPanel& p) {
    EXPECT_EQ(p.GetCase().Arch(), nullptr);
    EXPECT_EQ(p.GetCase().GetToothDataFile(), nullptr);
    EXPECT_EQ(p.GetCase().GetStateMatch(), nullptr);
    EXPECT_EQ(p.GetCase().GetGingivaSurface(), nullptr);
    EXPECT_EQ(p.GetCase().GetGumLineInfo(), nullptr);
    EXPECT_EQ(p.GetCase().GetOcclusalPlane(), nullptr);
    EXPECT_EQ(p.GetCase().GetBiteCheck(), nullptr);
    EXPECT_EQ(p.GetCase().CrownAxes(), nullptr);
    EXPECT_EQ(p.GetCase().GetAndrewsPlane(), nullptr);
    EXPECT_EQ(p.GetCase().GetBracketGroupInfo(), nullptr);
    EXPECT_EQ(p.CaseWindow().GetTeethAssembly(), nullptr);
    EXPECT_EQ(p.CaseWindow().GetScreenShot(), nullptr);
    EXPECT_EQ(p.GetCase().GetCrowding(), nullptr);
    EXPECT_EQ(p.CaseWindow().GetSelectedTooth(), nullptr);
}

}  // namespace

// The same null check brackets a full open and close, so a getter left pointing at a destroyed
// object shows up in the second round.
TEST_F(PanelCase, WithoutCaseEveryCaseGetterIsNullBeforeAndAfterACase) {
    Start(true);
    ExpectNoCaseObjects(*panel);
    EXPECT_EQ(panel->CaseWindow().GetProgramVersion(), "3");
    EXPECT_EQ(panel->CaseWindow().GetProgramFolder(), MALVORA_PROGRAM_FOLDER);
    // The tool windows are made once, hidden, at creation.
    EXPECT_NE(panel->CaseWindow().GetBiteCheckBar(), nullptr);
    EXPECT_NE(panel->CaseWindow().GetStandardArchDialog(), nullptr);

    panel->OpenCase(WriteSample("case"));
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_NE(panel->GetCase().GetOcclusalPlane(), nullptr);
    EXPECT_NE(panel->GetCase().GetGingivaSurface(), nullptr);
    EXPECT_TRUE(PanelTestAccess::IsMousePickingEnabled(*panel));
    EXPECT_EQ(panel->GetCase().GetCaseNumber(), "100001");
    EXPECT_FLOAT_EQ(panel->GetCase().GetDataVersion(), 4.0f);
    EXPECT_EQ(frame->GetUserInformation()->GetCaseName(), "100001");
    EXPECT_EQ(frame->GetUserInformation()->GetProgramVersion(), "3");

    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    ExpectNoCaseObjects(*panel);
    // A second close without a case only clears the selection.
    log.clear();
    EXPECT_TRUE(panel->CaseWindow().CloseCase());
    // The message after << is evaluated on failure alone, so front() is not called on an empty
    // log.
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(PanelCase, AccessorsCopyTextsAndSetTheirMember) {
    Start(false);
    std::string text = "12345";
    panel->GetCase().SetCaseNumber(text);
    panel->SetProgramVersion(text);
    // Changing the caller's string afterwards shows that both setters took a copy: the getters
    // still answer 12345, not 92345.
    text[0] = '9';
    EXPECT_EQ(panel->GetCase().GetCaseNumber(), "12345");
    EXPECT_EQ(panel->CaseWindow().GetProgramVersion(), "12345");
    panel->SetRotationStep(2.5);
    EXPECT_EQ(panel->CaseWindow().GetRotationStep(), 2.5);
    panel->CaseWindow().PutTranslationStep(0.7);
    EXPECT_EQ(panel->CaseWindow().GetTranslationStep(), 0.7);
    panel->CaseWindow().SetTrackedTooth(12);
    EXPECT_EQ(PanelTestAccess::GetTrackedToothNumber(*panel), 12);
    // The overlay's sliders reach the panel through its step setters.
    IStepReceiver* receiver = panel;
    receiver->SetTranslationStep(0.3);
    EXPECT_EQ(panel->CaseWindow().GetTranslationStep(), 0.3);
}

TEST_F(PanelCase, GettersNothingCallsAnswerWithAndWithoutACase) {
    Start(true);
    // The first pass runs without a case and the second opens one on the same panel, so the order
    // false, true matters.
    for (bool withCase : {false, true}) {
        SCOPED_TRACE(withCase);
        if (withCase) panel->OpenCase(WriteSample("case"));
        ASSERT_EQ(panel->GetCase().Arch() != nullptr, withCase);
        // The second translation-step getter follows every setter of the step.
        IStepReceiver* receiver = panel;
        // The step is set once through the interface and once through the case window. Both
        // getters must follow either way, which they would not if one setter kept a value of its
        // own.
        receiver->SetTranslationStep(0.3);
        EXPECT_EQ(PanelTestAccess::GetTranslationStep2(*panel), 0.3);
        panel->CaseWindow().PutTranslationStep(0.05);
        EXPECT_EQ(PanelTestAccess::GetTranslationStep2(*panel), 0.05);
        EXPECT_EQ(PanelTestAccess::GetTranslationStep2(*panel), panel->CaseWindow().GetTranslationStep());
        EXPECT_EQ(PanelTestAccess::GetZero(*panel), 0);
        EXPECT_EQ(PanelTestAccess::GetUndefinedValue(*panel), 0);
        // No code of the panel sets the spare object.
        EXPECT_EQ(PanelTestAccess::GetSpareObject(*panel), nullptr);
    }
}

namespace {

// A standard-arch window on a real modeless dialog that keeps what the panel
// gives it.
class StandardArchOnDialog : public IStandardArchWindow {
public:
    // Turns the dialog's BOOL into the bool the interface wants; the panel is the parent.
    bool CreateHidden(Window* parent) override { return dialog.CreateModeless(parent) != FALSE; }
    void SetCaseWindow(ICaseWindow* panel) override { caseWindow = panel; }
    void Show(bool show) override { dialog.ShowWindow(show ? SW_SHOW : SW_HIDE); }
    Window* GetWindow() override { return &dialog; }
    void SetChartLibrary(ArchFormChartLibrary* charts) override { library = charts; }
    // A real window rather than a recorder, because the test measures its visibility, place and
    // size.
    Dialog dialog{"Standard arch"};
    // This and the library are borrowed from the panel; the window merely remembers them for the
    // test to compare.
    ICaseWindow* caseWindow = nullptr;
    ArchFormChartLibrary* library = nullptr;
};

}  // namespace

TEST_F(PanelCase, TheStandardArchWindowIsGivenItsPartsShownAndPlacedAtThePanelsBottomLeft) {
    // The fakes are registered by hand so that one creator can be replaced before Start makes the
    // tool windows. Start(false) then leaves the parts as they are set here.
    fakes::RegisterAll(parts, &log);
    StandardArchOnDialog* window = nullptr;
    parts.CreateStandardArchWindow = [&window] {
        auto made = std::make_unique<StandardArchOnDialog>();
        // The raw pointer is taken before ownership passes to the panel. It is good for as long as
        // the panel keeps the window.
        window = made.get();
        return made;
    };
    Start(false);
    ASSERT_NE(window, nullptr);
    // Away from the screen's corner, so that panel and screen places differ.
    frame->MoveWindow(70, 50, 800, 640);
    QApplication::processEvents();
    panel->OpenCase(WriteSample("case"));
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    ArchFormChartLibrary* charts = panel->CaseWindow().GetArchFormChartLibrary();
    ASSERT_NE(charts, nullptr);
    // As a case close leaves it: hidden, given nothing, somewhere else.
    window->Show(false);
    window->caseWindow = nullptr;
    window->library = nullptr;
    // A place far from the expected one and a known size: showing the window has to move it, yet
    // leave it 260 by 180.
    window->dialog.MoveWindow(5, 5, 260, 180);

    PanelTestAccess::ShowStandardArchWindow(*panel);

    EXPECT_TRUE(window->dialog.IsWindowVisible());
    EXPECT_EQ(window->caseWindow, &panel->CaseWindow());
    EXPECT_EQ(window->library, charts);
    RECT own, client;
    window->dialog.GetWindowRect(&own);
    panel->GetClientRect(&client);
    // The client area's lower left corner, turned into screen coordinates below because
    // GetWindowRect answers in those. The dialog's own lower left corner must meet it, so its top
    // lies 180 above that point.
    POINT bottomLeft{client.left, client.bottom};
    ClientToScreen(panel->GetSafeHwnd(), &bottomLeft);
    EXPECT_EQ(own.left, bottomLeft.x);
    EXPECT_EQ(own.bottom, bottomLeft.y);
    EXPECT_EQ(own.right - own.left, 260);
    EXPECT_EQ(own.bottom - own.top, 180);
}

namespace {

// The calls of an open and a close of a sample with every part recorded, in
// the order the panel makes them.
const std::vector<std::string> kOpenCommon = {
    "BracketGroups.SetCase",
    "BracketGroups.LoadFile(BracketGroup.bgi)",
    "Bookmarks.LoadAll(bar)",
    "Bookmarks.CreateOriginalStates",
    "Bookmarks.SetCaseFolder",
    "BookmarkBar.SetBookmarks",
    "Timeline.LoadStepLimits(TPStepArrInfos.dat)",
};

}  // namespace

class PanelCaseOrder : public PanelCase, public testing::WithParamInterface<int> {};

// Builds the whole expected list of calls for an open and then for a close, and compares it with
// the log item by item. A call that is missing, added or swapped therefore fails the test. Code
// that changes the panel's order of steps has to change these lists too.
TEST_P(PanelCaseOrder, OpenAndCloseDriveThePartsInOrder) {
    // Version 4 cases have two collections, AttachmentsA and Brackets, and load TypeLibrary1 as
    // well; version 3 cases have the single collection Attachments.
    const bool newer = GetParam() == 4;
    Start(true);
    const std::string path = WriteSample("case", GetParam(), 0);
    panel->OpenCase(path);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);

    std::vector<std::string> expected;
    auto add = [&](std::initializer_list<const char*> calls) { expected.insert(expected.end(), calls.begin(), calls.end()); };
    add({"SingleToothWindow.SetArch", "TypeLibrary0.SetProgramFolder", "TypeLibrary0.LoadFile(buttonSRC.tb)"});
    if (newer) add({"TypeLibrary1.SetProgramFolder", "TypeLibrary1.LoadFile(buttonSRC.tb)"});
    // All three libraries are switched off for both versions, even TypeLibrary1, which a version 3
    // case does not load.
    add({"TypeLibrary2.SetProgramFolder", "TypeLibrary2.LoadFile(bracketSRC.tb)", "TypeLibrary0.SetActive(0)",
         "TypeLibrary1.SetActive(0)", "TypeLibrary2.SetActive(0)"});
    expected.insert(expected.end(), kOpenCommon.begin(), kOpenCommon.end());
    // The case has no step limits of its own: the program's are read.
    add({"Timeline.LoadStepLimits(TPStepArrInfos.dat)"});
    add({"GumLines.SetDentalArch", "GumLines.LoadFile", "GumLines.SetPointsPerSide(3)", "SingleToothWindow.SetGumLines",
         "GumSurface.SetDebugFile(GumDebug.txt)", "GumSurface.SetEnabled(1)", "GumSurface.SetDentalArch",
         "GumSurface.SetOcclusalPlane", "GumSurface.SetRenderer", "GumSurface.SetGumLineInfo",
         "GumSurface.SetPointMarkers", "GumSurface.CutAllTeeth", "GumSurface.Rebuild",
         "BracketGroups.LoadAdjustPositions(AdjustBracketPosition.abp)"});
    // Each collection goes through its seven calls before the next one starts, so for version 4
    // the seven of Brackets follow those of AttachmentsA.
    for (const char* c : newer ? std::vector<const char*>{"AttachmentsA", "Brackets"} : std::vector<const char*>{"Attachments"}) {
        for (const char* call : {"SetRenderer", "SetDentalArch", "CreateHandles", "SetTypeMeshes", "CreateToothHolders",
                                 "SetCrownAxes", "SetKind(0)"})
            expected.push_back(std::string(c) + "." + call);
    }
    // The file is read after the collections are fully set up, and for the attachments alone: no
    // LoadFile is expected of Brackets.
    add({newer ? "AttachmentsA.LoadFile(toothbutton.tb)" : "Attachments.LoadFile(toothbutton.tb)"});
    add({"StateMatch.SetRenderer",
         "StateMatch.SetReferencePlane",
         "StateMatch.SetDentalArch",
         "StateMatch.SetActive(0)",
         "StateMatch.SetJawVisible(0)(0)",
         "StateMatch.SetJawVisible(1)(0)",
         "Crowding.SetDentalArch",
         "Crowding.SetOcclusalPlane",
         "Crowding.SetRenderer",
         "Crowding.SetWindow",
         "Crowding.ComputeBolton",
         "CrowdingWindow.SetModel",
         "CrowdingWindow.UpdateValues",
         "CrowdingWindow.RebuildWidthBars",
         "Crowding.LoadFile(Crowd.dat)",
         "Crowding.SetVisible(0)",
         "AttachmentChooser.CreateHidden",
         "AttachmentChooser.SetCaseWindow",
         "AttachmentChooser.InitList",
         "BracketChooser.CreateHidden",
         "BracketChooser.SetCaseWindow",
         "BracketChooser.InitList",
         "AttachmentChooser.FillTypeList",
         "BracketChooser.FillGroupList",
         "Timeline.ShowUpperMoveExtents",
         "BiteCheck.SetCase",
         "BiteCheck.LoadPlaneMesh",
         "BiteCheck.TakeJawMeshes",
         "ReferenceStates.SetSceneRenderer"});
    EXPECT_EQ(log, expected);

    log.clear();
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    expected.clear();
    // The close takes things apart in a fixed order. The bar lets go of the bookmarks before they
    // are destroyed, and the crowding window gives up its model before the model goes. Crowd.dat
    // is saved while that model still exists. The tool windows are hidden but not destroyed, and
    // the bracket groups go last.
    add({"StateMatch.~", "BookmarkBar.SetVisible(0)", "BookmarkBar.SetBookmarks(none)", "Bookmarks.~",
         "Timeline.ClearPlans", "Timeline.HideMoveExtents", "Timeline.SetVisible(0)(0)", "MultiToothMove.Clear",
         "MultiToothMove.SetVisible(0)"});
    // The collection file did not exist: close writes it.
    if (newer)
        add({"AttachmentsA.SaveFile(toothbutton.tb)", "AttachmentsA.DeleteAll", "AttachmentsA.~", "Brackets.DeleteAll",
             "Brackets.~"});
    else
        add({"Attachments.SaveFile(toothbutton.tb)", "Attachments.DeleteAll", "Attachments.~"});
    add({"TypeLibrary0.SetActive(0)", "TypeLibrary1.SetActive(0)", "TypeLibrary2.SetActive(0)",
         "MultiToothMove.SetVisible(0)", "MultiToothMove.ClearTooth", "SingleToothWindow.ClearArch",
         "SingleToothWindow.SetGumLines(none)", "GumLines.Delete", "GumSurface.~", "Crowding.SaveFile(Crowd.dat)",
         "CrowdingWindow.SetModel(none)", "Crowding.~", "BiteCheck.SwitchOff", "BiteCheck.SetVisible(0)",
         "BiteCheck.~", "StandardArchWindow.Show(0)", "CollisionInfoWindow.Show(0)", "MoveInfoWindow.Show(0)",
         "CrowdingWindow.ClearWidthBars", "CrowdingWindow.Show(0)", "JawBoneMoveWindow.Show(0)",
         "AttachmentChooser.Show(0)", "BracketChooser.Show(0)", "SingleToothWindow.Show(0)", "BiteCheckBar.Show(0)",
         "BracketAngleWindow.Show(0)", "ReferenceStates.Reset", "BracketGroups.~"});
    EXPECT_EQ(log, expected);
    // This is the text the fake collection writes, so the file on disk came from the SaveFile call
    // in the log.
    EXPECT_EQ(Slurp(WorkingFile(path, "toothbutton.tb")), "items");

    // The choosers are made at the first open only.
    log.clear();
    // The chooser windows outlive the close, so a second open must not create them again, but it
    // does fill the type list anew for the new case.
    panel->OpenCase(path);
    EXPECT_EQ(std::count(log.begin(), log.end(), "AttachmentChooser.CreateHidden"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "AttachmentChooser.FillTypeList"), 1);
}

// The generator names the two runs Version3 and Version4 instead of by their index.
INSTANTIATE_TEST_SUITE_P(DataVersions, PanelCaseOrder, testing::Values(3, 4),
                         [](const testing::TestParamInfo<int>& info) { return "Version" + std::to_string(info.param); });

// A file the collection refused is left as it is, since saving would replace data that was not
// understood with an empty collection. One that was read is saved at close. The third case, a
// missing file, is covered by the order test.
TEST_F(PanelCase, CollectionFileIsWrittenBackOnlyWhenOpenReadItOrFoundItMissing) {
    Start(true);
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        const std::string path = WriteSample("case" + std::to_string(version), version, 0);
        const std::string file = WorkingFile(path, "toothbutton.tb");
        // The file is planted before the open that would make the working folder, so the folder is
        // created here.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        ASSERT_TRUE(files::ReplaceFile(file, "refused bytes"));
        panel->OpenCase(path);
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
        // The bytes are compared, not the log, so a write by any route would show.
        EXPECT_EQ(Slurp(file), "refused bytes");

        // A file the collection read is written back.
        ASSERT_TRUE(files::ReplaceFile(file, "items"));
        log.clear();
        panel->OpenCase(path);
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
        // The collection has another name in the log for each version, but the file name stays the
        // same.
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string(version == 3 ? "Attachments" : "AttachmentsA") +
                                                             ".SaveFile(toothbutton.tb)"),
                  1);
    }
}

// Brackets of a version 4 case have no file of their own. The leftover must survive an open and a
// close unchanged, and neither call may appear in the log.
TEST_F(PanelCase, ABracketFileLeftInTheWorkingFolderIsNeitherReadNorWritten) {
    Start(true);
    const std::string path = WriteSample("case", 4, 0);
    const std::string left = WorkingFile(path, "toothbracket.tb");
    std::filesystem::create_directories(std::filesystem::path(left).parent_path());
    ASSERT_TRUE(files::ReplaceFile(left, "left over"));
    log.clear();
    panel->OpenCase(path);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    for (const std::string& call : log) {
        // rfind with position 0 gives 0 just when the call starts with the text, whatever
        // arguments follow the name.
        EXPECT_NE(call.rfind("Brackets.LoadFile", 0), 0u) << call;
        EXPECT_NE(call.rfind("Brackets.SaveFile", 0), 0u) << call;
    }
    EXPECT_EQ(Slurp(left), "left over");
}

// With no creators registered, the parts they would supply stay null, and the open and close must
// step over them while the arch, the measures and the point markers still work.
TEST_F(PanelCase, WithoutCreatorsTheSampleOpensClosesAndWritesItsPointMarkers) {
    Start(false);
    const std::string path = WriteSample("case", 4, 0, true);
    panel->OpenCase(path);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_TRUE(panel->GetCase().Arch()->IsDataLoaded());
    EXPECT_EQ(panel->GetCase().GetGingivaSurface(), nullptr);
    EXPECT_EQ(panel->GetCase().GetBiteCheck(), nullptr);
    EXPECT_NE(panel->CaseWindow().GetTeethAssembly(), nullptr);
    // One path for each of the sample's 28 crowns.
    EXPECT_EQ(panel->CaseWindow().GetTeethAssembly()->GetNumberOfPaths(), 28);
    EXPECT_NE(panel->GetCase().Arch()->GetOverjet(), DentalArchAssembly::kNoMeasure);
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    EXPECT_EQ(std::filesystem::file_size(WorkingFile(path, "DentalArch.dat")), 64000u);
    std::string last;
    VexalinRegEditInfo::GetLastOpenDataPath(last);
    // What is remembered is the case's folder, not the path of the tooth data file.
    EXPECT_EQ(last, std::filesystem::path(path).parent_path().string());
    // An empty message after the close means that no failed write was reported.
    EXPECT_TRUE(panel->GetCase().GetLastCaseMessage().empty()) << panel->GetCase().GetLastCaseMessage();
}

TEST_F(PanelCase, CaseXmlFilesFollowTheOpenCaseAndForgetItAtClose) {
    Start(false);
    CaseXmlFiles& xml = panel->GetCaseXmlFiles();
    // There is no path to write to before a case is open, so the save fails instead of leaving a
    // file somewhere.
    EXPECT_FALSE(xml.SaveToothXml());
    const std::string path = WriteSample("case", 4, 0, true);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    panel->OpenCase(path);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_EQ(xml.GetToothPath(), (folder / "Tooth.xml").string());
    EXPECT_EQ(xml.GetBookmarkPath(), (folder / "BookMark.xml").string());
    ASSERT_TRUE(xml.SaveToothXml()) << xml.GetError();
    ASSERT_TRUE(xml.SaveBookmarkXml()) << xml.GetError();
    const std::string tooth = Slurp((folder / "Tooth.xml").string());
    // Found at position 0, which means the file begins with the prolog.
    EXPECT_EQ(tooth.rfind(CaseXmlFiles::kProlog, 0), 0u);
    // The open case's teeth, not an empty model.
    EXPECT_NE(tooth.find("<tooth"), std::string::npos);
    EXPECT_TRUE(xml.LoadToothXml()) << xml.GetError();

    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    // The close clears the paths. Otherwise a later save could overwrite the closed case's files.
    EXPECT_TRUE(xml.GetToothPath().empty());
    EXPECT_FALSE(xml.SaveToothXml());
    EXPECT_FALSE(xml.LoadBookmarkXml());
}

TEST_F(PanelCase, ARefusedPointMarkerFileIsSkippedAndNotWrittenOverAtClose) {
    Start(false);
    const std::string path = WriteSample("case", 4, 0, true);
    // One record short of the untagged form: no form's length.
    const std::string damaged(47988, '\0');
    // An empty name makes WorkingFile give the folder itself.
    std::filesystem::create_directories(WorkingFile(path, ""));
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before OpenCase reads them.
    std::ofstream(WorkingFile(path, "DentalArch.dat"), std::ios::binary) << damaged;
    panel->OpenCase(path);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    // The refusal is silent and the case opens without the markers.
    EXPECT_TRUE(panel->GetCase().GetLastCaseMessage().empty()) << panel->GetCase().GetLastCaseMessage();
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    std::string after;
    ASSERT_TRUE(files::ReadFile(WorkingFile(path, "DentalArch.dat"), after));
    // A normal close writes a full marker file here, so unchanged bytes prove that the refusal was
    // remembered until the close.
    EXPECT_EQ(after, damaged);
}

TEST_F(PanelCase, ACaseWithoutWorkingFolderGetsItsElevenFolders) {
    Start(false);
    const std::string path = WriteSample("case");
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // Makes sure the folders found later come from the open and not from the sample writer.
    ASSERT_FALSE(std::filesystem::exists(dir / "Working Folder"));
    panel->OpenCase(path);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    // TPplans stands beside the working folder, while the other nine subfolders lie inside it, two
    // of them a level deeper under Treatment.
    for (const char* folder : {"Working Folder", "Working Folder/BookMark", "Working Folder/Treatment", "TPplans",
                               "Working Folder/Treatment/UpArch", "Working Folder/Treatment/DownArch",
                               "Working Folder/CoorInfo", "Working Folder/Std.Arch", "Working Folder/OcclusalPlane",
                               "Working Folder/JawBone", "Working Folder/ReferenceState"})
        EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
}

TEST_F(PanelCase, ATruncatedToothDataFileSaysSoAndLeavesThePanelEmpty) {
    Start(true);
    const std::string path = WriteSample("case");
    // Cuts the file off in the middle of its data, so the read has to fail after the file itself
    // was found and opened.
    std::filesystem::resize_file(path, 3000);
    platform::Responder answers({platform::Answer::Id(IDOK)});
    panel->OpenCase(path);
    ExpectNoCaseObjects(*panel);
    ASSERT_EQ(answers.Prompts().size(), 1u);
    // The message must name the file by its full path.
    EXPECT_NE(answers.Prompts()[0].text.find(path), std::string::npos) << answers.Prompts()[0].text;
    // The tooth data is read before any part is touched, so a refusal leaves nothing to undo.
    EXPECT_TRUE(log.empty());
}

TEST_F(PanelCase, CloseDuringADemonstrationIsRefusedAndTheFrameStays) {
    Start(true);
    panel->OpenCase(WriteSample("case"));
    // The accessor returns a reference, so the test can switch the demonstration on without
    // running one. It is set back to 0 at the end; otherwise teardown would meet the same refusal.
    PanelTestAccess::DemoRunning(*panel) = 1;
    // Two answers for two attempts: the direct CloseCase call and the frame's WM_CLOSE.
    platform::Responder answers({platform::Answer::Id(IDOK), platform::Answer::Id(IDOK)});
    log.clear();
    EXPECT_FALSE(panel->CaseWindow().CloseCase());
    EXPECT_NE(panel->GetCase().Arch(), nullptr);
    // The refusal comes before the first step of the close, so no part has been called and the
    // case stays whole.
    EXPECT_TRUE(log.empty());
    frame->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_TRUE(IsWindow(frame->GetSafeHwnd()));
    ASSERT_EQ(answers.Prompts().size(), 2u);
    EXPECT_EQ(answers.Prompts()[0].text, "Cannot Close The Program While The Treatment Plan is On Demo!");
    EXPECT_EQ(answers.Prompts()[1].text, "Cannot Close The Program While The Treatment Plan is On Demo!");
    PanelTestAccess::DemoRunning(*panel) = 0;
}

TEST_F(PanelCase, FailedWritesAtCloseAreNamedInOneMessageAndTheCloseGoesOn) {
    Start(true);
    const std::string path = WriteSample("case");
    panel->OpenCase(path);
    // A folder where the point markers' file belongs cannot be replaced.
    std::filesystem::create_directories(WorkingFile(path, "DentalArch.dat"));
    // Makes the fake's save fail, a second failure of another kind beside the blocked file.
    dynamic_cast<fakes::Crowding*>(panel->GetCase().GetCrowding())->saves = false;
    platform::Responder answers({platform::Answer::Id(IDOK)});
    // The close still answers true and removes the case: a failed write is reported, but it does
    // not keep the case open.
    ASSERT_TRUE(panel->CaseWindow().CloseCase());
    ExpectNoCaseObjects(*panel);
    // Both failures are gathered into a single message box, and the one answer given above
    // suffices.
    ASSERT_EQ(answers.Prompts().size(), 1u);
    const std::string& text = answers.Prompts()[0].text;
    EXPECT_NE(text.find("DentalArch.dat"), std::string::npos) << text;
    EXPECT_NE(text.find("Crowd.dat"), std::string::npos) << text;
    // A file that was written must not be listed among the failures.
    EXPECT_EQ(text.find("toothbutton.tb"), std::string::npos) << text;
}

TEST_F(PanelCase, CommandLinesOpenTheCaseAfterTheProgramPath) {
    Start(false);
    const std::string a = WriteSample("case A");
    const std::string b = WriteSample("caseB");
    const std::string exe = process::ExecutablePath();
    // The program's own path comes first and is skipped; the quotes keep the blank in "case A"
    // from splitting the path.
    panel->OpenFromCommandLine("\"" + exe + "\" \"" + a + "\"");
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_EQ(panel->GetCase().GetCaseFolder(), std::filesystem::path(a).parent_path().string());

    // The program path alone (with or without a short tail) keeps the open case.
    DentalArchAssembly* open = panel->GetCase().Arch();
    panel->OpenFromCommandLine("\"" + exe + "\"");
    // Two blanks and an x are too little to count as a case path, so nothing is closed or opened.
    panel->OpenFromCommandLine("\"" + exe + "\"  x");
    EXPECT_EQ(panel->GetCase().Arch(), open);

    // Blanks and quotes around the path; an executable somewhere else.
    panel->OpenFromCommandLine("\"/opt/elsewhere/bin/Malvora\"   \"" + b + "\"  ");
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    // Opening by command line replaces the open case without a separate close.
    EXPECT_EQ(panel->GetCase().GetCaseFolder(), std::filesystem::path(b).parent_path().string());
}

TEST_F(PanelCase, HandOverMessageOpensTheStoredCommandLineWhateverItsLength) {
    Start(false);
    // A deep folder makes the command line longer than 200 bytes.
    const std::string deep = std::string("deep/") + std::string(120, 'd') + "/" + std::string(80, 'e');
    const std::string path = WriteSample(deep);
    const std::string line = process::BuildCommandLine("/usr/lib/malvora/Malvora", {path});
    ASSERT_GT(line.size(), 200u);
    // The command line travels through the stored setting, and the message itself carries no text.
    // It must therefore be stored before the message is sent.
    VexalinRegEditInfo::SetToothDataForOpen(line);
    // SendMessage returns after the message was handled, so the case can be checked at once.
    frame->SendMessage(CMainFrame::kOpenHandedOver);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    EXPECT_EQ(panel->GetCase().GetCaseFolder(), std::filesystem::path(path).parent_path().string());
}

TEST_F(PanelCase, TheOpenCommandAsksForAFileOnlyWhileNoCaseIsOpen) {
    Start(false);
    const std::string path = WriteSample("case");
    std::vector<platform::Prompt> asked;
    // Records each prompt before answering it, so the test can check both what was asked and how
    // often.
    platform::Responder answers([&](const platform::Prompt& prompt) -> std::optional<platform::Answer> {
        asked.push_back(prompt);
        if (prompt.kind == platform::PromptKind::OpenFile) return platform::Answer::Path(path);
        return platform::Answer::Id(IDOK);
    });
    frame->GetDisplayPanel()->SendMessage(WM_COMMAND, CDisplayPanel::kOpenCaseCommand);
    ASSERT_NE(panel->GetCase().Arch(), nullptr);
    // A successful open shows the file dialog and nothing more.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Select Open File");
    EXPECT_EQ(asked[0].filter, "File(*.dat;*.qzd)|*.dat;*.qzd|All Files(*.*)|*.*|");

    // With a case open the command only says so.
    frame->GetDisplayPanel()->SendMessage(WM_COMMAND, CDisplayPanel::kOpenCaseCommand);
    // The second prompt is the message box; a further file dialog would have been recorded as
    // well.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, CDisplayPanel::kAlreadyOpenText);

    // The close command is sent the same way, and the null arch shows that it reached the panel.
    frame->GetDisplayPanel()->SendMessage(WM_COMMAND, CDisplayPanel::kCloseCaseCommand);
    EXPECT_EQ(panel->GetCase().Arch(), nullptr);
}
