/*
 * Checks an allocator that carves small pieces out of larger blocks: rounding, opening new blocks,
 * reuse after a reset and refusal of sizes it cannot round. The tests steer it through the block
 * size and the requests, then read the effect back from the block count and the distances between
 * returned pointers. Small block sizes make one piece fill a block, so that openings can be
 * counted. The last test swaps VTK's global output window and restores it, since that state
 * outlives the fixture.
 */
#include "core/MemoryManager.h"

#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class MemoryManagerTest : public ::testing::Test {
protected:
    vtkNew<MemoryManager> mm;
    static char* Char(void* p) { return static_cast<char*>(p); }
};

TEST_F(MemoryManagerTest, FirstPieceOpensABlockAndIsRounded) {
    EXPECT_EQ(mm->GetBlockSize(), 256000u);
    EXPECT_EQ(mm->GetNumberOfBlocks(), 0);
    char* a = Char(mm->Allocate(1));
    char* b = Char(mm->Allocate(1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b - a, 4);
    EXPECT_EQ(mm->GetNumberOfBlocks(), 1);
    EXPECT_EQ(mm->GetNumberOfAllocations(), 0);
}

TEST_F(MemoryManagerTest, LargeRequestGetsABlockOfItsOwnSize) {
    char* big = Char(mm->Allocate(300000));
    ASSERT_NE(big, nullptr);
    big[299999] = 'x';  // the whole piece is usable
    EXPECT_EQ(mm->GetNumberOfBlocks(), 1);
    // The block is exactly 300000 bytes: the next piece needs another block.
    mm->Allocate(4);
    EXPECT_EQ(mm->GetNumberOfBlocks(), 2);
}

TEST_F(MemoryManagerTest, PieceEndingAtTheBlockEndMovesOn) {
    mm->SetBlockSize(64);
    char* first = Char(mm->Allocate(60));
    // The 64-byte block has 60 bytes used, so 60 + 4 lands exactly on its end; the manager opens a
    // second block rather than filling the first.
    char* next = Char(mm->Allocate(4));  // exactly 4 bytes left
    EXPECT_EQ(mm->GetNumberOfBlocks(), 2);
    EXPECT_NE(next, first + 60);
}

TEST_F(MemoryManagerTest, ResetReusesBlocksInOrder) {
    mm->SetBlockSize(64);
    std::vector<char*> pieces;
    // Two pieces would need 80 bytes and a block holds 64, so each piece opens its own block.
    for (int i = 0; i < 5; ++i) pieces.push_back(Char(mm->Allocate(40)));
    const int blocks = mm->GetNumberOfBlocks();
    EXPECT_EQ(blocks, 5);
    mm->Reset();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Char(mm->Allocate(40)), pieces[i]) << i;
    EXPECT_EQ(mm->GetNumberOfBlocks(), blocks);
    // A request larger than the next old block skips to a new one.
    mm->Reset();
    mm->Allocate(40);
    // The reused first block holds the 40 bytes; the old blocks of 64 cannot take 100, so the
    // count rises from 5 to 6.
    mm->Allocate(100);
    EXPECT_EQ(mm->GetNumberOfBlocks(), blocks + 1);
}

TEST_F(MemoryManagerTest, StrDupCopiesWithTheTerminator) {
    char* a = mm->StrDup("");
    char* b = mm->StrDup("tooth 11");
    // An empty string still takes its terminator, and that single byte is rounded up to 4.
    EXPECT_EQ(b - a, 4);
    EXPECT_STREQ(a, "");
    EXPECT_STREQ(b, "tooth 11");
}

TEST_F(MemoryManagerTest, FreeAllKeepsTheBlockCount) {
    mm->FreeAll();  // nothing to free
    EXPECT_EQ(mm->GetNumberOfBlocks(), 0);
    mm->SetBlockSize(16);
    for (int i = 0; i < 3; ++i) mm->Allocate(12);
    mm->FreeAll();
    EXPECT_EQ(mm->GetNumberOfBlocks(), 3);
    EXPECT_NE(mm->Allocate(4), nullptr);  // starts again
    // The count runs on from the freed blocks, 3 + 1, instead of restarting at 1.
    EXPECT_EQ(mm->GetNumberOfBlocks(), 4);
}

TEST_F(MemoryManagerTest, SizesThatWrapAreRefused) {
    EXPECT_EQ(mm->Allocate(std::numeric_limits<std::uint32_t>::max()), nullptr);
    // Rounded up to a multiple of 4 this would be 2^32, which wraps to 0 in 32 bits; it is the
    // smallest size that does so.
    EXPECT_EQ(mm->Allocate(0xFFFFFFFDu), nullptr);
    EXPECT_EQ(mm->GetNumberOfBlocks(), 0);
}

// Collects what VTK's output window is given.
class CapturingOutput : public vtkOutputWindow {
public:
    static CapturingOutput* New();
    vtkTypeMacro(CapturingOutput, vtkOutputWindow);
    void DisplayDebugText(const char* t) override { texts.push_back(t); }
    std::vector<std::string> texts;
};
vtkStandardNewMacro(CapturingOutput);

TEST_F(MemoryManagerTest, DebugTextsOnlyWhileDebugIsOn) {
    vtkNew<CapturingOutput> out;
    // The smart pointer holds a reference, so the previous window survives being replaced and can
    // be put back at the end.
    vtkSmartPointer<vtkOutputWindow> old = vtkOutputWindow::GetInstance();
    vtkOutputWindow::SetInstance(out);
    const int warnings = vtkObject::GetGlobalWarningDisplay();
    vtkObject::GlobalWarningDisplayOn();

    mm->GetNumberOfBlocks();
    EXPECT_TRUE(out->texts.empty());
    mm->DebugOn();
    const vtkMTimeType before = mm->GetMTime();
    mm->SetBlockSize(1024);
    EXPECT_GT(mm->GetMTime(), before);
    mm->SetBlockSize(1024);  // same size: reported, not modified
    mm->GetNumberOfBlocks();
    mm->GetNumberOfAllocations();
    ASSERT_EQ(out->texts.size(), 4u);
    EXPECT_NE(out->texts[0].find("): setting BlockSize to 1024"), std::string::npos);
    EXPECT_NE(out->texts[2].find("): returning NumberOfBlocks of 0"), std::string::npos);
    EXPECT_NE(out->texts[3].find("): returning NumberOfAllocations of 0"), std::string::npos);
    for (const std::string& t : out->texts) {
        EXPECT_EQ(t.rfind("Debug: In ", 0), 0u) << t;
        EXPECT_NE(t.find("MemoryManager ("), std::string::npos) << t;
    }
    // The global switch silences debug texts even though the object's own debug flag is still on.
    vtkObject::SetGlobalWarningDisplay(0);
    mm->GetNumberOfBlocks();
    EXPECT_EQ(out->texts.size(), 4u);

    mm->DebugOff();
    vtkObject::SetGlobalWarningDisplay(warnings);
    vtkOutputWindow::SetInstance(old);
}

}  // namespace
