#include "tools/tres/CResFilesPackage.h"
#include "tools/tres/TresCommand.h"

#include "core/ResFilesCollection.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <vtkBMPWriter.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>

#include <QApplication>
#include <QListWidget>

#include <sstream>

namespace fs = std::filesystem;

namespace {

void WriteStl(const fs::path& path, int resolution = 8) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetThetaResolution(resolution);
    sphere->SetPhiResolution(resolution);
    vtkNew<vtkSTLWriter> writer;
    writer->SetInputConnection(sphere->GetOutputPort());
    writer->SetFileName(path.c_str());
    writer->Write();
}

void WriteBmp(const fs::path& path) {
    vtkNew<vtkImageData> image;
    image->SetDimensions(2, 2, 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    vtkNew<vtkBMPWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.c_str());
    writer->Write();
}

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
    WriteStl(src / "marker.STL");
    WriteBmp(src / "marker.bmp");
    WriteBmp(src / "Button.BMP");
    const std::string pkg = (dir.path() / "toothres.tres").string();

    Outcome r = Tres({"pack", src.string(), pkg});
    ASSERT_EQ(r.status, 0) << r.err;
    r = Tres({"list", pkg});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("mesh")), "image 44 Button\nimage 44 marker\n");
    EXPECT_EQ(r.out.substr(r.out.size() - 8), " marker\n");
    r = Tres({"extract", pkg, unpacked.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto files = TestFolder::Snapshot(unpacked);
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(files.count("Button.bmp") && files.count("marker.bmp") && files.count("marker.stl"));
}

TEST(TresCommand, RefusesBadArgumentsAndPackages) {
    TestFolder dir;
    const std::string damaged = (dir.path() / "damaged.tres").string();
    TestFolder::WriteFile(damaged, std::string("\x05\0\0\0", 4));
    struct Case {
        std::vector<std::string> args;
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

TEST(CResFilesPackage, EntriesFromSeveralFoldersAreNamedAfterTheirOwnFiles) {
    int argc = 1;
    char name[] = "tres_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    TestFolder dir;
    const fs::path one = dir.path() / "z-one", two = dir.path() / "a-two";
    fs::create_directories(one);
    fs::create_directories(two);
    WriteStl(one / "b.stl", 8);
    WriteStl(two / "A.stl", 16);
    WriteBmp(two / "c.bmp");

    CResFilesPackage dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打包"));
    EXPECT_EQ(dialog.AddFolder(QString::fromStdString(one.string())), 1);
    EXPECT_EQ(dialog.AddFolder(QString::fromStdString(two.string())), 2);
    QListWidget* list = dialog.FileList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "A.stl");
    EXPECT_EQ(list->item(1)->text(), "b.stl");
    EXPECT_EQ(list->item(2)->text(), "c.bmp");

    const fs::path out = dir.path() / "toothres.tres";
    QString error;
    ASSERT_TRUE(dialog.PackTo(QString::fromStdString(out.string()), &error)) << error.toStdString();
    ResFilesCollection package;
    ASSERT_TRUE(package.Read(out.string()));
    auto a = vtkSmartPointer<vtkPolyData>::Take(package.GetMeshByName("A"));
    auto b = vtkSmartPointer<vtkPolyData>::Take(package.GetMeshByName("b"));
    ASSERT_TRUE(a && b);
    // The finer sphere came from A.stl.
    EXPECT_GT(a->GetNumberOfPoints(), b->GetNumberOfPoints());
}

}  // namespace
