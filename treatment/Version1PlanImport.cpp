// The import of a first-version plan: the file read and converted, the
// names asked for between the two, both plan files written or neither.
#include "treatment/TreatmentDataManagerActors.h"

#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "core/ByteIO.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "treatment/CDlgSaveFile.h"
#include "treatment/PlanFile.h"
#include "treatment/PlanFileNames.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"
#include "treatment/Version1Plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using version1plan::OldPlan;

constexpr std::size_t kHeaderSize = 224;
constexpr int kCaseTextOffset = 4, kCaseTextSize = 40;
constexpr int kStepCountOffset = 44, kMarkOffset = 124, kBlobLengthOffset = 144;
constexpr int kEntries = OldPlan::kEntries;
// A plan holds at most 15 nodes: the old nodes and the end poses of the last.
constexpr int kMostOldNodes = PlanFileContents::kMaxNodes - 1;
// The case text goes before the version texts of the new header (at 34).
constexpr int kNewCaseTextSize = 30;

constexpr const char* kOtherCaseText = "The Data Doesn't Match The Current Case!";
constexpr const char* kDamagedText = "The version 1.0 treatment plan is damaged and cannot be imported: ";
constexpr const char* kNotWrittenText = "The treatment plans could not be written: ";
constexpr const char* kUnreadableText =
    "The version 1.0 treatment plan cannot be imported: its plans would not read back: ";

// The whole file checked and read; false with the reason when damaged.
bool ParseOldPlan(const std::string& bytes, OldPlan* plan, std::string* why) {
    const char* p = bytes.data();
    plan->caseText.assign(p + kCaseTextOffset, strnlen(p + kCaseTextOffset, kCaseTextSize));
    int offset = kStepCountOffset;
    for (int& count : plan->stepCounts) count = byteio::GetInt(p, offset);
    int n = 0;
    while (n < kEntries && static_cast<unsigned char>(p[kMarkOffset + n]) == 1) ++n;
    if (n < 1 || n > kMostOldNodes) {
        *why = "it holds " + std::to_string(n) + " nodes, a plan takes 1 to " + std::to_string(kMostOldNodes) + ".";
        return false;
    }
    // Each node leads to the next (the last to its end poses) in its count of steps.
    for (int i = 0; i < n; ++i)
        if (plan->stepCounts[i] < 0) {
            *why = "node " + std::to_string(i + 1) + " counts " + std::to_string(plan->stepCounts[i]) + " steps.";
            return false;
        }
    std::size_t start = kHeaderSize;
    const std::size_t blobSize = std::size_t(TreatmentNodePoses::kVersion1Slots) * TreatmentNodePoses::kVersion1SlotSize;
    for (int i = 0; i < n; ++i) {
        int at = kBlobLengthOffset + 4 * i;
        const std::int32_t length = byteio::GetInt(p, at);
        if (length < 0 || std::size_t(length) < blobSize || std::size_t(length) > bytes.size() - start) {
            *why = "node " + std::to_string(i + 1) + " is incomplete.";
            return false;
        }
        auto node = std::make_unique<TreatmentNodePoses>();
        if (!node->ReadVersion1Record(p + start, std::size_t(length), true)) {
            *why = "node " + std::to_string(i + 1) + " holds a pose no tooth can take.";
            return false;
        }
        plan->nodes.push_back(std::move(node));
        // The last counted node always brings its end poses, whatever mark follows.
        if (i == n - 1) {
            auto end = std::make_unique<TreatmentNodePoses>();
            end->ReadVersion1Record(p + start, std::size_t(length), false);
            plan->nodes.push_back(std::move(end));
        }
        start += std::size_t(length);
    }
    return true;
}

// The new plan of one jaw: the header as a saved plan writes it, the old
// case text in front of the version texts.
std::string EncodeJaw(const OldPlan& plan, const std::vector<TreatmentInteractorIntervalInfo>& intervals, int jaw,
                      const std::string& programVersion, float stepLimitVersion) {
    std::vector<const TreatmentNodePoses*> nodes;
    for (const auto& node : plan.nodes) nodes.push_back(node.get());
    std::string bytes = EncodePlanFile(programVersion, stepLimitVersion, jaw, intervals.data(), nodes);
    std::memcpy(&bytes[kCaseTextOffset], plan.caseText.data(),
                std::min<std::size_t>(plan.caseText.size(), kNewCaseTextSize - 1));
    return bytes;
}

// Both files or neither: each is written whole beside its target first.
bool WriteBoth(const std::string& upperPath, const std::string& upperBytes, const std::string& lowerPath,
               const std::string& lowerBytes, std::string* error) {
    const std::string upperTemp = upperPath + ".importing", lowerTemp = lowerPath + ".importing";
    if (files::ReplaceFile(upperTemp, upperBytes, error) && files::ReplaceFile(lowerTemp, lowerBytes, error)) {
        if (std::rename(upperTemp.c_str(), upperPath.c_str()) == 0) {
            if (std::rename(lowerTemp.c_str(), lowerPath.c_str()) == 0) return true;
            std::remove(upperPath.c_str());
        }
        *error = std::string("a plan file could not be renamed: ") + std::strerror(errno);
    }
    std::remove(upperTemp.c_str());
    std::remove(lowerTemp.c_str());
    return false;
}

}  // namespace

bool version1plan::Read(const std::string& bytes, const std::string& caseNumber, const std::string& path, OldPlan* plan,
                        std::string* message) {
    // The message names the file after the reason.
    const std::string named = " (" + path + ")";
    if (bytes.size() < kHeaderSize) {
        *message = std::string(kDamagedText) + "its header is incomplete." + named;
        return false;
    }
    const std::string caseText(bytes.data() + kCaseTextOffset, strnlen(bytes.data() + kCaseTextOffset, kCaseTextSize));
    if (caseNumber.find(caseText) == std::string::npos) {
        *message = kOtherCaseText;
        return false;
    }
    std::string why;
    if (!ParseOldPlan(bytes, plan, &why)) {
        *message = kDamagedText + why + named;
        return false;
    }
    return true;
}

bool version1plan::Encode(const OldPlan& plan, const std::string& programVersion, float stepLimitVersion,
                          const std::string& path, std::string* upper, std::string* lower, std::string* message) {
    const int intervalCount = static_cast<int>(plan.nodes.size()) - 1;
    std::vector<TreatmentInteractorIntervalInfo> intervals(static_cast<std::size_t>(intervalCount));
    for (int i = 0; i < intervalCount; ++i) {
        float linear = 0, angular = 0;
        TreatmentDataManagerActors::ComputeVersion1StepSizes(*plan.nodes[i], *plan.nodes[i + 1], plan.stepCounts[i],
                                                             &linear, &angular);
        intervals[i].SetLinearStep(linear);
        intervals[i].SetAngularStep(angular);
        intervals[i].SetManualSteps(true);
    }
    std::string upperBytes = EncodeJaw(plan, intervals, 0, programVersion, stepLimitVersion);
    std::string lowerBytes = EncodeJaw(plan, intervals, 1, programVersion, stepLimitVersion);
    std::string error;
    // Both plans must read back as the plan reader reads them before they
    // replace anything: an import never leaves plans that cannot be opened.
    for (const std::string* jaw : {&upperBytes, &lowerBytes}) {
        PlanFileContents check;
        if (!DecodePlanFile(*jaw, &check, nullptr, &error)) {
            *message = kUnreadableText + error + " (" + path + ")";
            return false;
        }
    }
    *upper = std::move(upperBytes);
    *lower = std::move(lowerBytes);
    return true;
}

void TreatmentDataManagerActors::ComputeVersion1StepSizes(const TreatmentNodePoses& a, const TreatmentNodePoses& b,
                                                         int steps, float* linear, float* angular) {
    float lin = 0, ang = 0;
    // A count of no steps spreads nothing.
    if (steps > 0) {
        for (int slot = 1; slot <= 32; ++slot) {
            double pa[3], pb[3], oa[3], ob[3];
            a.GetTransform(slot)->GetPosition(pa);
            b.GetTransform(slot)->GetPosition(pb);
            a.GetTransform(slot)->GetOrientation(oa);
            b.GetTransform(slot)->GetOrientation(ob);
            for (int k = 0; k < 3; ++k) {
                lin = std::max(lin, static_cast<float>(pb[k] - pa[k]) / static_cast<float>(steps));
                ang = std::max(ang, static_cast<float>(ob[k] - oa[k]) / static_cast<float>(steps));
            }
        }
    }
    // Checked poses keep both far inside an int; the bound keeps the
    // conversion defined whatever the caller gives.
    auto whole = [](float v) { return static_cast<int>(v * 10000.0f < 2e9f ? v * 10000.0f : 2e9f); };
    const int degrees = whole(ang);
    *angular = static_cast<float>(degrees / 10000 + (degrees % 10000 != 0 ? 1 : 0));
    const int tenths = whole(lin);
    *linear = 0.5f * static_cast<float>(tenths / 5000 + (tenths % 5000 != 0 ? 1 : 0));
}

bool TreatmentDataManagerActors::ImportVersion1Plan(const std::string& path, ICaseWindow* panel) {
    std::string bytes;
    if (panel == nullptr || !files::ReadFile(path, bytes)) return false;
    const std::string caseNumber = panel->GetCase().GetCaseNumber();
    OldPlan plan;
    std::string message;
    if (!version1plan::Read(bytes, caseNumber, path, &plan, &message)) {
        AppMessageBox(message, MB_OK);
        return false;
    }

    const std::string caseFolder = panel->GetCase().GetCaseFolder();
    CDlgSaveFile names(panel->DialogParent());
    names.SetJaw(0);
    names.SetCaseNumber(caseNumber);
    names.SetFolder(planfiles::JawFolder(caseFolder, 0));
    if (names.DoModal() != IDOK) return false;
    const std::string upperName = names.GetFullName();
    // The user's part of the name follows the prefix the dialog shows.
    const std::string lowerName = caseNumber + "下_" + upperName.substr(std::min(upperName.size(), caseNumber.size() + 3));

    // The versions of a plan saved now, so that loading it finds them current.
    std::string upper, lower, error;
    if (!version1plan::Encode(plan, panel->GetProgramVersion(), stepArrInfos->GetStepLimitVersion(), path, &upper,
                              &lower, &message)) {
        AppMessageBox(message, MB_OK);
        return false;
    }
    if (!WriteBoth(files::JoinPath(names.GetFolder(), upperName), upper,
                   files::JoinPath(planfiles::JawFolder(caseFolder, 1), lowerName), lower, &error)) {
        AppMessageBox(kNotWrittenText + error, MB_OK);
        return false;
    }
    return true;
}
