// The per-jaw sets and the whole-mouth engine's own state: tooth order,
// pose updates, the direction table, the mask and the persisted forms.
#include "collision/CollArchType.h"
#include "collision/CollMouthType.h"
#include "collision/CollToothType.h"
#include "collision/CollidableArch.h"
#include "collision/CollidableArchPair.h"
#include "collision/CollidableMesh.h"
#include "collision/CollisionLog.h"
#include "core/Markup.h"
#include "core/MotionTransform.h"

#include <gtest/gtest.h>
#include <vtkNew.h>

#include <memory>

#include <vector>

namespace {

// A tooth known only by its number; remembers the state it was given.
class NumberedTooth : public CollidableMesh {
public:
    explicit NumberedTooth(int id) : id_(id) {}
    int GetToothId() const override { return id_; }
    // Keeps a plain pointer that the tooth does not own. Tests compare it with the sets' own
    // states to see which state was bound to which tooth.
    void BindCollisionState(CollToothType* state) override { bound = state; }
    CollToothType* bound = nullptr;

private:
    int id_;
};

// The optional teeth list receives a plain pointer to each tooth in the order of ids, so teeth[i]
// is the tooth numbered ids[i]. The arch owns the teeth, and the pointers must not be used once it
// is gone.
std::unique_ptr<CollidableArch> ArchOf(const std::vector<int>& ids, std::vector<NumberedTooth*>* teeth = nullptr) {
    auto arch = std::make_unique<CollidableArch>();
    for (int id : ids) {
        auto t = std::make_unique<NumberedTooth>(id);
        // The pointer has to be taken before std::move below, which leaves t empty.
        if (teeth) teeth->push_back(t.get());
        arch->addTooth(std::move(t));
    }
    return arch;
}

}  // namespace

TEST(CollArchType, SortsByToothNumberKeepingArchOrderOfEqualNumbers) {
    std::vector<NumberedTooth*> teeth;
    // The two teeth numbered 2 stand at indices 2 and 3 here and at 1 and 2 once sorted. An
    // unstable sort could swap them, and the pointer comparisons below would notice where the
    // numbers alone would not.
    std::unique_ptr<CollidableArch> arch(ArchOf({3, 1, 2, 2}, &teeth));
    CollMouthType engine;
    CollArchType set;
    set.build(arch.get(), &engine, 3);
    std::vector<int> order;
    for (CollToothType* t : set.getTeeth()) order.push_back(t->getToothId());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2, 3}));
    // The two teeth numbered 2 in arch order; each tooth holds its own state.
    EXPECT_EQ(set.getTeeth()[1], teeth[2]->bound);
    EXPECT_EQ(set.getTeeth()[2], teeth[3]->bound);
    EXPECT_EQ(set.getTeeth()[1]->getMouth(), &engine);
    // Tooth 3 was added first but sorts last, so the lookup goes by number and not by position. A
    // number that is not in the set gives null.
    EXPECT_EQ(set.findTooth(3), teeth[0]->bound);
    EXPECT_EQ(set.findTooth(7), nullptr);
}

TEST(CollArchType, NullArchLeavesTheSetEmpty) {
    CollArchType set;
    set.build(nullptr, nullptr, 5);
    EXPECT_TRUE(set.getTeeth().empty());
    EXPECT_FALSE(set.updatePose());
}

// The arch shares the motion object instead of copying its value, so a change made after build is
// seen by the next updatePose. That call stores the new pose as the last one, which is why the
// call after it reports no move.
TEST(CollArchType, PoseUpdateReportsAJawMoveOnce) {
    std::unique_ptr<CollidableArch> arch(ArchOf({1}));
    vtkNew<MotionTransform> motion;
    arch->setJawMotion(motion);
    CollArchType set;
    set.build(arch.get(), nullptr, 5);
    EXPECT_FALSE(set.updatePose());  // identity motion: no move
    motion->vtkTransform::Translate(0.5, 0, 0);
    EXPECT_TRUE(set.updatePose());
    EXPECT_FALSE(set.updatePose());
    EXPECT_DOUBLE_EQ(set.getLastPose().translation().x, 0.5);
}

TEST(CollMouthType, DirectionTablesAndStraightDirection) {
    struct Case {
        int mode, count, size, straight;
    };
    // In mode 2 a table exists for 73 and for 3 directions, while a count of 7 gives an empty one.
    // Mode 1 has no table even for 73, and its straight direction is 2 instead of 0.
    for (const Case& c : {Case{2, 73, 73, 0}, Case{2, 3, 3, 0}, Case{1, 73, 0, 2}, Case{2, 7, 0, 0}}) {
        CollMouthType engine;
        engine.setMode(c.mode);
        engine.init(nullptr, c.count);
        EXPECT_EQ(static_cast<int>(engine.getDirectionTable().size()), c.size) << c.mode << "/" << c.count;
        EXPECT_EQ(engine.straightDirection(), c.straight);
    }
    CollMouthType engine;
    engine.init(nullptr, 73);
    // The 73 entries are one straight direction plus three rings of 24 in 15 degree steps. Indices
    // 1 to 24 have 60 as their second angle, 25 to 48 have 90 and 49 to 72 have 120. The last
    // entry of a ring is at 23 * 15 = 345.
    const auto& t = engine.getDirectionTable();
    EXPECT_EQ(t[0], std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(t[1], std::make_pair(0.0f, 60.0f));
    EXPECT_EQ(t[24], std::make_pair(345.0f, 60.0f));
    EXPECT_EQ(t[25], std::make_pair(0.0f, 90.0f));
    EXPECT_EQ(t[72], std::make_pair(345.0f, 120.0f));
    CollMouthType three;
    three.init(nullptr, 3);
    EXPECT_EQ(three.getDirectionTable()[2], std::make_pair(180.0f, 90.0f));
}

// Teeth 8 and 25 oppose each other (33 - 8 = 25), so they would be a candidate pair. The switches
// d_interArch and d_intraArch keep their initial off state, and that alone leaves the pair list
// empty.
TEST(CollMouthType, WithBothSwitchesOffDetectionComparesNothing) {
    CollidableArchPair pair;
    pair.SetUpper(ArchOf({8}));
    pair.SetLower(ArchOf({25}));
    CollMouthType engine;
    engine.setMode(1);
    engine.init(&pair, 5);
    EXPECT_FALSE(engine.detect());
    EXPECT_TRUE(engine.getPairs().empty());
    EXPECT_FALSE(engine.wasCollided(8));
}

TEST(CollMouthType, WrongJawsAreSkipped) {
    CollidableArchPair pair;
    pair.SetUpper(ArchOf({8, 20}));
    pair.SetLower(ArchOf({25}));
    CollMouthType engine;
    engine.setMode(1);
    engine.init(&pair, 5);
    engine.detect();
    CollToothType* upper8 = engine.findTooth(8);
    // Tooth 20 was put into the upper arch although its number belongs to the lower jaw, so it is
    // fetched from the upper set directly.
    CollToothType* lower20 = engine.getUpperSet()->findTooth(20);
    // The counter runs on across tests, so the checks compare against this starting value and not
    // against zero.
    const int warnings = collisionLog::WarningCount();
    // 8 and 20 within one jaw's walk: different jaws, skipped with a log line.
    EXPECT_FALSE(engine.collideLR(upper8, lower20));
    // 25 opposes 8 (33 - 8) but is given as the upper tooth.
    EXPECT_FALSE(engine.collideBite(engine.findTooth(25), upper8));
    EXPECT_EQ(collisionLog::WarningCount(), warnings + 2);
    // Not opposing: no test and no log line.
    EXPECT_FALSE(engine.collideBite(upper8, engine.findTooth(20)));
    // The partners of 8 run from 32 - 8 = 24 to 34 - 8 = 26. Tooth 20 is outside that range, so
    // the count stays at the two earlier warnings.
    EXPECT_EQ(collisionLog::WarningCount(), warnings + 2);
    EXPECT_TRUE(engine.getPairs().empty());
}

TEST(CollMouthType, MaskChangesInvalidateTheToothPoses) {
    CollidableArchPair pair;
    pair.SetUpper(ArchOf({5, 6}));
    CollMouthType engine;
    engine.setMode(1);
    engine.init(&pair, 5);
    // Two detections without a change in between bring the teeth to rest, so a later move can come
    // only from the mask.
    engine.detect();
    engine.detect();
    EXPECT_FALSE(engine.findTooth(5)->hasMoved());
    // Changing a single entry leaves the poses valid. It also prepares the next step: with entry 5
    // now false, setMaskAll(true) has something to change.
    engine.setMask(5, false);  // one entry, nothing else
    engine.detect();
    EXPECT_FALSE(engine.findTooth(5)->hasMoved());
    engine.setMaskAll(true);  // an entry changed: every tooth counts as moved
    engine.detect();
    EXPECT_TRUE(engine.findTooth(5)->hasMoved());
    EXPECT_TRUE(engine.findTooth(6)->hasMoved());
    // Uses up the move caused by setMaskAll, so the check after the next detection depends on
    // setMaskFor alone.
    engine.detect();
    engine.setMaskFor({5, 6}, true);  // nothing changed
    engine.detect();
    EXPECT_FALSE(engine.findTooth(6)->hasMoved());
    // 99 lies beyond the mask and is passed over, while 6 is still applied. That one changed entry
    // makes tooth 5 count as moved too, because a change here invalidates all teeth.
    engine.setMaskFor({6, 99}, false);
    EXPECT_FALSE(engine.getMask(6));
    engine.detect();
    EXPECT_TRUE(engine.findTooth(5)->hasMoved());
}

// The form holds three flag bytes followed by one byte per mask entry, so entry n is at 3 + n and
// the size is 3 + 40 = 43. Entry 39 is the last one and checks the end of the array.
TEST(CollMouthType, ByteFormAlwaysReadsBackAsMoved) {
    CollMouthType engine;
    engine.d_precision = true;
    engine.d_detectOnlyFlag = false;
    engine.setMask(3, false);
    engine.setMask(39, false);
    char bytes[CollMouthType::kByteSize];
    engine.writeBytes(bytes);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3 + 3], 0);
    EXPECT_EQ(bytes[3 + 4], 1);
    bytes[3 + 4] = 7;  // any non-zero byte is true

    CollMouthType read;
    int count = 0;
    read.readBytes(bytes, count);
    EXPECT_EQ(count, 43);
    EXPECT_TRUE(read.archMoved());
    EXPECT_TRUE(read.d_precision);
    EXPECT_FALSE(read.d_detectOnlyFlag);
    EXPECT_FALSE(read.getMask(3));
    EXPECT_TRUE(read.getMask(4));
    EXPECT_FALSE(read.getMask(39));
    // The first detection after reading counts the jaws as moved.
    read.detect();
    // This engine was never given jaws, so the move can come only from readBytes. The flag
    // survives one detection and is cleared by the second.
    EXPECT_TRUE(read.archMoved());
    read.detect();
    EXPECT_FALSE(read.archMoved());
}

TEST(CollMouthType, XmlFormRestoresTheStoredFlags) {
    CollMouthType engine;
    engine.d_interArch = true;
    // The reading engine starts with the opposite value, so the false found there must come from
    // the document. The byte form differs: it reads back as moved whatever was stored.
    engine.d_archMoved = false;
    engine.setMask(10, false);
    Markup xml;
    xml.AddElement("CollisionInfo", " ");
    // writeXml writes into the element that is currently entered, so the caller creates and enters
    // CollisionInfo first. The reading side has to enter it in the same way before readXml.
    xml.EnterElement();
    engine.writeXml(xml);
    const std::string doc = xml.GetDocument();
    EXPECT_NE(doc.find("d_toothMask10=\"false\""), std::string::npos);
    EXPECT_NE(doc.find("d_toothMask39=\"true\""), std::string::npos);

    Markup back;
    ASSERT_TRUE(back.SetDocument(doc));
    back.FindElement("CollisionInfo");
    back.EnterElement();
    CollMouthType read;
    read.d_archMoved = true;
    read.readXml(back);
    EXPECT_FALSE(read.archMoved());
    EXPECT_TRUE(read.d_interArch);
    EXPECT_FALSE(read.d_intraArch);
    EXPECT_TRUE(read.d_detectOnlyFlag);
    EXPECT_FALSE(read.getMask(10));
    EXPECT_TRUE(read.getMask(11));
}
