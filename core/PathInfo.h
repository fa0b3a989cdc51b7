// The folders and files of a case named by a bar code. Case folders lie
// directly in one base folder: <base><case id>/toothdata(<case id>).qzd and
// <base><case id>/Working Folder/Treatment/UpArch|DownArch/ for the plans.
#pragma once

#include "core/BarCodeInfo.h"

#include <string>

class PathInfo {
public:
    PathInfo() = default;
    virtual ~PathInfo() = default;

    // The folder holding the case folders; a missing trailing separator is
    // added. A drive path such as "D:\toothdata\" stands for the local folder
    // it is mapped to (files::MappedDrivePath).
    void SetBaseFolder(const std::string& folder);
    const std::string& GetBaseFolder() const { return baseFolder_; }

    // Keeps and parses the code; false when the code is refused, and then
    // every path below is empty.
    bool SetBarCode(const std::string& code);
    const std::string& GetBarCode() const { return barCode_; }

    std::string GetCaseFolder() const;
    std::string GetDataFileName();
    std::string GetPlanFolder();
    // The first plain file of the plan folder by name, ignoring case; empty
    // when the folder is missing or holds no file.
    std::string GetFirstPlanFile();

    BarCodeInfo& GetBarCodeInfo() { return info_; }
    const BarCodeInfo& GetBarCodeInfo() const { return info_; }

    // The local folder that stands for "D:\toothdata\": a "toothdata" folder
    // below the user's data folder unless the drive mapping is set elsewhere.
    static std::string DefaultBaseFolder();

private:
    bool Usable() const { return info_.IsValid() && !baseFolder_.empty(); }

    BarCodeInfo info_;
    std::string baseFolder_;
    std::string barCode_;
    std::string dataFileName_;
    std::string firstPlanFile_;
    std::string planFolder_;
};
