/*
 * Writes and reads a case's two XML files around content that the model supplies. The four public
 * calls each choose a path and a model method and hand both to the shared Save or Load. The folder
 * and the model must be set first, and the error text describes the latest call only.
 */
#include "core/CaseXmlFiles.h"

#include "platform/fs.h"

void CaseXmlFiles::SetCaseFolder(const std::string& folder) {
    toothPath = files::FindPath(folder, "\\Tooth.xml");
    bookmarkPath = files::FindPath(folder, "\\BookMark.xml");
}

void CaseXmlFiles::Clear() {
    toothPath.clear();
    bookmarkPath.clear();
    content = nullptr;
    error.clear();
}

bool CaseXmlFiles::SaveToothXml() { return Save(toothPath, &ICaseXmlContent::SaveToothXml); }
bool CaseXmlFiles::LoadToothXml() { return Load(toothPath, &ICaseXmlContent::LoadToothXml); }
bool CaseXmlFiles::SaveBookmarkXml() { return Save(bookmarkPath, &ICaseXmlContent::SaveBookmarkXml); }
bool CaseXmlFiles::LoadBookmarkXml() { return Load(bookmarkPath, &ICaseXmlContent::LoadBookmarkXml); }

bool CaseXmlFiles::Save(const std::string& path, void (ICaseXmlContent::*write)(Markup&)) {
    error.clear();
    if (!content || path.empty()) {
        error = "No case model or folder to write.";
        return false;
    }
    // One document object serves both files and both directions, so each save starts it again from
    // the prolog.
    document.SetDocument(kProlog);
    document.AddElement(kRoot);
    document.EnterElement();
    (content->*write)(document);
    document.LeaveElement();
    if (document.SaveFile(path)) return true;
    error = document.GetError();
    return false;
}

bool CaseXmlFiles::Load(const std::string& path, bool (ICaseXmlContent::*read)(Markup&)) {
    error.clear();
    if (!content || path.empty()) {
        error = "No case model or folder to read.";
        return false;
    }
    // A document cut short or otherwise not well formed is refused whole.
    if (!document.LoadFile(path)) {
        error = "The file is damaged: " + path + (document.GetError().empty() ? "" : " (" + document.GetError() + ")");
        return false;
    }
    document.ResetPosition();
    // Without the root the model would read the top level instead.
    if (!document.FindElement(kRoot) || !document.EnterElement()) {
        error = "The file has no \"Month\" element: " + path;
        return false;
    }
    // The result is kept until the root has been left, so the document steps out of it whether or
    // not the model accepted the content.
    const bool taken = (content->*read)(document);
    document.LeaveElement();
    if (!taken) error = "The file is damaged: " + path;
    return taken;
}
