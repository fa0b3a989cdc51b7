// The two XML files of a case folder: "Tooth.xml" (collision settings, the
// jaws' frames and every tooth's collision data, frame and rotation centre)
// and "BookMark.xml" (one element per tooth slot for bookmark data). This
// class frames both files (prolog, root element "Month", paths); the content
// inside the root comes from the case's model through ICaseXmlContent.
#pragma once

#include "core/Markup.h"

#include <string>

// What the model writes inside, and reads from inside, the root element.
// A reader returns false, having changed nothing, when the content is damaged.
class ICaseXmlContent {
public:
    virtual ~ICaseXmlContent() = default;
    virtual void SaveToothXml(Markup& xml) = 0;
    virtual bool LoadToothXml(Markup& xml) = 0;
    virtual void SaveBookmarkXml(Markup& xml) = 0;
    virtual bool LoadBookmarkXml(Markup& xml) = 0;
};

class CaseXmlFiles {
public:
    static constexpr const char* kProlog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    static constexpr const char* kRoot = "Month";

    CaseXmlFiles() = default;
    virtual ~CaseXmlFiles() = default;
    CaseXmlFiles(const CaseXmlFiles&) = delete;
    CaseXmlFiles& operator=(const CaseXmlFiles&) = delete;

    // The files are folder + "\Tooth.xml" and folder + "\BookMark.xml".
    void SetCaseFolder(const std::string& folder);
    // The model whose content is written and read (not owned; may be null).
    void SetContent(ICaseXmlContent* model) { content = model; }
    // Forgets the folder and the model (a closed case): saves and loads then
    // fail until the next case sets them.
    void Clear();

    // Each false, with the document's error, when there is no model, the
    // file could not be written or read, or a read file has no "Month" or
    // damaged content (then the model is as it was); a reader's error names
    // the file.
    bool SaveToothXml();
    bool LoadToothXml();
    bool SaveBookmarkXml();
    bool LoadBookmarkXml();

    const std::string& GetError() const { return error; }
    const std::string& GetToothPath() const { return toothPath; }
    const std::string& GetBookmarkPath() const { return bookmarkPath; }

private:
    bool Save(const std::string& path, void (ICaseXmlContent::*write)(Markup&));
    bool Load(const std::string& path, bool (ICaseXmlContent::*read)(Markup&));

    Markup document;
    std::string bookmarkPath;
    std::string toothPath;
    ICaseXmlContent* content = nullptr;  // not owned
    std::string error;
};
