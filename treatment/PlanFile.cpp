/*
 * Turns a treatment plan into one byte string and back, and writes such bytes to a named file in a
 * folder. The bytes are a header of fixed size followed by the node records. EncodePlanFile and
 * DecodePlanFile hold the same header offsets as literals, so a change in one must be made in the
 * other. Numbers are copied in the machine's own byte order.
 */
#include "treatment/PlanFile.h"

#include "core/CheckedValue.h"
#include "platform/fs.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Copies at most field - 1 bytes, so the zero-filled header keeps a terminator after the text: in
// a field of 5, "10.25" is stored as "10.2".
void PutText(std::string& header, int offset, const std::string& text, int field) {
    std::memcpy(&header[offset], text.data(), std::min<std::size_t>(text.size(), field - 1));
}

// Stops at the first zero byte or at the field's end, so a text that fills its field without a
// terminator does not run into the next one.
std::string TextAt(const std::string& bytes, int offset, int field) {
    const char* p = bytes.data() + offset;
    return std::string(p, strnlen(p, field));
}

}  // namespace

std::string EncodePlanFile(const std::string& programVersion, float stepLimitVersion, int arch,
                           const TreatmentInteractorIntervalInfo* intervals,
                           const std::vector<const TreatmentNodePoses*>& nodes) {
    std::string out(PlanFileContents::kHeaderSize, '\0');
    PutText(out, 34, programVersion, 5);
    char version[16];
    std::snprintf(version, sizeof version, "%.2f", stepLimitVersion);
    PutText(out, 39, version, 5);
    out[44] = static_cast<char>(arch);
    const std::int32_t count = static_cast<std::int32_t>(nodes.size());
    const std::int32_t length = TreatmentNodePoses::kRecordSize;
    std::memcpy(&out[228], &count, 4);
    std::memcpy(&out[232], &length, 4);
    // n nodes have n - 1 intervals between them, and intervals must hold that many, up to
    // kIntervalEntries; a single node reads none. With 4 nodes entries 0 to 2 are written, and the
    // linear step at byte 60 stays 0.
    for (int i = 0; i + 1 < count && i < PlanFileContents::kIntervalEntries; ++i) {
        const float lin = intervals[i].GetLinearStep();
        const float ang = intervals[i].GetAngularStep();
        std::memcpy(&out[48 + 4 * i], &lin, 4);
        std::memcpy(&out[128 + 4 * i], &ang, 4);
        out[208 + i] = intervals[i].IsManualSteps() ? 1 : 0;
    }
    for (const TreatmentNodePoses* node : nodes) {
        const std::vector<char> record = node->Serialize();
        out.append(record.data(), record.size());
    }
    return out;
}

// The plan is built in a local object and moved to out only after the last check, so a failure
// leaves out and end as they were and sets only the error text, if one is asked for.
bool DecodePlanFile(const std::string& bytes, PlanFileContents* out, std::size_t* end, std::string* error) {
    auto fail = [&](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    if (bytes.size() < std::size_t(PlanFileContents::kHeaderSize)) return fail("The plan file is too short.");
    PlanFileContents plan;
    plan.programVersion = TextAt(bytes, 34, 5);
    plan.stepLimitVersion = TextAt(bytes, 39, 5);
    plan.arch = static_cast<signed char>(bytes[44]);
    if (plan.arch != 0 && plan.arch != 1) return fail("The plan file names no arch.");
    std::int32_t count, length;
    std::memcpy(&count, bytes.data() + 228, 4);
    std::memcpy(&length, bytes.data() + 232, 4);
    if (count < 1 || count > PlanFileContents::kMaxNodes) return fail("The plan file holds a wrong node count.");
    // Both the current and the legacy record length are accepted; Deserialize is told below which
    // of them the file uses.
    if (length != TreatmentNodePoses::kRecordSize && length != MotionTransform::kLegacyRecordLength)
        return fail("The plan file holds a wrong node record length.");
    // The count is known to be positive here, so the conversion to an unsigned size cannot wrap.
    const std::size_t need = PlanFileContents::kHeaderSize + std::size_t(count) * std::size_t(length);
    if (bytes.size() < need) return fail("The plan file ends inside its nodes.");
    for (int i = 0; i < PlanFileContents::kIntervalEntries; ++i) {
        std::memcpy(&plan.linearSteps[i], bytes.data() + 48 + 4 * i, 4);
        std::memcpy(&plan.angularSteps[i], bytes.data() + 128 + 4 * i, 4);
        plan.manualFlags[i] = static_cast<std::uint8_t>(bytes[208 + i]);
        // 0 is an interval without steps of its own (the table's are used).
        if (!checked::InRange(plan.linearSteps[i], 0.0, checked::kCoordinateLimit) ||
            !checked::InRange(plan.angularSteps[i], 0.0, checked::kCoordinateLimit))
            return fail("The plan file holds an interval step size that is not usable.");
    }
    plan.recordLength = length;
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<TreatmentNodePoses>();
        const std::size_t offset = PlanFileContents::kHeaderSize + std::size_t(i) * std::size_t(length);
        if (!node->Deserialize(bytes.data() + offset, bytes.size() - offset, length))
            return fail("The plan file holds a pose no tooth can take.");
        plan.nodes.push_back(std::move(node));
    }
    // The offset just past the last node record. Bytes may go on from there, since a longer input
    // is accepted.
    if (end != nullptr) *end = need;
    *out = std::move(plan);
    return true;
}

bool WritePlanBytes(const std::string& folder, const std::string& name, const std::string& bytes,
                    std::string* error) {
    // A separator, a colon or a dot entry could lead out of folder, so such names are refused
    // before the disk is touched. For other names the result and the error text come from
    // ReplaceFile.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) {
        if (error != nullptr) *error = "The plan name must be a plain file name.";
        return false;
    }
    return files::ReplaceFile(files::JoinPath(folder, name), bytes, error);
}
