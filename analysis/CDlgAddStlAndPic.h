// The attachment-library builder: the pictures of one folder that have a
// shape file of the same name are listed, put in an order (saved to and
// read from a text file) and written as a tagged attachment library.
#pragma once

#include "platform/ui.h"

#include <string>
#include <vector>

class QListWidget;

class CDlgAddStlAndPic : public Dialog {
public:
    enum { IDD = 260 };
    enum ControlId { kAdd = 1001, kReadOrder = 1002, kOrderList = 1136, kLibraryList = 1137, kWriteOrder = 1240 };

    explicit CDlgAddStlAndPic(Window* parent = nullptr);
    ~CDlgAddStlAndPic() override = default;

    // The base names of the folder's ".bmp" files (any letter case) that have
    // a ".stl" of the same name (letter case aside), in name order ignoring case.
    static std::vector<std::string> ListTypes(const std::string& folder);
    // The names in the order of the words (each moved once, unknown words
    // skipped), then the rest in their order.
    static std::vector<std::string> Ordered(std::vector<std::string> names, const std::vector<std::string>& words);

    // The buttons' operations.
    void AddFolder(const std::string& folder);
    bool WriteOrderFile(const std::string& path) const;
    bool ReadOrderFile(const std::string& path);
    bool WriteLibrary(const std::string& path, std::string* reason = nullptr) const;

    std::vector<std::string> GetLibraryNames() const;
    std::vector<std::string> GetOrderNames() const;
    const std::string& GetSourceFolder() const { return sourceFolder; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    static void Fill(QListWidget* list, const std::vector<std::string>& names);
    std::string sourceFolder;
    QListWidget* orderList = nullptr;
    QListWidget* libraryList = nullptr;
};
