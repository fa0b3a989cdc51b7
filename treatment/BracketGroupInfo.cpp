/*
 * Reads bracket group tables from text, keeps four corrections per tooth slot, and hands out
 * default bracket angles. Group text passes from LoadGroups through TextLines to ReadGroupsText,
 * which keeps the group strings for FindGroupValue and fills the value table. Corrections live in
 * a separate table with its own load and save. Setting the case first supplies the folder of the
 * fallback group file and the collection the default angles go to.
 */
#include "treatment/BracketGroupInfo.h"

#include "app/PlanningCase.h"
#include "core/CheckedValue.h"
#include "core/NumberText.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// The file's lines as UTF-8, line ends (LF or CR LF) dropped.
std::vector<std::string> TextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bool ok = false;
        std::string utf8 = text::GbkToUtf8(line, &ok);
        lines.push_back(ok ? utf8 : line);
    }
    return lines;
}

std::vector<std::string> Pieces(const std::string& s, char separator) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(s);
    while (std::getline(in, piece, separator))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

bool ValidSlot(int slot) { return slot >= 0 && slot < BracketGroupInfo::kSlots; }

// A field that is a whole number, a '+' before it allowed.
bool WholeNumber(const std::string& field, int& value) {
    // from_chars takes no leading '+', so it is stepped over here. The end test refuses trailing
    // text such as "5x", and an empty field fails as well.
    const char* begin = field.data() + (!field.empty() && field[0] == '+' ? 1 : 0);
    const char* end = field.data() + field.size();
    const auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

BracketGroupInfo::BracketGroupInfo() = default;
BracketGroupInfo::~BracketGroupInfo() = default;

void BracketGroupInfo::SetCase(PlanningCase* openCase) {
    Case = openCase;
    // A null case leaves the folder as it was, so the fallback file can still be looked for
    // afterwards.
    if (openCase) ProgramFolder = openCase->GetProgramFolder();
}

std::vector<std::string> BracketGroupInfo::GroupEntries(const std::string& group) {
    const std::size_t colon = group.find(':');
    return Pieces(colon == std::string::npos ? group : group.substr(colon + 1), ';');
}

std::vector<std::string> BracketGroupInfo::EntryFields(const std::string& entry) {
    std::vector<std::string> out;
    for (std::string& piece : Pieces(entry, ' '))
        if (!piece.empty()) out.push_back(piece);
    return out;
}

std::string BracketGroupInfo::GroupName(const std::string& group) { return group.substr(0, group.find(':')); }

void BracketGroupInfo::ReadGroupsText(const std::string& joined) {
    Groups = Pieces(joined, '#');
    for (const std::string& group : Groups) {
        // A group without a colon stays in Groups and keeps its index, but gives no values.
        if (group.find(':') == std::string::npos) continue;
        for (const std::string& entry : GroupEntries(group)) {
            const std::vector<std::string> f = EntryFields(entry);
            // Short entries and teeth outside the table are passed over.
            if (f.size() < 6) continue;
            const int tooth = std::atoi(f[1].c_str());
            if (!ValidSlot(tooth)) continue;
            // The entry "3 11 0 1.5 2 4.5" gives tooth 11 the values 0, 1.5, 2 and 4.5. A later
            // entry for the same tooth overwrites them, and teeth no entry names keep what they
            // had.
            for (int k = 0; k < 4; ++k) GroupValues[tooth][k] = static_cast<float>(std::atof(f[2 + k].c_str()));
        }
    }
}

void BracketGroupInfo::LoadGroups(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes) &&
        (ProgramFolder.empty() || !files::ReadFile(files::FindPath(ProgramFolder, kDefaultFile), bytes))) {
        Groups.clear();
        return;
    }
    std::string joined;
    // A line with a colon past its first character is joined as it is; others get the ';' that
    // ends an entry. The lines "#A:" and "3 11 0 0 0 0" become "#A:3 11 0 0 0 0;".
    for (const std::string& line : TextLines(bytes))
        joined += line.find(':', 1) != std::string::npos ? line : line + ";";
    ReadGroupsText(joined);
}

int BracketGroupInfo::FindGroupValue(int group, int toothNumber) {
    if (group < 0 || group >= static_cast<int>(Groups.size())) return -2;
    for (const std::string& entry : GroupEntries(Groups[static_cast<std::size_t>(group)])) {
        const std::vector<std::string> f = EntryFields(entry);
        // Two fields suffice here, so an entry too short for the value table is still found. The
        // answer is its first field; -2 stands for an unknown group as well as a missing tooth.
        if (f.size() >= 2 && std::atoi(f[1].c_str()) == toothNumber) return std::atoi(f[0].c_str());
    }
    return -2;
}

float* BracketGroupInfo::GetAdjustment(int slot) { return ValidSlot(slot) ? Adjustments[slot].data() : nullptr; }

void BracketGroupInfo::AddAdjustment(int slot, int index, float delta) {
    if (ValidSlot(slot) && index >= 0 && index < 4) Adjustments[slot][index] += delta;
}

const float* BracketGroupInfo::GetGroupValues(int slot) const {
    return ValidSlot(slot) ? GroupValues[slot].data() : nullptr;
}

float BracketGroupInfo::GetToothGroupValue4(int slot) const { return ValidSlot(slot) ? GroupValues[slot][3] : 0.0f; }

void BracketGroupInfo::LoadAdjustPositions(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return;
    // Read whole before the table changes: one value no correction can hold
    // (not a number, or beyond what the angle dialog's presses reach) would
    // turn a bracket's placement into NaN, so it refuses the file.
    auto read = Adjustments;
    for (const std::string& line : TextLines(bytes)) {
        const std::vector<std::string> f = EntryFields(line);
        if (f.size() < 5) continue;
        // A line whose first field is no slot number (atoi would make it
        // slot 0) is skipped as one past the table is.
        int slot = 0;
        if (!WholeNumber(f[0], slot) || !ValidSlot(slot)) continue;
        for (int k = 0; k < 4; ++k) {
            float v = 0;
            // The first three values are angles and the fourth a coordinate, each kind with its
            // own check.
            if (!FiniteNumberC(f[1 + k], v) || !(k < 3 ? checked::Angle(v) : checked::Coordinate(v))) return;
            read[slot][k] = v;
        }
    }
    // Slots the file does not name keep their present corrections, since the copy started from
    // them; for a slot named twice the last line holds.
    Adjustments = read;
}

bool BracketGroupInfo::SaveAdjustPositions(const std::string& path, std::string* reason) const {
    std::string out;
    for (int slot = 1; slot <= 32; ++slot) {
        char line[160];
        const std::array<float, 4>& a = Adjustments[slot];
        // One decimal is kept, so 1.26 comes back as 1.3 after a reload. The line has the five
        // space-separated fields LoadAdjustPositions expects.
        std::snprintf(line, sizeof line, "%d %0.1f %0.1f %0.1f %0.1f\r\n", slot, a[0], a[1], a[2], a[3]);
        out += line;
    }
    return files::ReplaceFile(path, out, reason);
}

std::array<float, 3> BracketGroupInfo::DefaultOrientation(int toothNumber) {
    // Teeth 12 and 13 lie inside 1-16 and must be tested before that range. The last return serves
    // 18-29, 31 and 32, and also numbers outside 1-32.
    if (toothNumber == 12 || toothNumber == 13) return {3.0f, 0.0f, 90.0f};
    if (toothNumber >= 1 && toothNumber <= 16) return {0.0f, 0.0f, 90.0f};
    if (toothNumber == 17) return {0.0f, 0.0f, -90.0f};
    if (toothNumber == 30) return {-20.0f, 0.0f, -90.0f};
    return {5.0f, 0.0f, -90.0f};
}

void BracketGroupInfo::ApplyDefaultOrientations(IToothButtonCollection* collection) {
    if (!collection) return;
    for (int tooth = 1; tooth <= 32; ++tooth) {
        const std::array<float, 3> turn = DefaultOrientation(tooth);
        collection->SetToothAngles(tooth, turn[0], turn[1], turn[2]);
    }
}

void BracketGroupInfo::ApplyDefaultOrientations() {
    if (!Case) return;
    // Version 3.0 itself still takes the attachment collection; a null collection is passed over
    // by the other overload.
    ApplyDefaultOrientations(Case->GetDataVersion() > 3.0f ? Case->GetBracketCollection()
                                                           : Case->GetAttachmentCollection());
}
