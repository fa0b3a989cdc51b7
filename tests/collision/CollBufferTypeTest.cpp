#include "collision/CollBufferType.h"
#include "collision/CollToothType.h"
#include "collision/CollisionLog.h"
#include "controls/DebugLogStream.h"
#include "core/ByteIO.h"
#include "core/Markup.h"
#include "support/CrownFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <vector>

using crowns::FakeEngine;
using crowns::MakeBox;
using crowns::Shift;
using crowns::TestCrown;

namespace {

constexpr int kStraight = 2;  // quick mode: looking down the tooth's z axis

// One tooth in the quick mode, its five buffers built.
struct Tooth {
    std::unique_ptr<TestCrown> crown;
    std::unique_ptr<CollToothType> state;

    Tooth(std::unique_ptr<TestCrown> c, int id, CollEngineView* engine) : crown(std::move(c)) {
        crown->id = id;
        state = std::make_unique<CollToothType>(5, crown.get());
        state->setMouth(engine);
        state->update();
    }
    CollBufferType& straight() { return *state->getBuffer(kStraight); }
    int flag(int point) const {
        int direction;
        return state->getVertexFlag(point, direction);
    }
    std::set<int> marked() const {
        std::set<int> out;
        for (int i = 0; i < state->getMarkedPointCount(); ++i)
            if (flag(i) != 0) out.insert(i);
        return out;
    }
};

// B turned upside down over A's 4 x 4 footprint, B's top face at height `top`.
FrameType FacingDown(double top, double dx = 0.0) {
    FrameType f;
    f.rotateX(180.0);
    // B's top (z = 5) goes to -5, then up to `top`; y is mirrored back onto [0, 4].
    return Shift(dx, 4.0, top + 5.0) * f;
}

constexpr int kGrid = 8;  // top face quads per side: vertices every 0.5
const int kTopPoints = crowns::TopPointCount(kGrid, kGrid);

std::unique_ptr<TestCrown> Slab() { return MakeBox(0, 4, 0, 4, 3, 5, kGrid, kGrid); }

}  // namespace

// Two flat crowns facing each other at a gap g (negative: overlap) give a
// depth of -g; contact and collision flags land on the top faces only.
TEST(CollBufferCompare, FacingSlabsGiveTheGapAndMarkTheFacingVertices) {
    struct Case {
        double gap;
        int flag;  // expected on every facing vertex
    } cases[] = {{2.0, 0}, {0.8, 0}, {0.5, 1}, {0.3, 1}, {0.01, 1}, {-0.01, 2}, {-0.2, 2}, {-1.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap);
        FakeEngine engine;
        Tooth a(Slab(), 8, &engine), b(Slab(), 9, &engine);
        for (bool rounded : {false, true}) {
            a.straight().setRoundDepth(rounded);
            CollPairList pairs;
            EXPECT_TRUE(a.straight().compare(b.straight(), FacingDown(5.0 + c.gap), pairs, FrameType()));
            ASSERT_EQ(pairs.size(), 1u);
            const float expected = rounded ? CollBufferType::roundDepth(static_cast<float>(-c.gap))
                                           : static_cast<float>(-c.gap);
            EXPECT_NEAR(pairs[0].depth, expected, 1e-5);
            EXPECT_EQ(pairs[0].toothA, 8);
            EXPECT_EQ(pairs[0].directionA, kStraight);
            EXPECT_EQ(pairs[0].toothB, 9);
            EXPECT_EQ(pairs[0].directionB, kStraight);
        }
        for (Tooth* t : {&a, &b}) {
            std::set<int> expected;
            if (c.flag)
                for (int i = 0; i < kTopPoints; ++i) expected.insert(i);
            EXPECT_EQ(t->marked(), expected);
            if (c.flag) {
                int direction;
                EXPECT_EQ(t->state->getVertexFlag(0, direction), c.flag);
                EXPECT_EQ(direction, kStraight);
                EXPECT_EQ(t->state->getVertexTooth(0), t == &a ? 9 : 8);
            }
        }
    }
}

TEST(CollBufferCompare, HalfOverlappingSlabsMarkOnlyTheOverlap) {
    FakeEngine engine;
    Tooth a(Slab(), 3, &engine), b(Slab(), 4, &engine);
    CollPairList pairs;
    a.straight().compare(b.straight(), FacingDown(4.8, 2.0), pairs, FrameType());
    EXPECT_NEAR(pairs[0].depth, 0.2, 1e-5);
    for (int i = 0; i < kTopPoints; ++i) {
        const double x = a.crown->points[i].x;
        if (x < 1.5) {
            EXPECT_EQ(a.flag(i), 0) << "A vertex " << i;
        }
        if (x >= 2.5) {
            EXPECT_EQ(a.flag(i), 2) << "A vertex " << i;
        }
        // B lies shifted by +2: its part over A is x <= 2.
        const double bx = b.crown->points[i].x;
        if (bx > 2.5) {
            EXPECT_EQ(b.flag(i), 0) << "B vertex " << i;
        }
        if (bx <= 1.5) {
            EXPECT_EQ(b.flag(i), 2) << "B vertex " << i;
        }
    }
    for (int i = kTopPoints; i < static_cast<int>(a.crown->points.size()); ++i) {
        EXPECT_EQ(a.flag(i), 0);
        EXPECT_EQ(b.flag(i), 0);
    }
}

// A crown with a sloped top: the depth comes back through the 8-bit levels
// within a couple of levels.
TEST(CollBufferCompare, SlopedCrownKeepsTheDepthWithinTheLevels) {
    FakeEngine engine;
    Tooth a(MakeBox(0, 4, 0, 4, 3, 5, kGrid, kGrid, [](double x, double) { return 5.0 + 0.1 * x; }),
            5, &engine);
    Tooth b(Slab(), 6, &engine);
    a.straight().setRoundDepth(false);
    const double zStep = a.straight().getZStep();
    EXPECT_NEAR(zStep, 0.4 / 255.0, 1e-4);
    for (double gap : {0.4, 0.1, -0.3}) {
        CollPairList pairs;
        a.straight().compare(b.straight(), FacingDown(5.4 + gap), pairs, FrameType());
        // The highest cell centre lies 0.009 below the crown's top edge.
        EXPECT_NEAR(pairs[0].depth, -gap - 0.009, 2.5 * zStep) << "gap " << gap;
    }
}

TEST(CollBufferCompare, PairRecordsAreFoundInEitherOrder) {
    FakeEngine engine;
    Tooth a(Slab(), 8, &engine), b(Slab(), 9, &engine);
    CollPairList pairs;
    // Far to the side: nothing within reach.
    EXPECT_FALSE(a.straight().compare(b.straight(), FacingDown(5.3, 50.0), pairs, FrameType()));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].depth, -10.5f);
    EXPECT_TRUE(a.marked().empty());
    // The same pair compared from the other side updates the same record.
    EXPECT_TRUE(b.straight().compare(a.straight(), FacingDown(55.0), pairs, FrameType()));
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].toothA, 9);
    EXPECT_EQ(pairs[0].toothB, 8);
    EXPECT_EQ(pairs[0].depth, -50.0f);  // still "found": above -100
    EXPECT_TRUE(a.marked().empty());
}

TEST(CollBufferCompare, RecordPointsAreCarriedThroughTheOutputFrame) {
    FakeEngine engine;
    Tooth a(Slab(), 1, &engine), b(Slab(), 2, &engine);
    CollPairList pairs;
    a.straight().compare(b.straight(), FacingDown(5.25), pairs, Shift(100, 200, 300));
    // Every cell is equally deep: the first one wins, at A's top and 0.25 above it.
    EXPECT_NEAR(pairs[0].pointA[2], 305.0, 1e-4);
    EXPECT_NEAR(pairs[0].pointB[2], 305.25, 1e-4);
    EXPECT_NEAR(pairs[0].pointA[0], pairs[0].pointB[0], 1e-4);
    EXPECT_GT(pairs[0].pointA[0], 100.0);
    EXPECT_LT(pairs[0].pointA[0], 104.0);
}

// Thresholds are inclusive: 0 collides, -0.5 touches, -0.50001 does not.
// The record keeps the rounded depth.
TEST(CollBufferCompare, ThresholdsAndReportedDepth) {
    struct Case {
        float depth;
        int flag;
        float reported;
    } cases[] = {{0.0f, 2, 0.0f},        {0.03f, 2, 0.0f},      {0.0499f, 2, 0.0f},
                 {0.3f, 2, 0.3f},        {-0.03f, 1, 0.0f},     {-0.5f, 1, -0.5f},
                 {-0.50001f, 0, -0.5f},  {-0.6f, 0, -0.6f},     {-0.37f, 1, -0.35f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth);
        FakeEngine engine;
        Tooth a(Slab(), 8, &engine), b(Slab(), 9, &engine);
        CollPairList pairs;
        // A translation only: B's top (5) lifted so that A's top lies `depth` above it.
        a.straight().compare(b.straight(), Shift(0, 0, -static_cast<double>(c.depth)), pairs,
                             FrameType());
        EXPECT_FLOAT_EQ(pairs[0].depth, c.reported);
        EXPECT_EQ(a.flag(0), c.flag);
        EXPECT_EQ(b.flag(0), c.flag);
    }
}

TEST(CollBufferRoundDepth, RoundsToTwentiethsWithATurningPointAtThirty) {
    struct Case {
        float in, out;
    } cases[] = {{0.0f, 0.0f},    {0.03f, 0.0f},   {0.0499f, 0.0f}, {0.04f, 0.0f},   {-0.04f, 0.0f},
                 {0.06f, 0.05f},  {0.08f, 0.05f},  {0.09f, 0.1f},   {0.135f, 0.15f}, {0.2f, 0.2f},
                 {0.23f, 0.25f},  {0.37f, 0.35f},  {-0.37f, -0.35f}, {-0.081f, -0.1f}, {-0.5f, -0.5f},
                 {-0.50001f, -0.5f}, {-50.0f, -50.0f}, {1.234f, 1.25f}};
    for (const Case& c : cases)
        EXPECT_NEAR(CollBufferType::roundDepth(c.in), c.out, 1e-6) << "depth " << c.in;
}

TEST(CollBufferBuild, FlatCrownKeepsItsHeight) {
    auto crown = std::make_unique<TestCrown>();
    crown->points = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
    crown->triangles = {{0, 1, 2}, {0, 2, 3}};
    CollBufferType buffer;
    buffer.setSteps(0.1f, 0.1f);
    buffer.build(crown.get(), FrameType());
    EXPECT_FALSE(buffer.isDirty());
    EXPECT_EQ(buffer.getXNum(), 10);
    EXPECT_EQ(buffer.getYNum(), 10);
    EXPECT_EQ(buffer.getZStep(), 1.0f);
    float h;
    int vertex;
    for (float x : {0.05f, 0.5f, 0.9f}) {
        ASSERT_TRUE(buffer.heightAt(x, 0.5f, h, vertex));
        EXPECT_FLOAT_EQ(h, 2.0f);
        EXPECT_GE(vertex, 0);
        EXPECT_LT(vertex, 4);
    }
    // The grid's box: offsets a tenth of a step inside the crown, top at 2.
    const BBoxType& box = buffer.getBBox();
    EXPECT_NEAR(box.d_minPt.x, 0.01, 1e-6);
    EXPECT_NEAR(box.d_maxPt.x, 0.91, 1e-6);
    EXPECT_EQ(box.d_maxPt.z, 2.0);
}

// A ridge with its top (20) at x = 5, falling 2 per unit of x to either
// side: the top cell takes level 255 and keeps the ridge's vertex; cells more
// than 10 below the top are empty.
TEST(CollBufferBuild, LevelsSpanTheDepthWindowBelowTheTop) {
    auto crown = MakeBox(-2, 12, 0, 1, -5, 0, 28, 2,
                         [](double x, double) { return 20.0 - 2.0 * std::fabs(x - 5.0); });
    CollBufferType buffer;
    buffer.setSteps(0.1f, 0.1f);
    buffer.build(crown.get(), FrameType());
    EXPECT_NEAR(buffer.getZOffset() + buffer.getZStep(), 10.0, 1e-4);
    EXPECT_NEAR(buffer.getZStep(), 10.0 / 255.0, 1e-5);
    int maxLevel = 0, maxColumn = -1;
    for (int row = 0; row < buffer.getYNum(); ++row)
        for (int col = 0; col < buffer.getXNum(); ++col) {
            bool occupied;
            const CollHeightCell cell = buffer.cellAt(col, row, occupied);
            const double x = buffer.columnX(col);
            if (x < -0.1 || x > 10.1) {
                EXPECT_FALSE(occupied) << x;
                EXPECT_EQ(cell.vertex, CollBufferType::kNoVertex);
            } else if (x > 0.1 && x < 9.9) {
                EXPECT_TRUE(occupied) << x;
                EXPECT_GE(cell.level, 1);
                EXPECT_LT(cell.vertex, crowns::TopPointCount(28, 2));
            }
            if (cell.level > maxLevel) {
                maxLevel = cell.level;
                maxColumn = col;
            }
        }
    EXPECT_EQ(maxLevel, 255);
    bool occupied;
    const CollHeightCell top = buffer.cellAt(maxColumn, 0, occupied);
    EXPECT_NEAR(buffer.columnX(maxColumn), 5.01, 1e-5);
    EXPECT_NEAR(crown->points[top.vertex].x, 5.0, 1e-9);
    EXPECT_NEAR(crown->points[top.vertex].z, 20.0, 1e-9);
}

TEST(CollBufferBuild, CleanBufferIgnoresBuildRequests) {
    auto crown = Slab();
    CollBufferType buffer;
    buffer.setSteps(0.5f, 0.5f);
    buffer.build(crown.get(), FrameType());
    const int read = crown->trianglesRead;
    buffer.build(crown.get(), Shift(1, 0, 0));
    EXPECT_EQ(crown->trianglesRead, read);
    buffer.markDirty();
    buffer.build(crown.get(), FrameType());
    EXPECT_GT(crown->trianglesRead, read);
}

// More points than a cell can number: a warning, and vertex numbers from
// 65535 on are never stored (they would wrap onto other vertices).
TEST(CollBufferBuild, WideMeshWarnsAndNeverMarksUnstorableVertices) {
    FakeEngine engine;
    auto wide = std::make_unique<TestCrown>();
    const int count = 70000;
    wide->points.assign(count, Vector3d(1.5, 0.5, 5));
    // Square [1,2] x [0,1] on points 0-3; square [0,1] x [0,1] on the last four.
    const Vector3d low[4] = {{1, 0, 5}, {2, 0, 5}, {2, 1, 5}, {1, 1, 5}};
    const Vector3d high[4] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}};
    for (int k = 0; k < 4; ++k) {
        wide->points[k] = low[k];
        wide->points[count - 4 + k] = high[k];
    }
    wide->points.push_back({0, 0, 4});  // depth below the top face
    wide->triangles = {{0, 1, 2}, {0, 2, 3}, {count - 4, count - 3, count - 2}, {count - 4, count - 2, count - 1}};

    const int warnings = collisionLog::WarningCount();
    Tooth a(std::move(wide), 8, &engine);
    EXPECT_EQ(collisionLog::WarningCount(), warnings + 1);
    char logName[1024];
    DebugLog().GetFileName(logName, sizeof logName);
    std::ifstream log(logName);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("tooth 8 has 70001 points"), std::string::npos) << logName;

    Tooth b(MakeBox(0, 2, 0, 1, 3, 5, 4, 2), 9, &engine);
    CollPairList pairs;
    FrameType flip;
    flip.rotateX(180.0);
    a.straight().compare(b.straight(), Shift(0, 1, 10.2) * flip, pairs, FrameType());
    EXPECT_NEAR(pairs[0].depth, -0.2, 1e-5);
    std::set<int> marked = a.marked();
    EXPECT_FALSE(marked.empty());
    for (int v : marked) EXPECT_LT(v, 4) << "wrong vertex " << v;
    // B's vertices facing the unnumbered square stay unmarked too.
    for (int v : b.marked()) EXPECT_GE(b.crown->points[v].x, 0.75) << v;
}

namespace {

// A 3 x 3 grid with unit steps at offset 0: cell (c, r) is centred at (c, r);
// level L stands for height L. Cell (2, 1) is empty.
std::vector<char> SmallGrid(float xNum = 3, float yNum = 3) {
    const unsigned char levels[9] = {10, 20, 30, 40, 50, 0, 70, 80, 90};
    std::vector<char> bytes(CollBufferType::kHeaderBytes + 27);
    int p = 0;
    for (float v : {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, xNum, yNum}) byteio::PutFloat(bytes.data(), p, v);
    bytes[p++] = 0;  // clean
    BBoxType box;
    box.extend(Vector3d(0, 0, 0));
    box.extend(Vector3d(2, 2, 90));
    box.writeBytes(bytes.data(), p);
    for (int k = 0; k < 9; ++k) {
        bytes[p++] = static_cast<char>(levels[k]);
        const int vertex = levels[k] ? k : 0xFFFF;
        bytes[p++] = static_cast<char>(vertex & 0xFF);
        bytes[p++] = static_cast<char>(vertex >> 8);
    }
    return bytes;
}

CollBufferType ReadSmallGrid() {
    CollBufferType buffer;
    const std::vector<char> bytes = SmallGrid();
    int p = 0;
    EXPECT_TRUE(buffer.readBytes(bytes.data(), bytes.size(), p, 9));
    EXPECT_EQ(p, static_cast<int>(bytes.size()));
    return buffer;
}

}  // namespace

TEST(CollBufferHeightAt, BilinearInsideExtrapolatedBeforeTheFirstCellAndNothingBeyond) {
    const CollBufferType buffer = ReadSmallGrid();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, y;
        bool found;
        float height;
        int vertex;
    } cases[] = {
        {0.25f, 0.25f, true, 20.0f, 0},  // all four cells
        {0.75f, 0.25f, true, 25.0f, 1},  // nearer the right neighbour
        {0.0f, 1.0f, true, 40.0f, 3},    // on a cell centre
        {-0.5f, 0.0f, true, 5.0f, 0},    // half a step before column 0: extrapolated
        {0.0f, 2.5f, true, 70.0f, 6},    // last row: only the right neighbour
        {2.25f, 0.25f, true, 30.0f, 2},  // last column, cell above empty: this cell only
        {2.25f, 1.25f, false, CollBufferType::kNoDepth, -1},  // on the empty cell
        {-1.5f, 0.0f, false, CollBufferType::kNoDepth, -1},
        {3.5f, 0.0f, false, CollBufferType::kNoDepth, -1},
        {0.5f, 3.0f, false, CollBufferType::kNoDepth, -1},
        {nan, 0.0f, false, CollBufferType::kNoDepth, -1},
        {1e30f, 1e30f, false, CollBufferType::kNoDepth, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        float h = 0;
        int vertex = -1;
        EXPECT_EQ(buffer.heightAt(c.x, c.y, h, vertex), c.found);
        EXPECT_NEAR(h, c.height, 1e-4);
        EXPECT_EQ(vertex, c.vertex);
    }
}

TEST(CollBufferHeightAt, EmptyDiagonalCellGivesAHeightAmongItsNeighbours) {
    const CollBufferType buffer = ReadSmallGrid();
    // Cells (1,0) 20, (2,0) 30, (1,1) 50 occupied, (2,1) empty.
    for (float u : {0.1f, 0.5f, 0.75f, 0.99f})
        for (float v : {0.1f, 0.6f, 0.99f}) {
            SCOPED_TRACE(testing::Message() << "u " << u << " v " << v);
            float h;
            int vertex = -1;
            ASSERT_TRUE(buffer.heightAt(1.0f + u, v, h, vertex));
            EXPECT_GE(h, 20.0f);
            EXPECT_LE(h, 50.0f);
            EXPECT_TRUE(vertex == 1 || vertex == 2 || vertex == 4) << vertex;
        }
}

TEST(CollBufferBytes, RoundTripKeepsEveryField) {
    auto crown = MakeBox(0, 3, 0, 2, 3, 5, 6, 4, [](double x, double y) { return 5 + 0.1 * x * y; });
    CollBufferType built;
    built.setSteps(0.3f, 0.3f);
    built.build(crown.get(), FrameType());
    const int cells = built.getXNum() * built.getYNum();
    ASSERT_GT(cells, 0);
    EXPECT_EQ(built.byteSize(), 58 + 3 * cells);
    std::vector<char> bytes(built.byteSize() + 5, 0x55);
    int p = 2;
    built.writeBytes(bytes.data(), p);
    EXPECT_EQ(p, 2 + built.byteSize());

    CollBufferType read;
    p = 2;
    ASSERT_TRUE(read.readBytes(bytes.data(), bytes.size(), p, crown->GetNumberOfPoints()));
    EXPECT_EQ(p, 2 + built.byteSize());
    EXPECT_FALSE(read.isDirty());
    std::vector<char> again(bytes.size(), 0x55);
    p = 2;
    read.writeBytes(again.data(), p);
    EXPECT_EQ(again, bytes);
    float h1, h2;
    int v1 = -1, v2 = -1;
    EXPECT_TRUE(built.heightAt(1.3f, 0.7f, h1, v1));
    EXPECT_TRUE(read.heightAt(1.3f, 0.7f, h2, v2));
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(v1, v2);
}

TEST(CollBufferBytes, CorruptFormsAreRefusedAndMarkTheBufferForRebuilding) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto withCounts = [](float x, float y) { return SmallGrid(x, y); };
    auto withVertex = [](int cell, int vertex) {
        std::vector<char> b = SmallGrid();
        b[CollBufferType::kHeaderBytes + 3 * cell + 1] = static_cast<char>(vertex & 0xFF);
        b[CollBufferType::kHeaderBytes + 3 * cell + 2] = static_cast<char>(vertex >> 8);
        return b;
    };
    auto withStep = [](float step) {
        std::vector<char> b = SmallGrid();
        int p = 0;
        byteio::PutFloat(b.data(), p, step);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"negative count", withCounts(-3, 3)},
        {"NaN count", withCounts(nan, 3)},
        {"infinite count", withCounts(std::numeric_limits<float>::infinity(), 3)},
        {"fractional count", withCounts(2.5f, 3)},
        {"count beyond the bytes", withCounts(4, 3)},
        {"huge count", withCounts(1e9f, 1e9f)},
        {"vertex equal to the point count", withVertex(4, 9)},
        {"vertex far beyond the points", withVertex(0, 0xFFFE)},
        {"zero step", withStep(0.0f)},
        {"NaN step", withStep(nan)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollBufferType buffer = ReadSmallGrid();
        int p = 0;
        EXPECT_FALSE(buffer.readBytes(c.bytes.data(), c.bytes.size(), p, 9));
        EXPECT_EQ(p, 0);
        EXPECT_TRUE(buffer.isDirty());
        // What was loaded before stays as it was.
        float h;
        int vertex;
        EXPECT_TRUE(buffer.heightAt(0.0f, 1.0f, h, vertex));
        EXPECT_EQ(h, 40.0f);
    }
    // Every cut of a valid form is refused without reading past it.
    const std::vector<char> whole = SmallGrid();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        std::vector<char> cut(whole.begin(), whole.begin() + size);
        CollBufferType buffer;
        int p = 0;
        EXPECT_FALSE(buffer.readBytes(cut.data(), cut.size(), p, 9)) << size;
    }
    // An empty cell may name no vertex; an occupied one may too (0xFFFF).
    CollBufferType buffer;
    std::vector<char> ok = withVertex(4, 0xFFFF);
    int p = 0;
    EXPECT_TRUE(buffer.readBytes(ok.data(), ok.size(), p, 9));
}

// The cell loop's written-out frame gives the frame type's results to the last bit.
TEST(CollBufferCompare, InlinedFrameMatchesTheFrameTypeExactly) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-50.0, 50.0);
    for (int i = 0; i < 200; ++i) {
        FrameType f;
        f.rotateX(u(rng) * 7);
        f.rotateZ(u(rng) * 7);
        f.rotateY(u(rng) * 7);
        f = Shift(u(rng), u(rng), u(rng)) * f;
        const Vector3d p(u(rng), u(rng), u(rng));
        const Vector3d a = f.transformPoint(p);
        const Vector3d b = collisiondetail::InlineFrame(f).apply(p);
        ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
}

TEST(CollBufferXml, LevelsRoundTripWithoutVertexNumbers) {
    auto crown = MakeBox(0, 2, 0, 1, 3, 5, 4, 2, [](double x, double) { return 5 + 0.2 * x; });
    CollBufferType built;
    built.setSteps(0.3f, 0.3f);
    built.build(crown.get(), FrameType());
    Markup out;
    out.SetDocument("<Root/>");
    out.FindElement("Root");
    out.EnterElement();
    built.writeXml(out);
    EXPECT_NE(out.GetDocument().find("<Member d_xStep=\"0.300000\""), std::string::npos) << out.GetDocument();
    EXPECT_NE(out.GetDocument().find("d_xNum=\"7\" d_yNum=\"4\" d_dirtyFlag=\"false\""), std::string::npos);

    Markup in;
    in.SetDocument(out.GetDocument());
    in.FindElement("Root");
    in.EnterElement();
    CollBufferType read;
    ASSERT_TRUE(read.readXml(in));
    EXPECT_EQ(read.getXNum(), built.getXNum());
    EXPECT_EQ(read.getYNum(), built.getYNum());
    EXPECT_FALSE(read.isDirty());
    EXPECT_FLOAT_EQ(read.getXOffset(), built.getXOffset());
    EXPECT_NEAR(read.getBBox().d_maxPt.z, 5.4, 1e-6);
    ASSERT_EQ(read.getCells().size(), built.getCells().size());
    for (std::size_t k = 0; k < built.getCells().size(); ++k) {
        EXPECT_EQ(read.getCells()[k].level, built.getCells()[k].level) << k;
        EXPECT_EQ(read.getCells()[k].vertex, CollBufferType::kNoVertex);
    }
}

TEST(CollBufferXml, FormsWithImpossibleCountsOrExtraLevelsAreSafe) {
    struct Case {
        const char* member;
        const char* levels;
        bool accepted;
        int occupied;
    } cases[] = {
        {"d_xNum=\"2\" d_yNum=\"2\"", "1,2,0,4,", true, 3},
        {"d_xNum=\"2\" d_yNum=\"2\"", "1,2,3,4,5,6,7,", true, 4},  // extra levels dropped
        {"d_xNum=\"2\" d_yNum=\"2\"", "1,300,-5", true, 2},         // clamped; no comma after the last
        {"d_xNum=\"3\" d_yNum=\"2\"", "", true, 0},                 // no levels: every cell empty
        {"d_xNum=\"-2\" d_yNum=\"2\"", "1,", false, 0},
        {"d_xNum=\"100000\" d_yNum=\"100000\"", "1,", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        const std::string doc = std::string("<Root><Member d_xStep=\"1.0\" d_yStep=\"1.0\" d_zStep=\"1.0\" ") +
                                c.member + " d_dirtyFlag=\"false\"> </Member><d_bbox> </d_bbox>" +
                                "<d_buffer value=\"" + c.levels + "\"> </d_buffer></Root>";
        Markup in;
        ASSERT_TRUE(in.SetDocument(doc));
        in.FindElement("Root");
        in.EnterElement();
        CollBufferType buffer;
        EXPECT_EQ(buffer.readXml(in), c.accepted);
        int occupied = 0;
        for (const CollHeightCell& cell : buffer.getCells()) occupied += cell.level != 0;
        EXPECT_EQ(occupied, c.occupied);
        EXPECT_EQ(buffer.isDirty(), !c.accepted);
        // The cells always cover the grid the counts describe: lookups and
        // the byte form index them by those counts.
        EXPECT_EQ(buffer.getCells().size(), static_cast<std::size_t>(buffer.getXNum()) * buffer.getYNum());
        std::vector<char> bytes(static_cast<std::size_t>(buffer.byteSize()));
        int written = 0;
        buffer.writeBytes(bytes.data(), written);
        EXPECT_EQ(written, buffer.byteSize());
    }
}

// The grid is sized for the largest crown a tooth data file holds, seen from
// any direction at the finest step; anything larger builds nothing rather
// than a grid of millions of cells.
TEST(CollBufferBuild, GridIsBoundedByTheLargestCrown) {
    const double e = CollBufferType::kMaxMeshExtent;
    auto largest = MakeBox(0, e, 0, e, 0, e, 2, 2);
    // Seen along a body diagonal the cube spans its widest.
    const double half = std::acos(1 / std::sqrt(3.0)) / 2;
    const Vector3d axis = Vector3d(1, -1, 0) * (std::sin(half) / std::sqrt(2.0));
    const FrameType diagonal(QuaternionType(std::cos(half), axis), Vector3d(0, 0, 0));
    CollBufferType buffer;
    buffer.setSteps(0.1f, 0.1f);
    buffer.build(largest.get(), diagonal);
    EXPECT_GT(buffer.getXNum(), 550);
    EXPECT_FALSE(buffer.getCells().empty());

    auto larger = MakeBox(0, 3 * e, 0, 3 * e, 0, 5, 2, 2);
    buffer.markDirty();
    buffer.build(larger.get(), FrameType());
    EXPECT_TRUE(buffer.getCells().empty());
    EXPECT_EQ(buffer.getXNum() * buffer.getYNum(), 0);
    EXPECT_FALSE(buffer.isDirty());
}

// Found by fuzzing: a form without cells is read whatever its steps; asking
// it for a height divided by its zero row step.
TEST(CollBufferBytes, FormWithoutCellsAnswersNoHeight) {
    std::vector<char> bytes(CollBufferType::kHeaderBytes, 0);
    int p = 0;
    for (float v : {3.7e-41f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}) byteio::PutFloat(bytes.data(), p, v);
    CollBufferType buffer;
    p = 0;
    ASSERT_TRUE(buffer.readBytes(bytes.data(), bytes.size(), p, 10));
    for (float x : {0.0f, 1.0f, -2.0f}) {
        float h = 0;
        int vertex = 7;
        EXPECT_FALSE(buffer.heightAt(x, x, h, vertex));
        EXPECT_EQ(h, CollBufferType::kNoDepth);
        Vector3d surface;
        EXPECT_EQ(buffer.depthAt(Vector3d(x, x, 1), surface, vertex, Vector3d(x, x, 1)), CollBufferType::kNoDepth);
    }
}
