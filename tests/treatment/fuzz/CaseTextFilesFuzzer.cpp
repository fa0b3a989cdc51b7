// libFuzzer targets for the small files of a case's treatment (built only
// with MALVORA_FUZZ), one define a reader: BRACKET_CORRECTIONS the bracket
// corrections (.abp), DOCTOR_NOTES the doctor's notes (Data.dat),
// CASE_RECORD the case record. A refused file leaves what was read before
// as it was; an accepted one holds only values the program can show and
// save again.
#include "support/FuzzSupport.h"

#include "core/CheckedValue.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "treatment/BracketGroupInfo.h"
#include "treatment/CDlgCaseHistory.h"
#include "treatment/CDlgDoctorDoc.h"

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

// Compiles one of three fuzz targets, chosen by a define, each with its own Seed and libFuzzer
// entry points. The initializer offers a file made by the program's own writer as the starting
// corpus. For each input the entry point writes the bytes to a scratch file, runs the real reader
// on it and tests the outcome with fuzzsupport::Require. The notes and record targets also save
// what was accepted and read it again, so reader and writer are held to the same rules.
std::string Path(const char* name) { return fuzzsupport::ScratchFolder() + "/" + name; }

// The length is passed along, so zero bytes inside the input are kept.
std::string Input(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Text the next save can write: GBK holds all of it.
[[maybe_unused]] bool Savable(const std::string& utf8) {
    bool ok = true;
    text::Utf8ToGbk(utf8, &ok);
    return ok;
}

}  // namespace

#if defined(BRACKET_CORRECTIONS)

namespace {

// Corrections of every tooth slot, as the angle dialog's presses make them.
void Correct(BracketGroupInfo& info) {
    // The values run from -2 to 2 in steps of 0.5: slot 1 with k = 0 gets 0.5 * 1 - 2 = -1.5, and
    // slot 9 gets -2.
    for (int slot = 1; slot <= 32; ++slot)
        for (int k = 0; k < 4; ++k) info.AddAdjustment(slot, k, 0.5f * float((slot + k) % 9) - 2.0f);
}

const std::string& Seed() {
    static const std::string seed = [] {
        BracketGroupInfo info;
        Correct(info);
        if (!info.SaveAdjustPositions(Path("seed.abp"))) std::abort();
        return fuzzsupport::ReadBytes(Path("seed.abp"));
    }();
    return seed;
}

// Returns a copy, so a table taken before a load can be compared with one taken after it.
std::array<std::array<float, 4>, BracketGroupInfo::kSlots> Table(BracketGroupInfo& info) {
    std::array<std::array<float, 4>, BracketGroupInfo::kSlots> out{};
    for (int slot = 0; slot < BracketGroupInfo::kSlots; ++slot)
        for (int k = 0; k < 4; ++k) out[slot][k] = info.GetAdjustment(slot)[k];
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"AdjustBracketPosition.abp", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BracketGroupInfo info;
    // The slots are filled before the load, so a slot that a file wrongly resets to zero differs
    // from its earlier value.
    Correct(info);
    const auto before = Table(info);
    fuzzsupport::WriteBytes(Path("input.abp"), Input(data, size));
    // The result is not looked at, since the checks below hold for both outcomes: a refusal must
    // leave the table equal, and the values from Correct must pass the range checks too.
    info.LoadAdjustPositions(Path("input.abp"));
    const auto after = Table(info);
    // The first three values of a slot are checked as angles, the fourth as a coordinate.
    for (int slot = 0; slot < BracketGroupInfo::kSlots; ++slot)
        for (int k = 0; k < 4; ++k)
            fuzzsupport::Require(k < 3 ? checked::Angle(after[slot][k]) : checked::Coordinate(after[slot][k]),
                                 "an accepted correction no case can have");
    // A refused file leaves every slot; an accepted one only sets slots it names.
    if (after == before) return 0;
    // The slot number is searched as plain text, so 3 is also found in "13" or "0.3". A slot
    // counts as unnamed when its digits appear nowhere in the input.
    bool changedUnnamed = false;
    for (int slot = 0; slot < BracketGroupInfo::kSlots; ++slot)
        if (after[slot] != before[slot] && Input(data, size).find(std::to_string(slot)) == std::string::npos)
            changedUnnamed = true;
    fuzzsupport::Require(!changedUnnamed, "a slot the file does not name changed");
    return 0;
}

#elif defined(DOCTOR_NOTES)

namespace {

const std::string& Seed() {
    static const std::string seed = [] {
        bool notGbk = false;
        std::string error;
        if (!CDlgDoctorDoc::WriteNotes(Path("seed.dat"), "复诊：上颌 3 mm\r\nnext visit 2 weeks\r\n", &notGbk, &error))
            std::abort();
        return fuzzsupport::ReadBytes(Path("seed.dat"));
    }();
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"Data.dat", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteBytes(Path("Data.dat"), Input(data, size));
    // The text starts non-empty because a refusal has to clear it; a reader that returned false
    // without touching it would fail the check.
    std::string text = "kept";
    if (!CDlgDoctorDoc::ReadNotes(Path("Data.dat"), &text)) {
        fuzzsupport::Require(text.empty(), "refused notes left a text to show");
        return 0;
    }
    // The notes start with a 4-byte length, so a shorter file cannot be accepted.
    fuzzsupport::Require(size >= 4, "notes without their length read");
    fuzzsupport::Require(Savable(text), "accepted notes hold a text the next save refuses");
    // What was read saves again and reads back the same.
    bool notGbk = false;
    // The && chain fixes the order: write, read back, compare. A failure at any of the three steps
    // reports the same message.
    std::string error, again;
    fuzzsupport::Require(CDlgDoctorDoc::WriteNotes(Path("again.dat"), text, &notGbk, &error) &&
                             CDlgDoctorDoc::ReadNotes(Path("again.dat"), &again) && again == text,
                         "accepted notes do not read back after a save");
    return 0;
}

#else  // CASE_RECORD

namespace {

void Fill(CDlgCaseHistory& record) {
    record.SetName("张三");
    record.SetNativePlace("北京");
    record.SetNumber("100001");
    record.SetDoctor("李医生");
    record.SetCourse("18 months");
    record.SetAge(14);
}

// Joins the fields for comparison. A line break separates them, which stays unambiguous for
// accepted records because a field with a line break is rejected below.
std::string Fields(const CDlgCaseHistory& r) {
    return r.GetName() + '\n' + r.GetNativePlace() + '\n' + r.GetNumber() + '\n' + r.GetDoctor() + '\n' +
           r.GetCourse() + '\n' + std::to_string(r.GetAge());
}

const std::string& Seed() {
    static const std::string seed = [] {
        CDlgCaseHistory record;
        Fill(record);
        if (!record.WriteRecord(Path("seed.txt"))) std::abort();
        return fuzzsupport::ReadBytes(Path("seed.txt"));
    }();
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"record.txt", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Must exist before LoadRecord runs: it answers the message of a refused record with OK and
    // keeps the prompts, which are counted afterwards.
    platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
    CDlgCaseHistory record;
    Fill(record);
    const std::string before = Fields(record);
    fuzzsupport::WriteBytes(Path("record.txt"), Input(data, size));
    if (!record.LoadRecord(Path("record.txt"))) {
        fuzzsupport::Require(Fields(record) == before, "a refused record changed the fields");
        fuzzsupport::Require(answers.Prompts().size() == 1, "a refused record without its message");
        return 0;
    }
    fuzzsupport::Require(answers.Prompts().empty(), "an accepted record with a message");
    fuzzsupport::Require(record.GetAge() >= 0 && record.GetAge() <= CDlgCaseHistory::kAgeLimit,
                         "an accepted record holds an age no patient has");
    // Pointers avoid copying the fields; they refer to strings inside `record`, which is not
    // changed during the loop.
    for (const std::string* field :
         {&record.GetName(), &record.GetNativePlace(), &record.GetNumber(), &record.GetDoctor(), &record.GetCourse()}) {
        bool ok = true;
        const std::string gbk = text::Utf8ToGbk(*field, &ok);
        fuzzsupport::Require(ok, "an accepted record holds a field the next OK cannot write");
        // The limit counts GBK bytes, not UTF-8 bytes: the seed's two-character name takes 4 bytes
        // here and 6 in UTF-8.
        fuzzsupport::Require(gbk.size() <= std::size_t(CDlgCaseHistory::kLineLimit), "a field past the line limit");
        fuzzsupport::Require(field->find('\n') == std::string::npos, "a field holds a line break");
    }
    // What was read writes and reads back the same.
    CDlgCaseHistory again;
    // `again` was not passed through Fill, so its fields have to come from the file just written.
    fuzzsupport::Require(record.WriteRecord(Path("again.txt")) && again.LoadRecord(Path("again.txt")) &&
                             Fields(again) == Fields(record),
                         "an accepted record does not read back after a write");
    return 0;
}

#endif
