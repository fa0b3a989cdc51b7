// The case's gum lines as the working panel uses them. The gum library's
// gum-line set (a VTK-style object) implements it and registers a creator
// with the panel's part factory; the panel keeps it in a GumLineInfoHolder,
// which gives the reference back at case close.
#pragma once

#include <string>

#include "app/GumLineInfoHolder.h"
#include "model/IToothGumLines.h"

class vtkAssembly;
class DentalArchAssembly;
class IGumLineView;

class IGumLineInfo : public IToothGumLines {
public:
    // Reads the case's gum-line file from the case folder; IsLoaded says whether it was read.
    virtual void LoadFile(const std::string& caseFolder) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void SetPointsPerSide(int count) = 0;
    // The assembly of one jaw's gum-line actors (0 upper, 1 lower); null for other values.
    virtual vtkAssembly* GetJawAssembly(int jaw) = 0;
    virtual void SetDentalArch(DentalArchAssembly* arch) = 0;
    // What the single-tooth window uses of the set; null when it offers nothing.
    virtual IGumLineView* GetSingleToothView() { return nullptr; }
    // How many gum-line key points the slot has; a store without key points
    // counts a line it keeps as one.
    virtual int GetKeyPointCount(int slot) { return GetToothGumLine(slot) ? 1 : 0; }
    // The gum-line file into a folder (with its trailing separator); false,
    // with the reason, when it was not written.
    virtual bool SaveFile(const std::string& folder, DentalArchAssembly* arch, std::string* error = nullptr) {
        (void)folder; (void)arch; (void)error;
        return false;
    }
    // Every tooth's gum line built again from its crown, then saved in the case folder.
    virtual bool RebuildAndSave(const std::string& caseFolder, DentalArchAssembly* arch, std::string* error = nullptr) {
        (void)caseFolder; (void)arch; (void)error;
        return false;
    }

protected:
    ~IGumLineInfo() override = default;
    // Gives one reference back; only the holder does.
    virtual void Delete() = 0;
    friend struct GumLineInfoRelease;
};
