#include "core/CaseXmlFiles.h"

#include "platform/fs.h"

void CaseXmlFiles::SetCaseFolder(const std::string& folder) {
    toothPath = files::FindPath(folder, "\\Tooth.xml");
    bookmarkPath = files::FindPath(folder, "\\BookMark.xml");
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
    document.SetDocument(kProlog);
    document.AddElement(kRoot);
    document.EnterElement();
    (content->*write)(document);
    document.LeaveElement();
    if (document.SaveFile(path)) return true;
    error = document.GetError();
    return false;
}

bool CaseXmlFiles::Load(const std::string& path, void (ICaseXmlContent::*read)(Markup&)) {
    error.clear();
    if (!content || path.empty()) {
        error = "No case model or folder to read.";
        return false;
    }
    if (!document.LoadFile(path)) {
        error = document.GetError();
        return false;
    }
    document.ResetPosition();
    // Without the root the model would read the top level instead.
    if (!document.FindElement(kRoot) || !document.EnterElement()) {
        error = "The file has no \"Month\" element: " + path;
        return false;
    }
    (content->*read)(document);
    document.LeaveElement();
    return true;
}
