// Folder dialog: lets the user pick a folder and returns its file-system path.
// Created on the stack, given its texts, run once with DoBrowse and read.
#pragma once

#include <string>

class Window;

class DirDialog {
public:
    DirDialog() = default;
    virtual ~DirDialog() = default;

    // Runs the folder browser modally; true when a folder with a file-system
    // path was chosen, which is then in m_strPath.
    bool DoBrowse(Window* owner = nullptr);

    // Called on every selection change with the selected folder's path (""
    // when it has none); false disables OK. statusText is shown when
    // m_bStatus is on.
    virtual bool SelChanged(const std::string& path, std::string& statusText);

    std::string m_strWindowTitle;  // caption of the browser window when not empty
    std::string m_strPath;         // the chosen folder
    std::string m_strInitRoot;     // when not empty, only this folder and below
    std::string m_strSelDir;       // when not empty, preselected
    std::string m_strTitle;        // instruction above the tree; empty means "Open"
    int m_iImageIndex = 0;         // kept for callers; no system image list here
    bool m_bStatus = false;        // a status line showing the selected path
};
