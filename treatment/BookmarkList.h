// The bookmarks of an open case: 15 places per jaw. Place 0 holds the jaw as
// the case was opened (never written); places 1-14 hold the user's
// bookmarks, one file each ("bookmark_U_<n>.bk" or "bookmark_L_<n>.bk") in
// the case's bookmark folder. Every change of places 1-14 is written at once.
// Jaw 0 is upper, 1 lower.
#pragma once

#include "treatment/BookmarkRecord.h"

#include <memory>
#include <string>

class BookmarkDataManagerActors;
class PlanningCase;
class DentalArchAssembly;

class BookmarkList {
public:
    static constexpr int kPlaces = 15;
    static constexpr int kHeaderSize = 16;
    // What adding answers besides the new place.
    static constexpr int kNoTeeth = -1;
    static constexpr int kAlreadySaved = 16;
    static constexpr int kAllTaken = 17;
    // The place's file could not be written: the place stays empty.
    static constexpr int kNotWritten = 18;
    static constexpr const char* kOpeningStateName = "原始状态";

    BookmarkList() = default;
    virtual ~BookmarkList() = default;
    BookmarkList(const BookmarkList&) = delete;
    BookmarkList& operator=(const BookmarkList&) = delete;

    // Reads every bookmark file of the folder and shows the bar's buttons of
    // the places it fills; the bar (may be null) shows this list from then on.
    void LoadAll(const std::string& folder, BookmarkDataManagerActors* bar, DentalArchAssembly* arch);
    // Place 0 of each jaw that holds a tooth.
    void CreateOriginalStates(DentalArchAssembly* arch);

    // The new place 1-14; kNoTeeth, kAlreadySaved, kAllTaken or kNotWritten
    // (GetWriteError says which file and why) otherwise.
    int AddUpperBookmark(const std::string& folder, DentalArchAssembly* arch, const std::string& note) {
        return AddBookmark(folder, arch, note, 0);
    }
    int AddLowerBookmark(const std::string& folder, DentalArchAssembly* arch, const std::string& note) {
        return AddBookmark(folder, arch, note, 1);
    }
    // Puts the jaw in the pose of a place (0-14), then brings the case's
    // parts and its view up to date (also for an empty place). The case may be null.
    void ApplyUpperBookmark(int index, DentalArchAssembly* arch, PlanningCase* openCase) {
        ApplyAndRefresh(index, arch, openCase, 0);
    }
    void ApplyLowerBookmark(int index, DentalArchAssembly* arch, PlanningCase* openCase) {
        ApplyAndRefresh(index, arch, openCase, 1);
    }
    // Places 1-14 only: the file goes, then the record. False, the record
    // kept, when the file is there and cannot be deleted (it would bring the
    // bookmark back at the next open).
    bool DeleteUpperBookmark(int index) { return DeleteBookmark(index, 0); }
    bool DeleteLowerBookmark(int index) { return DeleteBookmark(index, 1); }
    // Ids 101-115: upper places 0-14; 116-130: lower places 0-14; else null.
    BookmarkRecord* GetByButtonId(int id) const;
    // Writes the record's file (named from the jaw and the record's place);
    // false, the old file kept, when it could not be written.
    bool SaveOrDeleteFile(const std::string& folder, BookmarkRecord* record, int jaw, std::string* error = nullptr);
    // Applies a tooth-move file to the teeth. False, nothing changed, when
    // the file cannot be read whole.
    bool ApplyMoveFile(const std::string& path, DentalArchAssembly* arch);

    // ---- inner steps
    int CreateBookmark(const std::string& folder, DentalArchAssembly* arch, const std::string& note, int index,
                       int jaw);
    // True when one of the jaw's records holds the jaw's current state.
    bool IsStateSaved(DentalArchAssembly* arch, int jaw) const;
    void ApplyBookmark(int index, DentalArchAssembly* arch, int jaw);
    bool DeleteBookmark(int index, int jaw);
    // False, the place left empty, when the file cannot be read or is refused
    // (short, or a block length no layout has).
    bool ReadFile(int index, const std::string& path, int jaw);
    // False when the file could not be written; the old file then stays.
    bool WriteFile(BookmarkRecord* record, const std::string& path, const std::string& caseNumber, int jaw,
                   std::string* error = nullptr);
    // Writes every held place 1-14 and deletes the files of empty ones.
    void SaveAll(const std::string& folder);

    BookmarkRecord* GetRecord(int index, int jaw) const;
    void SetCaseFolder(const std::string& folder) { caseFolder = folder; }
    const std::string& GetCaseFolder() const { return caseFolder; }
    // The case number the files' headers carry.
    void SetCaseNumber(const std::string& number) { caseNumber = number; }
    const std::string& GetCaseNumber() const { return caseNumber; }
    // The file the last bookmark added could not be written to, and why.
    const std::string& GetWriteError() const { return writeError; }

    // "<folder>bookmark_U_<index>.bk" (jaw 0) or "..._L_..." (jaw 1).
    static std::string FilePath(const std::string& folder, int index, int jaw);

private:
    int AddBookmark(const std::string& folder, DentalArchAssembly* arch, const std::string& note, int jaw);
    void ApplyAndRefresh(int index, DentalArchAssembly* arch, PlanningCase* openCase, int jaw);
    static bool ValidPlace(int index, int jaw) { return index >= 0 && index < kPlaces && (jaw == 0 || jaw == 1); }

    std::string caseFolder;
    std::string caseNumber;
    std::string writeError;
    std::unique_ptr<BookmarkRecord> records[2][kPlaces];
};
