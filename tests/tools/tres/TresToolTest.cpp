/*
 * Checks the resource package tool both through RunTresCommand in this process and through its
 * dialog. The command tests judge exit status, the two output streams and the files on disk. The
 * dialog test sends button messages while DoModal is running, with a Responder supplying the paths
 * that the prompts ask for, and then reads the resulting package back with ResFilesCollection.
 * Sample meshes and images are written into a TestFolder by the tests that pack them.
 */
#include "tools/tres/CResFilesPackage.h"
#include "tools/tres/TresCommand.h"

#include "core/ResFilesCollection.h"

#include "support/TestFolder.h"
#include "tests/support/SampleFiles.h"

#include <gtest/gtest.h>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <QApplication>
#include <QListWidget>

#include <sstream>

namespace fs = std::filesystem;

namespace {

using testsupport::WriteBmp;
using testsupport::WriteSphereStl;

struct Outcome {
    int status;
    std::string out, err;
};
Outcome Tres(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunTresCommand(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(TresCommand, PacksListsAndExtractsAFolder) {
    TestFolder dir;
    const fs::path src = dir.path() / "src", unpacked = dir.path() / "unpacked";
    fs::create_directories(src);
    fs::create_directories(unpacked);
    // Extensions are accepted in either case and come back in lower case, so Button.BMP is
    // extracted as Button.bmp.
    WriteSphereStl(src / "marker.STL", 8);
    WriteBmp(src / "marker.bmp", 2, 2, 1);
    WriteBmp(src / "Button.BMP", 2, 2, 2);
    const std::string pkg = (dir.path() / "toothres.tres").string();

    Outcome r = Tres({"pack", src.string(), pkg});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Tres({"list", pkg});
    ASSERT_EQ(r.status, 0) << r.err;
    // The images come first, sorted by name, and the cut at "mesh" leaves out the mesh line, whose
    // size is not fixed here. The last 8 characters are enough to show the mesh's name. marker
    // names both an image and a mesh, and the two do not clash.
    EXPECT_EQ(r.out.substr(0, r.out.find("mesh")), "image 44 Button\nimage 44 marker\n");
    EXPECT_EQ(r.out.substr(r.out.size() - 8), " marker\n");
    r = Tres({"extract", pkg, unpacked.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto files = TestFolder::Snapshot(unpacked);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(files.count("Button.bmp") && files.count("marker.bmp") && files.count("marker.stl"));
}

// A package whose table ends early once extracted its first entries, said
// it wrote all of them and exited 0.
TEST(TresCommand, ExtractOfAPackageCutShortWritesNothingAndFails) {
    TestFolder dir;
    const fs::path src = dir.path() / "src", unpacked = dir.path() / "unpacked";
    fs::create_directories(src);
    fs::create_directories(unpacked);
    WriteBmp(src / "a.bmp", 2, 2, 1);
    WriteBmp(src / "b.bmp", 2, 2, 2);
    WriteBmp(src / "c.bmp", 2, 2, 3);
    const std::string pkg = (dir.path() / "toothres.tres").string();
    ASSERT_EQ(Tres({"pack", src.string(), pkg}).status, 0);
    std::string bytes = TestFolder::ReadFile(pkg);
    // The third header starts at 4 + 2 * 312 = 628; another 100 bytes end the file at 728, within
    // the 268 bytes of that header.
    bytes.resize(4 + 2 * (268 + 44) + 100);  // inside the third header
    TestFolder::WriteFile(pkg, bytes);

    const Outcome r = Tres({"extract", pkg, unpacked.string()});
    EXPECT_EQ(r.status, 1);
    // Two entries are whole, so the error counts to 2.
    EXPECT_NE(r.err.find("after entry 2"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(TestFolder::Snapshot(unpacked).empty());
}

TEST(TresCommand, RefusesBadArgumentsAndPackages) {
    TestFolder dir;
    const std::string damaged = (dir.path() / "damaged.tres").string();
    // The explicit length keeps the zero bytes; from the bare literal the string would have one
    // byte.
    TestFolder::WriteFile(damaged, std::string("\x05\0\0\0", 4));
    struct Case {
        std::vector<std::string> args;
        // 2 for arguments that make no command, 1 for files that cannot be used.
        int status;
    } cases[] = {
        {{"pack"}, 2},
        {{"unpack", "a", "b"}, 2},
        {{"pack", (dir.path() / "none").string(), (dir.path() / "x.tres").string()}, 1},
        {{"list", (dir.path() / "none.tres").string()}, 1},
        {{"list", damaged}, 1},
        {{"extract", damaged, (dir.path() / "none").string()}, 1},
    };
    for (const Case& c : cases) {
        const Outcome r = Tres(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err, "") << c.args[0];
    }
    EXPECT_FALSE(fs::exists(dir.path() / "x.tres"));
    EXPECT_TRUE(IsDialogCommand({}));
    EXPECT_FALSE(IsDialogCommand({"list", "x"}));
}

TEST(CResFilesPackage, ButtonsAddPackAndExtractThroughTheirPrompts) {
    int argc = 1;
    char name[] = "tres_tests";
    char* argv[] = {name, nullptr};
    // Qt needs the application object before any widget, and argc and argv have to outlive it, so
    // they are declared ahead of it.
    QApplication app(argc, argv);

    TestFolder dir;
    // z-one is added first and sorts after a-two, yet the list must come out as A.stl, b.stl,
    // c.bmp: by file name, whatever the folder.
    const fs::path one = dir.path() / "z-one", two = dir.path() / "a-two", out = dir.path() / "pkg" / "toothres.tres";
    fs::create_directories(one);
    fs::create_directories(two);
    fs::create_directories(out.parent_path());
    WriteSphereStl(one / "b.stl", 8);
    WriteSphereStl(two / "A.stl", 16);
    WriteBmp(two / "c.bmp", 2, 2, 3);

    CResFilesPackage dialog;
    std::vector<std::string> folders = {one.string(), two.string()};
    std::vector<std::string> listed;
    // DoModal raises the Dialog prompt, and this handler then works the buttons. Each button
    // raises a prompt of its own, which enters this same handler again before SendMessage returns:
    // Folder for kAdd, SaveFile for IDOK, OpenFile for kExtract.
    platform::Responder responder([&](const platform::Prompt& p) -> std::optional<platform::Answer> {
        switch (p.kind) {
        case platform::PromptKind::Dialog: {
            EXPECT_EQ(p.title, "打包");
            // Add twice, pack, extract, then close.
            dialog.SendMessage(WM_COMMAND, CResFilesPackage::kAdd, 0);
            dialog.SendMessage(WM_COMMAND, CResFilesPackage::kAdd, 0);
            for (int i = 0; i < dialog.FileList()->count(); ++i)
                listed.push_back(dialog.FileList()->item(i)->text().toStdString());
            dialog.SendMessage(WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindow(dialog.GetSafeHwnd()));  // packing leaves the dialog open
            dialog.SendMessage(WM_COMMAND, CResFilesPackage::kExtract, 0);
            return platform::Answer::Id(IDCANCEL);
        }
        case platform::PromptKind::Folder: {
            const std::string folder = folders.front();
            // Each prompt uses up one folder, z-one and then a-two. There must be as many folders
            // as Folder prompts, as front() needs a list that is not empty.
            folders.erase(folders.begin());
            return platform::Answer::Path(folder);
        }
        case platform::PromptKind::SaveFile:
            EXPECT_EQ(p.title, "Save File");
            EXPECT_EQ(p.path, "toothres");
            EXPECT_EQ(p.filter, "File(*.tres)|*.tres|");
            return platform::Answer::Path(out.string());
        case platform::PromptKind::OpenFile:
            EXPECT_EQ(p.title, "Select Open File");
            // The package just saved is the one opened, so extraction reads what packing wrote.
            return platform::Answer::Path(out.string());
        default:
            return std::nullopt;
        }
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(listed, (std::vector<std::string>{"A.stl", "b.stl", "c.bmp"}));

    // Each entry is named after its own file: the finer sphere came from A.stl.
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(out.string()));
    auto a = package.GetMeshByName("A");
    auto b = package.GetMeshByName("b");
    ASSERT_TRUE(a && b);
    // Sizes 16 and 8 went into A.stl and b.stl; swapped names would turn the comparison round.
    EXPECT_GT(a->GetNumberOfPoints(), b->GetNumberOfPoints());
    // Extracted beside the package.
    const auto files = TestFolder::Snapshot(out.parent_path());
    // No folder is asked for: the files land where the package lies, and A.stl keeps its capital.
    EXPECT_TRUE(files.count("A.stl") && files.count("b.stl") && files.count("c.bmp")) << files.size();
}

}  // namespace
