// The bracket groups of an open case and its per-tooth bracket corrections.
//
// BracketGroup.bgi (text, GBK, CR LF or LF): the lines are joined, a line
// holding ':' after its first character as it is, any other followed by ';';
// the text is cut at '#' into groups, each "name:entry;entry;...", an entry
// "type tooth x y z value" with blanks between its fields.
//
// AdjustBracketPosition.abp (text, CR LF): one line "slot a0 a1 a2 a3" per
// tooth slot 1-32; a later line for a slot wins.
#pragma once

#include "app/IPanelCaseParts.h"

#include <array>
#include <string>
#include <vector>

class BracketGroupInfo : public IBracketGroupInfo {
public:
    static constexpr int kSlots = 40;
    static constexpr const char* kDefaultFile = "res\\BracketGroup.bgi";

    BracketGroupInfo();
    ~BracketGroupInfo() override;

    // The case gives the program folder the default groups come from.
    void SetCase(PlanningCase* openCase) override;
    void SetProgramFolder(const std::string& folder) { ProgramFolder = folder; }
    // The groups of the file, else of the program's default file; none when
    // neither can be read.
    void LoadGroups(const std::string& path);
    void LoadFile(const std::string& path) override { LoadGroups(path); }
    // The groups of a joined text (see above).
    void ReadGroupsText(const std::string& text);
    // A file that cannot be read, or holds a correction no case can have,
    // leaves the corrections as they are.
    void LoadAdjustPositions(const std::string& path) override;
    // Writes slots 1-32 through a temporary file; false with *reason when
    // the file could not be written.
    bool SaveAdjustPositions(const std::string& path, std::string* reason = nullptr) const override;

    const std::vector<std::string>& GetGroups() const override { return Groups; }
    int FindGroupValue(int group, int toothNumber) override;
    float* GetAdjustment(int slot) override;
    void AddAdjustment(int slot, int index, float delta);
    const float* GetGroupValues(int slot) const;
    float GetToothGroupValue4(int slot) const override;

    // Default turns (degrees about X, Y, Z) for teeth 1-32 when no group
    // gives them: the upper teeth stand at 90 degrees about Z, the lower at
    // -90, the upper 12 and 13 tipped 3 degrees, the lower 18-32 (but 17)
    // 5 degrees, the lower 30 -20 degrees.
    static std::array<float, 3> DefaultOrientation(int toothNumber);
    // Gives the case's collection its default turns for teeth 1-32: the
    // brackets above data version 3.0, else the attachments.
    void ApplyDefaultOrientations();
    static void ApplyDefaultOrientations(IToothButtonCollection* collection);

    // The entries of a group string: the text after its first ':' (the whole
    // string when it has none) cut at ';', empty pieces dropped.
    static std::vector<std::string> GroupEntries(const std::string& group);
    // An entry's fields, runs of blanks counting as one separator.
    static std::vector<std::string> EntryFields(const std::string& entry);
    // The text before a group's first ':'.
    static std::string GroupName(const std::string& group);

private:
    std::vector<std::string> Groups;
    std::string ProgramFolder;
    PlanningCase* Case = nullptr;  // not owned
    std::array<std::array<float, 4>, kSlots> Adjustments{};
    std::array<std::array<float, 4>, kSlots> GroupValues{};
};
