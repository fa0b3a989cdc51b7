/*
 * Tells from file names which jaw a plan belongs to, lists the plain files of a folder by jaw or
 * by pattern, and tests names before they are used. Both listings skip subfolders and give an
 * empty list, not an error, when the folder cannot be listed. ConfirmReplace works on the pattern
 * listing, and a name read from a package header is passed on only after IsPlainName accepts it.
 */
#include "treatment/PlanFileNames.h"

#include "core/ByteIO.h"
#include "core/FixedField.h"
#include "core/TreatmentPlanPackage.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <QString>

#include <fnmatch.h>

#include <fstream>

namespace planfiles {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Only the first "_" counts, so the user's part may hold more of them: "1024UJ_a_b" has the head
// "1024UJ" and gives 0, while "1024_UJ" has the head "1024" and gives -1.
int JawOfName(const std::string& name, bool olderSigns) {
    const std::size_t k = name.find('_');
    if (k == std::string::npos) return -1;
    const std::string head = name.substr(0, k);
    // The older signs were one double-byte character in the old code page:
    // the same two bytes the codes take, one character in UTF-8.
    if (EndsWith(head, "UJ") || (olderSigns && EndsWith(head, "上"))) return 0;
    if (EndsWith(head, "LJ") || (olderSigns && EndsWith(head, "下"))) return 1;
    return -1;
}

std::vector<std::string> ListJawPlans(const std::string& folder, int jaw, bool olderSigns) {
    std::vector<std::string> names;
    std::vector<files::FolderEntry> entries;
    if (!files::ListFolder(folder, entries)) return names;
    for (const files::FolderEntry& e : entries)
        if (!e.isFolder && JawOfName(e.name, olderSigns) == jaw) names.push_back(e.name);
    return names;
}

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Bytes are taken as unsigned: as signed chars, the UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    return true;
}

std::string JawFolder(const std::string& caseFolder, int jaw) {
    return files::FindPath(caseFolder, jaw == 0 ? "Working Folder\\Treatment\\UpArch" : "Working Folder\\Treatment\\DownArch");
}

std::vector<std::string> FilesOf(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::vector<files::FolderEntry> entries;
    if (!files::ListFolder(folder, entries)) return names;
    const bool all = pattern == "*" || pattern == "*.*";
    for (const files::FolderEntry& e : entries)
        if (!e.isFolder && (all || fnmatch(pattern.c_str(), e.name.c_str(), 0) == 0)) names.push_back(e.name);
    return names;
}

bool HasBadCharacter(const std::string& name) {
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || std::string("/\\*?:<>|").find(static_cast<char>(c)) != std::string::npos)
            return true;
    return false;
}

bool IsBlankName(const std::string& typed) { return QString::fromStdString(typed).trimmed().isEmpty(); }

// Asks only about files the pattern matches; a file of the same name outside the pattern raises no
// question.
bool ConfirmReplace(const std::string& folder, const std::string& pattern, const std::string& name) {
    for (const std::string& n : FilesOf(folder, pattern)) {
        if (n != name) continue;
        if (AppMessageBox("There Is a File With The Same Name, Replease It?", MB_OKCANCEL | MB_ICONQUESTION) ==
            IDCANCEL)
            return false;
    }
    return true;
}

// On false *names is left untouched. On true each jaw's entry is set or empty, and a name turned
// down here does not fail the call.
bool ReadPackagePlanNames(const std::string& packagePath, std::array<std::optional<std::string>, 2>* names) {
    std::array<char, TreatmentPlanPackage::kHeaderSize> header{};
    std::ifstream in(packagePath, std::ios::binary);
    if (!in.read(header.data(), static_cast<std::streamsize>(header.size()))) return false;
    constexpr int kNameOffsets[2] = {20, 76};
    for (int jaw = 0; jaw < 2; ++jaw) {
        (*names)[jaw].reset();
        // The size stands directly after the jaw's name field; when it is zero the name is not
        // read at all.
        int offset = kNameOffsets[jaw] + TreatmentPlanPackage::kNameWidth;
        if (byteio::GetInt(header.data(), offset) == 0) continue;
        const std::optional<std::string> name =
            fixedfield::Get(header.data() + kNameOffsets[jaw], TreatmentPlanPackage::kNameWidth);
        // The name is opened in the jaw's plan folder: only a plain file name.
        if (name && IsPlainName(*name)) (*names)[jaw] = *name;
    }
    return true;
}

}  // namespace planfiles
