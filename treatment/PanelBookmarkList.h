// The case's bookmark list as the working panel drives it: it keeps the arch
// model it was loaded for and takes the case number for the files' headers
// from the model's panel.
#pragma once

#include "app/IPanelCaseParts.h"
#include "treatment/BookmarkList.h"

#include <string>

class PanelBookmarkList : public IBookmarkList {
public:
    void LoadAll(const std::string& folder, DentalArchAssembly* arch, IBookmarkBarTool* bar) override;
    void CreateOriginalStates() override { list.CreateOriginalStates(dentalArch); }
    void SetCaseFolder(const std::string& folder) override { list.SetCaseFolder(folder); }
    int AddBookmark(int jaw, const std::string& folder, const std::string& note) override;
    void ApplyBookmark(int jaw, int place, PlanningCase* openCase) override;
    bool DeleteBookmark(int jaw, int place, std::string& file) override;
    bool RenameBookmark(int buttonId, const std::string& folder, Window* parent, std::string& file) override;
    bool ApplyMoveFile(const std::string& path, DentalArchAssembly* arch) override {
        return list.ApplyMoveFile(path, arch);
    }

    DentalArchAssembly* GetDentalArch() const override { return dentalArch; }

private:
    BookmarkList list;
    DentalArchAssembly* dentalArch = nullptr;  // the case's, not owned
};
