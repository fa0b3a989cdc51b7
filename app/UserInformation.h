// The frame's record of the open case: its case number and program version
// (replaced at every open, kept after a close), for the package code's
// case checks.
#pragma once

#include "core/OpenCaseInfo.h"

#include <string>

class UserInformation : public OpenCaseInfo {
public:
    UserInformation() = default;
    ~UserInformation() override = default;

    void SetCaseName(const std::string& name) { caseName = name; }
    void SetProgramVersion(const std::string& version) { programVersion = version; }
    void SetDataVersion(float version) { dataVersion = version; }
    std::string GetCaseName() const override { return caseName; }
    std::string GetProgramVersion() const override { return programVersion; }
    float GetDataVersion() const override { return dataVersion; }

    // True when the name, trimmed of blanks, is the open case's; otherwise
    // kinds 0-3 show why in a message box and give false, other kinds true.
    bool CheckCase(const std::string& name, int kind) const;
    using OpenCaseInfo::CheckCase;

private:
    std::string caseName;
    std::string programVersion;
    float dataVersion = 0.0f;
};
