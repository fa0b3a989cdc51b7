// The sample case as the program opens it (arch data, gum lines and gum
// pieces), the parts the program registers, and what a close writes into the
// case folder.
#pragma once

#include "app/PanelPartFactory.h"
#include "app/PlanningCase.h"
#include "core/ToothLocalFrame.h"
#include "core/MotionTransform.h"
#include "gum/GumParts.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "support/TempEnv.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/SampleCase.h"
#include "treatment/TreatmentParts.h"
#include "analysis/AnalysisParts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace casesteps {

// The tooth the steps move, and how far along its X axis.
constexpr int kMovedTooth = 5;
constexpr double kMoveMm = 0.4;

// Every part the program's main registers.
inline void RegisterProgramParts(PanelPartFactory& parts) {
    RegisterTreatmentParts(parts);
    RegisterAnalysisParts(parts);
    RegisterGumParts(parts);
}

// A point-marker file with two points on the moved tooth (in its own
// coordinates), so that what close writes follows the move.
inline std::string MarkerFile() {
    constexpr int kSlots = 40, kPoints = 100, kRecord = 16;
    std::string bytes(kSlots * kPoints * kRecord, '\0');
    for (int r = 0; r < kSlots * kPoints; ++r) {
        const bool marked = r == kMovedTooth * kPoints || r == kMovedTooth * kPoints + 1;
        const float xyz[3] = {marked ? 1.0f + float(r % 2) : TaggedPoint3f::kEmpty, marked ? 0.5f : TaggedPoint3f::kEmpty,
                              marked ? 7.0f : TaggedPoint3f::kEmpty};
        const int tag = marked ? 1 : -1;
        std::memcpy(&bytes[r * kRecord], xyz, 12);
        std::memcpy(&bytes[r * kRecord + 12], &tag, 4);
    }
    return bytes;
}

// The sample case with everything the program's own run gives it, and
// point markers on the moved tooth.
inline void WriteSample(const std::string& folder) {
    std::string error;
    ASSERT_TRUE(casetool::WriteSampleCase(folder, casetool::SampleOptions(), &error)) << error;
    ASSERT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
    ASSERT_TRUE(casetool::GenerateGumLines(folder, &error)) << error;
    ASSERT_TRUE(casetool::GenerateGumPieces(folder, &error)) << error;
    ASSERT_TRUE(files::ReplaceFile(folder + "/Working Folder/DentalArch.dat", MarkerFile()));
}

// Every file under a folder, by its path relative to it, with its bytes.
using Files = std::map<std::string, std::string>;

inline Files ReadAll(const std::string& folder) {
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes;
        files::ReadFile(entry.path().string(), bytes);
        files[std::filesystem::relative(entry.path(), folder).generic_string()] = bytes;
    }
    return files;
}

// The files that are new or changed in after.
inline Files Written(const Files& before, const Files& after) {
    Files written;
    for (const auto& [name, bytes] : after) {
        auto old = before.find(name);
        if (old == before.end() || old->second != bytes) written[name] = bytes;
    }
    return written;
}

// The panel's "translate +X" on the selected tooth, through the case's own move.
inline void MoveToothAlongX(PlanningCase& openCase, int number, double mm) {
    ToothActor* tooth = openCase.Arch() ? openCase.Arch()->GetTooth(number) : nullptr;
    ASSERT_NE(tooth, nullptr);
    openCase.MoveTooth(tooth, PlanningCase::kTranslate, 0, mm);
}

}  // namespace casesteps
