// rebuild-arch-data: the arch data file written for a case opens again with
// every tooth's buffers in place.
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "platform/fs.h"
#include "tests/support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

// Writes a sample case, rebuilds its arch data and loads the result into a model built from the
// same toothdata.dat, since the buffers belong to that case's teeth.
TEST(RebuildArchData, WritesAFileTheCaseOpensWith) {
    testsupport::TempFolder dir;
    std::string error, path;
    ASSERT_TRUE(casetool::WriteSampleCase(dir.path(), casetool::SampleOptions(), &error)) << error;
    ASSERT_TRUE(casetool::RebuildArchData(dir.path(), &error, &path)) << error;
    EXPECT_EQ(path, dir / "Working Folder/bufferdata.dat");

    ToothDataFile file;
    ASSERT_TRUE(file.Read(dir / "toothdata.dat"));
    {
        auto arch = casetool::BuildArchModel(file);
        ASSERT_TRUE(arch->LoadArchFile(path));
        EXPECT_EQ(arch->GetCollisionEngine()->getDirectionCount(), 73);
        for (int slot = 0; slot < 40; ++slot) {
            // Slots without a tooth give null and are passed over.
            if (ToothActor* tooth = arch->GetTooth(slot)) {
                EXPECT_TRUE(tooth->GetCollToothType()->isBuilt()) << slot;
            }
        }
        // Detection is run explicitly before the pairs are read, so the count comes from the
        // loaded buffers.
        arch->GetCollisionEngine()->forceDetect();
        EXPECT_EQ(arch->GetCollisionEngine()->getPairs().size(), 66u);
    }
}

// An empty folder must give false and an error text, and no bufferdata.dat may appear.
TEST(RebuildArchData, CaseWithoutToothDataIsReported) {
    testsupport::TempFolder dir;
    std::string error;
    EXPECT_FALSE(casetool::RebuildArchData(dir.path(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(files::Exists(dir / "Working Folder/bufferdata.dat"));
}
