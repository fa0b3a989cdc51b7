// A case as the height check finds it: the sample written as case 12345
// (with its arch data) in the mapped toothdata folder, its tooth data named
// after the case, with an optional plan of two nodes for one jaw.
#pragma once

#include "core/MotionTransform.h"
#include "core/PathInfo.h"
#include "treatment/PlanFile.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"
#include "treatment/TreatmentNodePoses.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace barcodecase {

inline std::string PlanFolder(const std::string& caseFolder, int jaw) {
    return caseFolder + (jaw == 0 ? "/Working Folder/Treatment/UpArch/" : "/Working Folder/Treatment/DownArch/");
}

inline std::string PlanName(int jaw) { return jaw == 0 ? "12345UJ_Tp1" : "12345LJ_Tp1"; }

// The teeth as they are, then each tooth of the jaw 1.5 mm along x and
// turned 3 degrees: several steps apart.
inline void WritePlan(const std::string& caseFolder, int jaw) {
    TreatmentNodePoses start, end;
    for (int slot = jaw == 0 ? 0 : 17; slot <= (jaw == 0 ? 16 : 39); ++slot) {
        MotionTransform* pose = end.GetTransform(slot);
        pose->RotateWXYZ(3.0, 0, 0, 1);
        pose->vtkTransform::Translate(1.5, 0, 0);
        pose->Update();
    }
    TreatmentInteractorIntervalInfo intervals[1];
    const std::string bytes = EncodePlanFile("3", 3.0f, jaw, intervals, {&start, &end});
    std::string error;
    ASSERT_TRUE(WritePlanBytes(PlanFolder(caseFolder, jaw), PlanName(jaw), bytes, &error)) << error;
}

// The case folder; planJaw -1: no plan. The open refuses tooth data whose
// path does not hold its case number, so the sample carries the code's.
inline std::string WriteCase(int planJaw) {
    const std::string base = PathInfo::DefaultBaseFolder();
    const std::string folder = base + "12345";
    std::filesystem::create_directories(base);
    std::filesystem::remove_all(folder);
    casetool::SampleOptions options;
    options.caseNumber = "12345";
    std::string error;
    EXPECT_TRUE(casetool::WriteSampleCase(folder, options, &error)) << error;
    EXPECT_TRUE(casetool::RebuildArchData(folder, &error)) << error;
    std::filesystem::rename(folder + "/toothdata.dat", folder + "/toothdata(12345).qzd");
    for (int jaw : {0, 1}) std::filesystem::create_directories(PlanFolder(folder, jaw));
    if (planJaw >= 0) WritePlan(folder, planJaw);
    return folder;
}

}  // namespace barcodecase
