// What the package code needs to know of the case open in the program: the
// program version text the case carries, its name and its tooth data
// version. The application shell fills it in (or derives from it) when a
// case is opened.
#pragma once

#include <string>

class OpenCaseInfo {
public:
    // Kinds of data whose case is checked; they select the refusal text.
    enum CheckKind { kInitialData = 0, kBookmark = 1, kData = 2, kTreatmentPlan = 3 };

    OpenCaseInfo() = default;
    OpenCaseInfo(std::string programVersion, std::string caseName, float dataVersion)
        : programVersion_(std::move(programVersion)), caseName_(std::move(caseName)),
          dataVersion_(dataVersion) {}
    virtual ~OpenCaseInfo() = default;

    virtual std::string GetProgramVersion() const { return programVersion_; }
    virtual std::string GetCaseName() const { return caseName_; }
    virtual float GetDataVersion() const { return dataVersion_; }

    // True when the name, trimmed of blanks on both sides, is exactly the open
    // case's name; otherwise false with the refusal text for the kind.
    virtual bool CheckCase(const std::string& name, int kind, std::string* message) const;

private:
    std::string programVersion_;
    std::string caseName_;
    float dataVersion_ = 0.0f;
};
