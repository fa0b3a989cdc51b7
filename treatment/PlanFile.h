// The plan file of one jaw: a 236-byte header (versions, arch, interval
// settings, node count, record length), then one node record per node. The
// form parses into a value that is applied only when whole.
#pragma once

#include "treatment/TreatmentNodePoses.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TreatmentInteractorIntervalInfo;

struct PlanFileContents {
    static constexpr int kHeaderSize = 236;
    static constexpr int kMaxNodes = 15;
    static constexpr int kIntervalEntries = 20;

    std::string programVersion;    // header text at 34
    std::string stepLimitVersion;  // header text at 39, "%.2f"
    int arch = 0;
    float linearSteps[kIntervalEntries] = {};
    float angularSteps[kIntervalEntries] = {};
    std::uint8_t manualFlags[kIntervalEntries] = {};
    int recordLength = TreatmentNodePoses::kRecordSize;
    std::vector<std::unique_ptr<TreatmentNodePoses>> nodes;
};

// The bytes of a plan: unset header bytes are zero. `intervals` holds at
// least nodes.size() - 1 entries.
std::string EncodePlanFile(const std::string& programVersion, float stepLimitVersion, int arch,
                           const TreatmentInteractorIntervalInfo* intervals,
                           const std::vector<const TreatmentNodePoses*>& nodes);

// Checks the header (arch 0 or 1, 1 to 15 nodes, record length 3760 or 3280),
// that the interval step sizes are finite and 0 to 1000, that the records are
// present and every pose one a tooth can take. What follows the
// records (an attachment block) is left to the caller: *end is its offset.
bool DecodePlanFile(const std::string& bytes, PlanFileContents* out, std::size_t* end, std::string* error);

// The message for a plan file its reader refuses, `why` being the reader's reason.
inline std::string PlanUnreadableText(const std::string& path, const std::string& why) {
    return "The treatment plan " + path + " cannot be read: " + why;
}
// The reason given for a plan whose attachment block is refused.
constexpr const char* kPlanAttachmentsDamagedText = "The attachments of the treatment plan are damaged.";

// Writes the plan to folder + name atomically; the name must be a plain file
// name. False (the old file kept) when it cannot be written.
bool WritePlanBytes(const std::string& folder, const std::string& name, const std::string& bytes,
                    std::string* error);
