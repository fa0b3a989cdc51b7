/*
 * Holds up to 15 saved poses per jaw in memory and mirrors places 1-14 to one file each. Adding
 * runs from AddBookmark, which picks a free place, through CreateBookmark, which captures the
 * pose, to WriteFile; opening runs the other way, from LoadAll through ReadFile to
 * BookmarkRecord::FromBytes. Applying lets the record move the teeth, then has the case and the
 * gum follow. The case folder must be set before a delete and the case number before an add, since
 * both come from the object and not from the arguments.
 */
#include "treatment/BookmarkList.h"

#include "app/PlanningCase.h"
#include "app/IGingivaSurface.h"
#include "core/ByteIO.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/PlantingTeethCollection.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "treatment/BookmarkDataManagerActors.h"

#include <vtkNew.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kCaseNumberSize = 10;
// The tooth-move file: an unused int32, then per slot an 88-byte transform and a filler byte.
constexpr int kMoveEntry = MotionTransform::kByteSize + 1;
constexpr std::size_t kMoveFileSize = 4 + BookmarkRecord::kSlots * kMoveEntry;

JawAssembly* Jaw(DentalArchAssembly* arch, int jaw) { return jaw == 0 ? arch->UpperJaw : arch->LowerJaw; }

// The pose capture would take for a slot: a planted tooth stands for an
// extracted tooth in its gap and for an empty slot.
ToothActor* PoseSource(DentalArchAssembly* arch, int slot) {
    PlantingTeethCollection* plantedTeeth = arch->GetPlantingTeeth();
    ToothActor* planted = plantedTeeth != nullptr ? plantedTeeth->GetToothActor(slot) : nullptr;
    ToothActor* tooth = arch->GetTooth(slot);
    // This choice has to match BookmarkRecord::Capture, or IsStateSaved would compare a pose the
    // record never took. An extracted tooth with nothing planted is its own source; a slot with
    // neither gives null.
    if (tooth != nullptr && (!tooth->IsExtracted() || planted == nullptr)) return tooth;
    return planted;
}

}  // namespace

std::string BookmarkList::FilePath(const std::string& folder, int index, int jaw) {
    return files::FindPath(folder, std::string(jaw == 0 ? "bookmark_U_" : "bookmark_L_") + std::to_string(index) +
                                       ".bk");
}

BookmarkRecord* BookmarkList::GetRecord(int index, int jaw) const {
    return ValidPlace(index, jaw) ? records[jaw][index].get() : nullptr;
}

BookmarkRecord* BookmarkList::GetByButtonId(int id) const {
    // The place is the id minus the jaw's first id: 119 gives lower place 119 - 116 = 3. An empty
    // place answers null just as an id outside both ranges does.
    if (id >= 101 && id <= 115) return records[0][id - 101].get();
    if (id >= 116 && id <= 130) return records[1][id - 116].get();
    return nullptr;
}

// ---- loading and the opening states ----------------------------------------------

void BookmarkList::LoadAll(const std::string& folder, BookmarkDataManagerActors* bar, DentalArchAssembly* arch) {
    if (bar) bar->SetButtonVisible(0, true);
    for (int jaw = 0; jaw < 2; ++jaw) {
        // Button 0 is the save button, so place n sits at 1 + n for the upper jaw and 16 + n for
        // the lower: lower place 3 is button 19.
        const int firstButton = jaw == 0 ? 1 : 16;
        if (bar && arch && arch->JawHasTeeth(jaw)) bar->SetButtonVisible(firstButton, true);
        for (int n = 1; n < kPlaces; ++n) {
            if (!ReadFile(n, FilePath(folder, n, jaw), jaw)) continue;
            // The file block holds neither jaw nor place. Without these two calls the record would
            // act as upper place 0, and Apply would reset the jaw instead of restoring its saved
            // motion.
            records[jaw][n]->SetArch(jaw);
            records[jaw][n]->SetIndex(n);
            if (bar) bar->SetButtonVisible(firstButton + n, true);
        }
    }
    // The bar shows this list from now on, until the panel detaches it.
    if (bar) bar->SetBookmarkList(this);
}

void BookmarkList::CreateOriginalStates(DentalArchAssembly* arch) {
    if (!arch) return;
    for (int jaw = 0; jaw < 2; ++jaw) {
        if (!arch->JawHasTeeth(jaw)) continue;
        auto record = std::make_unique<BookmarkRecord>();
        record->SetArch(jaw);
        // Capture picks its slots and the jaw motion by the record's jaw, so SetArch has to come
        // before it.
        record->Capture(arch, kOpeningStateName);
        record->SetIndex(0);
        records[jaw][0] = std::move(record);
    }
}

// ---- adding ---------------------------------------------------------------------

int BookmarkList::AddBookmark(const std::string& folder, DentalArchAssembly* arch, const std::string& note,
                              int jaw) {
    if (!arch || !arch->JawHasTeeth(jaw)) return kNoTeeth;
    // Place 0 belongs to the opening state, so the search starts at 1. With 1 and 2 held it stops
    // at 3; with 1-14 held it ends at 15, which is kPlaces.
    int free = 1;
    while (free < kPlaces && records[jaw][free]) ++free;
    if (free == kPlaces) return kAllTaken;
    // Place 0 takes part in this comparison, so a jaw found equal to its opening state is not
    // saved again.
    if (IsStateSaved(arch, jaw)) return kAlreadySaved;
    return CreateBookmark(folder, arch, note, free, jaw);
}

int BookmarkList::CreateBookmark(const std::string& folder, DentalArchAssembly* arch, const std::string& note,
                                 int index, int jaw) {
    if (!ValidPlace(index, jaw)) return kNoTeeth;
    records[jaw][index].reset();
    auto record = std::make_unique<BookmarkRecord>();
    record->SetArch(jaw);
    record->Capture(arch, note);
    // The index must be set before saving, since SaveOrDeleteFile names the file after it.
    record->SetIndex(index);
    records[jaw][index] = std::move(record);
    // A bookmark whose file could not be written would be gone at the next
    // opening: the place is not taken, and the caller says so.
    if (!SaveOrDeleteFile(folder, records[jaw][index].get(), jaw, &writeError)) {
        records[jaw][index].reset();
        return kNotWritten;
    }
    return index;
}

bool BookmarkList::IsStateSaved(DentalArchAssembly* arch, int jaw) const {
    JawAssembly* jawAssembly = arch ? Jaw(arch, jaw) : nullptr;
    if (!jawAssembly) return false;
    const int first = jaw == 0 ? 1 : 17, last = jaw == 0 ? 16 : 39;
    for (int index = 0; index < kPlaces; ++index) {
        const BookmarkRecord* record = records[jaw][index].get();
        if (!record) continue;
        bool same = true;
        for (int slot = first; slot <= last && same; ++slot) {
            ToothActor* tooth = arch->GetTooth(slot);
            ToothActor* source = PoseSource(arch, slot);
            if (!source) continue;
            same = record->GetTransforms()[slot]->IsSamePose(source->GetMotionTransform());
            // Extraction is compared just for a slot with a tooth of its own: the same pose with
            // the tooth extracted in between is a different state.
            if (tooth) same = same && (record->GetFlag(slot) == 1) == tooth->IsExtracted();
        }
        if (same && record->GetJawTransform()->IsSamePose(jawAssembly->GetMotion())) return true;
    }
    return false;
}

// ---- applying -------------------------------------------------------------------

void BookmarkList::ApplyBookmark(int index, DentalArchAssembly* arch, int jaw) {
    BookmarkRecord* record = GetRecord(index, jaw);
    if (!record || !arch) return;
    record->Apply(arch);
    arch->ShowAllJaws();
}

void BookmarkList::ApplyAndRefresh(int index, DentalArchAssembly* arch, PlanningCase* openCase, int jaw) {
    if (!arch) return;
    ApplyBookmark(index, arch, jaw);
    IGingivaSurface* gum = openCase ? openCase->GetGingivaSurface() : nullptr;
    // Contacts and what stands on the teeth follow now; the commits below
    // bring the case's parts after the moves once.
    if (openCase) openCase->FollowMovedTeeth(jaw, nullptr, 0);
    // Held off so that committing the extractions does not start a gum rebuild of its own. It has
    // to be on again before CommitMovedTeeth, where the one rebuild takes place.
    if (gum) gum->SetAutoUpdate(false);
    arch->CommitExtractions(jaw);
    if (gum) gum->SetAutoUpdate(true);
    // The gum rebuilds here, once.
    arch->CommitMovedTeeth(jaw);
}

// ---- deleting and files -----------------------------------------------------------

bool BookmarkList::DeleteBookmark(int index, int jaw) {
    // The opening state is never deleted.
    if (index < 1 || !ValidPlace(index, jaw)) return false;
    const std::string path = FilePath(files::FindPath(caseFolder, "Working Folder\\BookMark\\"), index, jaw);
    // A file that is already gone makes remove fail too, so the failure counts only if the file
    // still exists. The record goes last, so a refused delete leaves place and file in step.
    if (std::remove(path.c_str()) != 0 && files::Exists(path)) return false;
    records[jaw][index].reset();
    return true;
}

bool BookmarkList::SaveOrDeleteFile(const std::string& folder, BookmarkRecord* record, int jaw, std::string* error) {
    // Without a record there is no place to name the file after.
    if (!record) return false;
    return WriteFile(record, FilePath(folder, record->GetIndex(), jaw), caseNumber, jaw, error);
}

void BookmarkList::SaveAll(const std::string& folder) {
    for (int jaw = 0; jaw < 2; ++jaw) {
        for (int n = 1; n < kPlaces; ++n) {
            // Removing the files of empty places keeps the next LoadAll from bringing back
            // bookmarks that are no longer held.
            if (BookmarkRecord* record = records[jaw][n].get())
                WriteFile(record, FilePath(folder, n, jaw), caseNumber, jaw);
            else
                std::remove(FilePath(folder, n, jaw).c_str());
        }
    }
}

bool BookmarkList::WriteFile(BookmarkRecord* record, const std::string& path, const std::string& number, int jaw,
                             std::string* error) {
    if (!record) return false;
    // The header has the case number in bytes 0-9, the jaw in 10, zero in 11 and the block length
    // from 12. With a block of 3848 bytes the file comes to 3864.
    std::string bytes(kHeaderSize, '\0');
    text::WriteGbkField(bytes.data(), kCaseNumberSize, number);
    bytes[10] = static_cast<char>(jaw);
    int offset = 12;
    byteio::PutInt(bytes.data(), offset, BookmarkRecord::GetByteSize());
    bytes += record->ToBytes();
    return files::ReplaceFile(path, bytes, error);
}

bool BookmarkList::ReadFile(int index, const std::string& path, int jaw) {
    if (!ValidPlace(index, jaw)) return false;
    std::string bytes;
    if (!files::ReadFile(path, bytes) || bytes.size() < kHeaderSize) return false;
    int offset = 12;
    // FromBytes chooses the layout by this length and refuses one that is unknown or longer than
    // what follows the header, so a file cut short never reaches the place.
    const int blockLength = byteio::GetInt(bytes.data(), offset);
    // The header's case number and jaw are not compared: the file name decides the jaw.
    auto record = std::make_unique<BookmarkRecord>();
    if (!record->FromBytes(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize, blockLength)) return false;
    records[jaw][index] = std::move(record);
    return true;
}

bool BookmarkList::ApplyMoveFile(const std::string& path, DentalArchAssembly* arch) {
    std::string bytes;
    if (!arch || !files::ReadFile(path, bytes) || bytes.size() < kMoveFileSize) return false;
    // Every entry is checked before the first tooth moves, so one bad entry, even for a slot
    // without a tooth, refuses the file with the teeth untouched.
    for (int slot = 0; slot < BookmarkRecord::kSlots; ++slot)
        if (!MotionTransform::IsSoundStored(bytes.data() + 4 + slot * kMoveEntry, 0)) return false;
    for (int slot = 0; slot < BookmarkRecord::kSlots; ++slot) {
        ToothActor* tooth = arch->GetTooth(slot);
        if (!tooth) continue;
        vtkNew<MotionTransform> move;
        // Worked out anew per slot, since slots without a tooth are skipped: slot 2 starts at 4 +
        // 2 * 89 = 182.
        int offset = 4 + slot * kMoveEntry;
        move->ReadBytes(bytes.data(), bytes.size(), offset, 0);
        // Acts after the tooth's present motion.
        tooth->GetMotionTransform()->Concatenate(move->GetMatrix());
        tooth->GetMotionTransform()->Update();
        tooth->SetMoved(true);
        tooth->UpdatePropPose();
    }
    return true;
}
