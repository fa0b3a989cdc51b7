// Plans of the system's first version: one file for both jaws, a 224-byte
// header (case text, old step counts, node marks, blob lengths), then one
// blob per node with two poses per tooth slot. They become an upper and a
// lower plan file of the current form holding the same poses. The import
// (TreatmentDataManagerActors::ImportVersion1Plan) asks for the names
// between reading and converting.
#pragma once

#include "treatment/TreatmentNodePoses.h"

#include <memory>
#include <string>
#include <vector>

namespace version1plan {

struct OldPlan {
    static constexpr int kEntries = 20;
    std::string caseText;
    int stepCounts[kEntries] = {};
    // Both pose sets of each node: the node itself, and the end poses of the
    // last node as one more.
    std::vector<std::unique_ptr<TreatmentNodePoses>> nodes;
};

// The file of path checked whole and read for the case of caseNumber; false
// with the message to show when it belongs to another case or is damaged.
bool Read(const std::string& bytes, const std::string& caseNumber, const std::string& path, OldPlan* plan,
          std::string* message);
// The upper and lower plan files of the read plan, saved by this program
// version against that step-limit version; false with the message to show
// when either would not read back as a plan.
bool Encode(const OldPlan& plan, const std::string& programVersion, float stepLimitVersion, const std::string& path,
            std::string* upper, std::string* lower, std::string* message);

}  // namespace version1plan
