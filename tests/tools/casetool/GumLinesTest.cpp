// gen-gumlines: the sample's gum-line file, found from its crown borders,
// opens again and saves back to the same bytes.
#include "gum/GumLineInfo.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "tests/support/ClosedCrownCase.h"
#include "tests/support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <vtkPolyData.h>

#include <cstring>
#include <sstream>

TEST(GenerateGumLines, TheSampleGetsAGumLineFileThatSavesBackUnchanged) {
    testsupport::TempFolder dir;
    std::string error, path;
    ASSERT_TRUE(casetool::WriteSampleCase(dir.path(), casetool::SampleOptions(), &error)) << error;
    std::vector<int> failed;
    ASSERT_TRUE(casetool::GenerateGumLines(dir.path(), &error, &path, &failed)) << error;
    EXPECT_TRUE(failed.empty());
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(path, bytes));
    EXPECT_EQ(bytes.size(), 5066800u);

    ToothDataFile file;
    ASSERT_TRUE(file.Read(dir / "toothdata.dat"));
    {
        auto arch = casetool::BuildArchModel(file);
        arch->ResetPoseAndMoveFrames();
        vtkSmartPointer<GumLineInfo> lines = GumLineInfo::New(0.4f);
        lines->SetDentalArch(arch);
        lines->LoadFile(dir.path());
        ASSERT_TRUE(lines->IsLoaded());
        for (int slot = 0; slot < 40; ++slot) {
            if (!arch->GetTooth(slot)) continue;
            // The whole border of the crown: its first ring of 72 points.
            ASSERT_NE(lines->GetToothGumLine(slot), nullptr) << slot;
            EXPECT_GE(lines->GetToothGumLine(slot)->GetNumberOfPoints(), 70) << slot;
            EXPECT_EQ(lines->GetPointCount(slot), 3) << slot;
        }
        testsupport::TempFolder other;
        ASSERT_TRUE(lines->SaveFile(other.path() + "/", arch, &error)) << error;
        std::string saved;
        ASSERT_TRUE(files::ReadFile(other / "Working Folder/GumLineInfo.gl", saved));
        ASSERT_EQ(saved.size(), bytes.size());
        // Curve points within 1e-9 mm, every other byte the same.
        for (std::size_t r = 0; r < 33 * 50; ++r) {
            GumLineCurve a, b;
            std::memcpy(&a, bytes.data() + r * sizeof a, sizeof a);
            std::memcpy(&b, saved.data() + r * sizeof b, sizeof b);
            for (int k = 0; k < 50; ++k)
                for (int d = 0; d < 3; ++d) {
                    ASSERT_NEAR(a.points[k][d], b.points[k][d], 1e-9) << r;
                    a.points[k][d] = b.points[k][d] = 0.0;
                }
            ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "record " << r;
        }
        EXPECT_EQ(std::memcmp(bytes.data() + 5002800, saved.data() + 5002800, 64000), 0);
    }
}

TEST(GenerateGumLines, CaseWithoutToothDataIsReported) {
    testsupport::TempFolder dir;
    std::string error;
    EXPECT_FALSE(casetool::GenerateGumLines(dir.path(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(files::Exists(dir / "Working Folder/GumLineInfo.gl"));
}

// Crowns closed at their cervical end have no border: the command names them
// and fails, so a case that cannot get its whole gum is not taken as ready.
TEST(GenerateGumLines, ClosedCrownsAreNamedAndTheCommandFails) {
    testsupport::TempFolder dir;
    std::string error;
    ASSERT_TRUE(testsupport::WriteCaseWithClosedCrowns(dir.path(), {3, 14, 19}, &error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(casetool::GenGumLinesCommand(dir.path(), out, err), 1);
    EXPECT_NE(err.str().find("no gum line found for teeth 3, 14, 19"), std::string::npos) << err.str();
    // The other teeth keep theirs.
    EXPECT_TRUE(files::Exists(dir / "Working Folder/GumLineInfo.gl"));

    testsupport::TempFolder whole;
    ASSERT_TRUE(casetool::WriteSampleCase(whole.path(), casetool::SampleOptions(), &error)) << error;
    std::ostringstream out2, err2;
    EXPECT_EQ(casetool::GenGumLinesCommand(whole.path(), out2, err2), 0) << err2.str();
    EXPECT_TRUE(err2.str().empty()) << err2.str();
}
