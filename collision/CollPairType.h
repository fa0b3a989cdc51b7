// The result of comparing one tooth pair: the deepest penetration (or the
// smallest gap, as a negative depth) and where it was found.
#pragma once

#include "core/VectorTypes.h"

#include <cstdint>
#include <vector>

class CollPairType {
public:
    // Depth stored when no surface of the other tooth lay within reach.
    static constexpr float kNoContactDepth = -10.5f;

    std::int32_t toothA = 0;      // tooth whose buffer compared
    std::int32_t directionA = 0;  // its direction index
    std::int32_t toothB = 0;      // the other tooth
    std::int32_t directionB = 0;
    // > 0 collision, 0..-0.5 contact, -10.5 nothing in reach; set to 0 just
    // before the pair is tested again.
    float depth = 0.0f;
    float pointA[3] = {0, 0, 0};  // on tooth A's surface, in the jaw frame of A's arch
    float pointB[3] = {0, 0, 0};  // matching point of tooth B, same frame

    void set(int a, int dirA, int b, int dirB, float d, const Vector3d& pa, const Vector3d& pb) {
        toothA = a;
        directionA = dirA;
        toothB = b;
        directionB = dirB;
        depth = d;
        pointA[0] = static_cast<float>(pa.x);
        pointA[1] = static_cast<float>(pa.y);
        pointA[2] = static_cast<float>(pa.z);
        pointB[0] = static_cast<float>(pb.x);
        pointB[1] = static_cast<float>(pb.y);
        pointB[2] = static_cast<float>(pb.z);
    }
    void setDepth(float d) { depth = d; }
    // The record of a pair matches its two tooth numbers in either order.
    bool matches(int a, int b) const {
        return (toothA == a && toothB == b) || (toothA == b && toothB == a);
    }
    // The record's depth when the tooth is one of its two, 0 otherwise.
    float depthFor(int tooth) const { return toothA == tooth || toothB == tooth ? depth : 0.0f; }
};

// The model's code calls the same record a collision pair record.
using CollisionPairRecord = CollPairType;

// The engine's pair list, in order of first test; it owns the records.
using CollPairList = std::vector<CollPairType>;
