// The case's bookmark list as the working panel drives it: it keeps the arch
// model it was loaded for and takes the case number for the files' headers
// from the model's panel. A list made for a window holds that window's
// bookmark bar, which shows what the list loads.
#pragma once

#include "app/IPanelCaseParts.h"
#include "treatment/BookmarkList.h"

#include <string>

class BookmarkDataManagerActors;

class PanelBookmarkList : public IBookmarkList {
public:
    // Without a bar (a case with no window) the list loads unseen.
    explicit PanelBookmarkList(BookmarkDataManagerActors* bar = nullptr) : bar(bar) {}

    void LoadAll(const std::string& folder, DentalArchAssembly* arch) override;
    void CreateOriginalStates() override { list.CreateOriginalStates(dentalArch); }
    void SetCaseFolder(const std::string& folder) override { list.SetCaseFolder(folder); }
    int AddBookmark(int jaw, const std::string& folder, const std::string& note) override;
    std::string GetWriteError() const override { return list.GetWriteError(); }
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
    BookmarkDataManagerActors* bar;            // the window's overlay owns it
};
