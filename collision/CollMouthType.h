// Collision and contact detection over the whole dentition: between the
// jaws (a tooth against its opposing teeth) and within each jaw (a tooth
// against its neighbour). Each tooth keeps height buffers built once in its
// own frame; a test composes rigid frames only, and only pairs in which
// something moved since the last detection are compared again. The others
// keep their records and vertex marks.
#pragma once

#include "collision/CollEngineView.h"
#include "collision/CollPairType.h"
#include "core/CollisionTypes.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CollArchType;
class CollidableArchPair;
class CollToothType;
class CollidableMesh;
class Markup;

class CollMouthType : public CollEngineView {
public:
    static constexpr int kMaskSize = 40;
    static constexpr int kByteSize = 43;
    static constexpr int kQuickMode = 1;
    static constexpr int kTableMode = 2;

    CollMouthType();
    ~CollMouthType() override;
    CollMouthType(const CollMouthType&) = delete;
    CollMouthType& operator=(const CollMouthType&) = delete;

    // Flags back to their start values and every tooth in the mask.
    void reset();

    // 1 quick (five fixed directions), 2 direction table; set before init.
    void setMode(int mode) { d_mode = mode; }
    int getMode() const override { return d_mode; }
    int getDirectionCount() const { return d_directionCount; }
    // Builds the direction table (table mode, 73 or 3 entries) and one tooth
    // state per collidable tooth of both jaws (upper first).
    void init(CollidableArchPair* arches, int count);

    // One detection: refresh poses, neighbour tests (when on), bite tests
    // (when on), repaint the colourings shown. True when any test found a depth.
    bool detect();
    // A bite test of an upper tooth against a lower tooth.
    bool collideBite(CollToothType* upper, CollToothType* lower);
    // A neighbour test of two teeth of one jaw.
    bool collideLR(CollToothType* p, CollToothType* q);
    // Compares A's buffer a with B's buffer b; rel carries B's posed space into A's.
    bool collidePair(CollToothType* a, int directionA, CollToothType* b, int directionB,
                     const FrameType& rel);

    // Bite tests (between the jaws) and neighbour tests (within each jaw) on
    // or off; switching on detects at once and paints the marks.
    void setInterArch(bool on) { setTests(true, on); }
    void setIntraArch(bool on) { setTests(false, on); }
    bool getInterArch() const { return d_interArch; }
    bool getIntraArch() const { return d_intraArch; }
    // One detection in which every pair counts as moved, both tests on.
    void forceDetect();
    void setDepthRounding(bool on);

    void setMask(int toothNumber, bool on);
    void setMaskAll(bool on);
    void setMaskFor(const std::vector<int>& toothNumbers, bool on);
    bool getMask(int toothNumber) const;
    // Every tooth counts as moved at the next detection.
    void invalidatePoses();

    CollPairList& getPairs() { return d_pairs; }
    const CollPairList& getPairs() const { return d_pairs; }
    const std::vector<std::pair<float, float>>& getDirectionTable() const { return d_directionTable; }
    int straightDirection() const override { return d_mode == kQuickMode ? 2 : 0; }
    static float collisionThresholdValue() { return 0.0f; }
    static float contactThresholdValue() { return -0.5f; }
    float collisionThreshold() const override { return collisionThresholdValue(); }
    float contactThreshold() const override { return contactThresholdValue(); }
    bool directionAngles(int i, double& azimuth, double& elevation) const override;
    const FrameType* directionFrame(int i, bool inverse) const override;
    FrameType upperJawFrame() const override;

    // True when a test of the tooth in the last detection found a depth.
    bool wasCollided(int toothNumber) const;
    bool archMoved() const { return d_archMoved; }
    bool biteColouringShown() const { return d_biteShown; }
    bool neighbourColouringShown() const { return d_neighbourShown; }
    CollArchType* getUpperSet() const { return d_upper.get(); }
    CollArchType* getLowerSet() const { return d_lower.get(); }
    CollToothType* findTooth(int toothNumber) const;
    // True when a tooth of one jaw bites on the other (32 - n .. 34 - n).
    static bool opposes(int a, int b) { return b == 32 - a || b == 33 - a || b == 34 - a; }

    // Pose searches: the tooth is moved step by step and the mouth detected
    // after each step until the tooth's deepest collision is within the
    // search tolerance of the target (and not 0). The last pose set goes to
    // pose; false when the target was not met within kSearchPasses passes.
    static constexpr int kSearchPasses = 100;
    // Bisection between the tooth's current pose and the end pose.
    bool searchDepthAlongMotion(FrameType& pose, CollidableMesh* tooth, const FrameType& end, float target);
    // Turns by the step (degrees) about the parent's x, y or z axis.
    bool searchDepthRotatingX(FrameType& pose, CollidableMesh* tooth, float step, float target);
    bool searchDepthRotatingY(FrameType& pose, CollidableMesh* tooth, float step, float target);
    bool searchDepthRotatingZ(FrameType& pose, CollidableMesh* tooth, float step, float target);
    // Moves by the step along the parent's x, y or z axis.
    bool searchDepthMovingX(FrameType& pose, CollidableMesh* tooth, float step, float target);
    bool searchDepthMovingY(FrameType& pose, CollidableMesh* tooth, float step, float target);
    bool searchDepthMovingZ(FrameType& pose, CollidableMesh* tooth, float step, float target);
    // The deepest collision recorded for the tooth, never below 0.
    float maxDepthOf(CollidableMesh* tooth) const;
    // The opposing teeth present (ascending), the tooth, then its neighbours
    // in its arch's list.
    void collectContactTeeth(std::vector<int>& numbers, CollidableMesh* tooth) const;
    // One detection with the two teeth added to the mask.
    bool detectPair(int a, int b);
    const FrameType& getRelativeFrame() const { return d_relative; }

    // Colourings of the marks on the crown meshes.
    void paintBiteMarks() { paintMarks(true); }
    void paintNeighbourMarks() { paintMarks(false); }
    void clearBiteColouring() { clearColouring(true); }
    void clearNeighbourColouring() { clearColouring(false); }

    // One element "Member" with the flags as "true"/"false" attributes.
    void writeXml(Markup& xml) const;
    void readXml(Markup& xml);
    // Whether a present "Member" at the position holds only flags as
    // written ("true", "false", or none). The position moves as readXml's.
    static bool isSoundXml(Markup& xml);
    // 43 bytes: arch moved, precision, detect only, the 40 mask bytes.
    int byteSize() const { return kByteSize; }
    void writeBytes(char* buffer) const;
    // Reads the 43 bytes at the start of the buffer and sets count to 43;
    // afterwards the arch counts as moved.
    void readBytes(const char* buffer, int& count);

    bool d_archMoved = false;
    float d_searchTolerance = 0.01f;
    std::uint8_t d_toothMask[kMaskSize];
    bool d_precision = false;
    bool d_interArch = false;
    bool d_intraArch = false;
    bool d_detectOnlyFlag = true;

private:
    void rebuildRelativeFrame();
    void neighbourTests(CollArchType* set, bool& any);
    template <class Op>
    void forEachTooth(Op op);
    // The bite (between the jaws) or neighbour (within a jaw) form of a step.
    void setTests(bool bite, bool on);
    void paintMarks(bool bite);
    void clearColouring(bool bite);
    bool& testsOn(bool bite) { return bite ? d_interArch : d_intraArch; }
    bool& colouringShown(bool bite) { return bite ? d_biteShown : d_neighbourShown; }
    CollPairType* findRecord(int a, int b);
    template <class Step>
    bool searchBySteps(FrameType& pose, CollidableMesh* tooth, float target, Step step);
    bool metTarget(float depth, float target) const;

    bool d_pendingArchMove = false;  // a read form asked for a full bite pass
    FrameType d_relative;
    CollPairList d_pairs;
    bool d_biteShown = false;
    bool d_neighbourShown = false;
    int d_mode = kTableMode;
    int d_directionCount = 73;
    std::vector<std::pair<float, float>> d_directionTable;  // (azimuth, elevation), degrees
    // Per table entry, built with the table: its turn and the inverse turn.
    std::vector<std::pair<FrameType, FrameType>> d_directionFrames;
    std::unique_ptr<CollArchType> d_lower;
    std::unique_ptr<CollArchType> d_upper;
    std::uint8_t d_collided[kMaskSize] = {};
};
