// The step-limit table's binary file and its text form.
#include "treatment/TreatmentStepArrInfos.h"

#include "core/CheckedValue.h"
#include "core/NumberText.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Four values of four bytes each: auxiliary count, version, start count and finish count.
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kRowBytes = StepLimitTable::kRowLength * 4;
// A binary file of this size or larger is not parsed at all; ReadBinary gives the table default
// rows instead.
constexpr std::size_t kDefaultsFromSize = 10240;
constexpr char kKeyword[] = "TreatmentStepArrInfos";

// Copies one row out of the raw bytes. There is no bounds check here, so the caller must have
// verified the file size.
std::unique_ptr<float[]> ReadRow(const std::string& bytes, std::size_t offset) {
    auto row = std::make_unique<float[]>(StepLimitTable::kRowLength);
    std::memcpy(row.get(), bytes.data() + offset, kRowBytes);
    return row;
}

void PutRow(std::string& out, const StepLimitTable& table, int pair, int k) {
    const float* row = table.RowPtr(pair, k);
    for (int i = 0; i < StepLimitTable::kRowLength; ++i) {
        // A row the table does not hold is written from its effective limits, so each row in the
        // file has full length.
        const float v = row != nullptr ? row[i] : table.Limit(pair, k, i);
        out.append(reinterpret_cast<const char*>(&v), 4);
    }
}

template <typename T>
void Put(std::string& out, T v) {
    // Appends the value's memory as it stands. Callers name the type explicitly to fix the width
    // the reader expects.
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// The text form as read in text mode with a 2000-character buffer: a line
// longer than 1999 characters comes in pieces that each count as a line.
std::vector<std::string> TextPieces(const std::string& bytes) {
    std::vector<std::string> pieces;
    std::string current;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        // Turns "\r\n" into "\n" as text mode does; a lone "\r" is kept.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        current.push_back(c);
        // The newline stays in its piece and counts towards the 1999. A line of 2500 characters
        // gives pieces of 1999 and 501, which moves the index of each later line up by one.
        if (c == '\n' || current.size() == 1999) {
            pieces.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

// Three label characters, then an integer; false for a number out of range.
bool IntegerAfterLabel(const std::string& line, int& value) {
    value = 0;
    // A line with nothing after the label counts as 0 and succeeds.
    return line.size() <= 3 || FiniteNumberC(std::string_view(line).substr(3), value);
}

// Reads single digits at positions 0, 2 and 4, taking anything else as 0: "3.0.1" gives 3.01. A
// line under two characters means version 1.
float VersionOf(const std::string& line) {
    if (line.size() < 2) return 1.0f;
    auto digit = [&](std::size_t i) {
        return i < line.size() && line[i] >= '0' && line[i] <= '9' ? line[i] - '0' : 0;
    };
    return float(digit(0)) + float(digit(2)) / 10.0f + float(digit(4)) / 100.0f;
}

}  // namespace

// Gate that both readers pass a fresh table through before it replaces the current one.
bool TreatmentStepArrInfos::IsSoundTable(const StepLimitTable& table) {
    if (!checked::InRange(table.version, 0.0, 10.0) || !checked::InRange(table.startStepCount, 0, kGridSteps) ||
        !checked::InRange(table.finishStepCount, 0, kGridSteps))
        return false;
    for (int pair = 0; pair < 4; ++pair)
        for (int k = 0; k < 2; ++k) {
            const float* row = table.RowPtr(pair, k);
            // A missing row is acceptable.
            if (row == nullptr) continue;
            for (int i = 0; i < StepLimitTable::kRowLength; ++i) {
                // Values past the first in pairs 0 to 2 must pass as step limits; the first value
                // of a row and all of pair 3 need only be finite.
                const bool read = pair < 3 && i > 0;
                if (read ? !checked::StepLimit(row[i]) : !checked::Finite(row[i])) return false;
            }
        }
    return true;
}

// Everything is read into a separate table, so a failure at any point leaves the limits in use
// unchanged.
bool TreatmentStepArrInfos::ReadBinary(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return false;
    StepLimitTable fresh;
    if (bytes.size() >= kDefaultsFromSize) {
        fresh.SetDefaultRowsB();
    } else {
        if (bytes.size() < kHeaderSize) return false;
        std::int32_t aux, start, finish;
        float version;
        std::memcpy(&aux, bytes.data(), 4);
        std::memcpy(&version, bytes.data() + 4, 4);
        std::memcpy(&start, bytes.data() + 8, 4);
        std::memcpy(&finish, bytes.data() + 12, 4);
        const bool phased = version >= 3.0f;
        // Checked before any row is copied: eight rows from version 3 on, two below it. Extra
        // bytes are tolerated.
        if (bytes.size() < kHeaderSize + (phased ? 8 : 2) * kRowBytes) return false;
        fresh.auxStepCount = aux;
        fresh.version = version;
        fresh.startStepCount = start;
        fresh.finishStepCount = finish;
        if (phased) {
            // Rows are stored pair by pair: r = 5 is pair 2, k 1.
            for (int r = 0; r < 8; ++r) fresh.SetRow(r / 2, r % 2, ReadRow(bytes, kHeaderSize + r * kRowBytes));
        } else {
            fresh.SetRowB(0, ReadRow(bytes, kHeaderSize));
            fresh.SetRowB(1, ReadRow(bytes, kHeaderSize + kRowBytes));
        }
    }
    if (!IsSoundTable(fresh)) return false;
    *stepLimits = std::move(fresh);
    return true;
}

// Mirrors the layout ReadBinary expects. The version written in the header also decides the number
// of rows, so the two must stay in step.
bool TreatmentStepArrInfos::WriteBinary(const std::string& path) const {
    const StepLimitTable& t = *stepLimits;
    std::string out;
    Put<std::int32_t>(out, t.auxStepCount);
    Put<float>(out, t.version);
    Put<std::int32_t>(out, t.startStepCount);
    Put<std::int32_t>(out, t.finishStepCount);
    if (t.version >= 3.0f) {
        for (int r = 0; r < 8; ++r) PutRow(out, t, r / 2, r % 2);
    } else {
        PutRow(out, t, 1, 0);
        PutRow(out, t, 1, 1);
    }
    return files::ReplaceFile(path, out);
}

// Skips an eight-character label, then reads numbers alternately as linear and angular limits.
// "25,2,30,3" after the label gives linear 0.25 and 0.30, angular 2 and 3. A short line leaves the
// remaining entries as the caller set them, which is zero in ReadText; numbers beyond two full
// rows are ignored.
bool TreatmentStepArrInfos::ParseLimitLine(const std::string& line, float* linear, float* angular) {
    if (line.size() <= 8) return true;
    std::string body = line.substr(8);
    std::size_t start = 0;
    int index = 0;
    while (index < 2 * StepLimitTable::kRowLength) {
        const std::size_t comma = body.find(',', start);
        const std::string piece = body.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        float v = 0.0f;
        if (!FiniteNumberC(std::string_view(piece), v)) return false;
        if (index % 2 == 0)
            linear[index / 2] = v / 100.0f;
        else
            angular[index / 2] = v;
        ++index;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// Lines are found by fixed index: keyword at 0, version at 3, counts at 4 to 6, limits at 8 to 11.
// An unreadable file fails silently, a malformed one with a message, and in both cases the current
// table stays.
bool TreatmentStepArrInfos::ReadText(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return false;
    const std::vector<std::string> lines = TextPieces(bytes);
    auto refuse = [] {
        AppMessageBox("Wrong File Format!", MB_OK);
        return false;
    };
    if (lines.empty() || lines[0].compare(0, std::strlen(kKeyword), kKeyword) != 0) return refuse();
    StepLimitTable fresh;
    // A file too short to have a version line is taken as version 1.
    fresh.version = lines.size() >= 4 ? VersionOf(lines[3]) : 1.0f;
    if (fresh.version >= 3.0f) {
        // A phased table needs every limit line.
        if (lines.size() < 12) return refuse();
        if (!IntegerAfterLabel(lines[4], fresh.auxStepCount) || !IntegerAfterLabel(lines[5], fresh.startStepCount) ||
            !IntegerAfterLabel(lines[6], fresh.finishStepCount))
            return refuse();
        for (int pair = 0; pair < 4; ++pair) {
            auto lin = std::make_unique<float[]>(StepLimitTable::kRowLength);
            auto ang = std::make_unique<float[]>(StepLimitTable::kRowLength);
            if (!ParseLimitLine(lines[8 + pair], lin.get(), ang.get())) return refuse();
            fresh.SetRow(pair, 0, std::move(lin));
            fresh.SetRow(pair, 1, std::move(ang));
        }
    } else {
        // Below version 3 no limits are taken from the text; the table gets default rows and only
        // the version comes from the file.
        fresh.SetDefaultRowsB();
    }
    if (!IsSoundTable(fresh)) return refuse();
    *stepLimits = std::move(fresh);
    return true;
}
