/*
 * Fills a request from the dialog's fields, runs the platform's folder browser and stores the
 * choice; selection changes come back through the virtual SelChanged.
 */
#include "controls/DirDialog.h"

#include "platform/ui.h"

#include <cctype>

bool DirDialog::SelChanged(const std::string&, std::string&) { return true; }

bool DirDialog::DoBrowse(Window* owner) {
    // The start folder loses trailing white space and one trailing separator.
    std::string start = m_strSelDir;
    while (!start.empty() && std::isspace(static_cast<unsigned char>(start.back()))) start.pop_back();
    // The length test keeps a lone "/" intact, while "/home/x/" becomes "/home/x".
    if (start.size() > 1 && (start.back() == '\\' || start.back() == '/')) start.pop_back();
    m_strSelDir = start;

    platform::FolderRequest request;
    request.owner = owner ? owner->GetSafeHwnd() : nullptr;
    request.caption = m_strWindowTitle;
    request.instruction = m_strTitle.empty() ? "Open" : m_strTitle;
    request.root = m_strInitRoot;
    request.start = start;
    request.statusText = m_bStatus;
    // Captures this, so the dialog must outlive the browser call. The caller may pass no status
    // text.
    request.selectionChanged = [this](const std::string& path, std::string* status) {
        std::string text;
        const bool ok = SelChanged(path, text);
        if (status) *status = text;
        return ok;
    };
    std::string chosen;
    // Without a choice m_strPath keeps its old value, though m_strSelDir has already been trimmed.
    if (!platform::BrowseForFolder(request, &chosen)) return false;
    m_strPath = chosen;
    return true;
}
