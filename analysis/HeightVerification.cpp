/*
 * Takes a height check from bar code to report. A code opens its case and fills the list with
 * model heights, arm readings add the measured ones, and the end code judges the rows and writes
 * the report. currentRow, firstPass, wentBack and passes decide which row the next reading goes
 * to, so the entry points must keep them in step. A list can also come from a file; then no tooth
 * is coloured and no check word is formed.
 */
#include "analysis/HeightVerification.h"

#include "core/CheckedValue.h"
#include "core/NumberText.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

std::string Fixed(float v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(v));
    return buffer;
}

// A column's number as the list holds it; false when the text is no number.
bool Number(const std::string& text, float& value) {
    if (text.empty()) return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return static_cast<bool>(in >> value);
}

int ToothOf(const HeightRow& row) { return std::atoi(row.tooth.c_str()); }

}  // namespace

HeightVerification::HeightVerification() : words(kInitialWords) {}

// Words are stored from entry 1, leaving entry 0 empty. An unreadable file keeps the present list,
// while an empty one clears it.
bool HeightVerification::LoadWordList(const std::string& path) {
    std::string bytes;
    if (!files::ReadFile(path, bytes)) return false;
    std::istringstream in(bytes);
    // A list read again replaces the one before.
    words.clear();
    std::size_t entry = 1;
    for (std::string w; in >> w; ++entry) {
        if (entry >= words.size()) words.resize(entry + 1);
        words[entry] = w;
    }
    return true;
}

// Index 0 is looked up at the modulus, because the list has no word at entry 0. An index outside
// the list gives an empty word.
std::string HeightVerification::WordFor(int index) const {
    const int entry = index == 0 ? CheckCode::kModulus : index;
    return entry > 0 && entry < static_cast<int>(words.size()) ? words[static_cast<std::size_t>(entry)] : std::string();
}

// Clears the check itself but keeps the word list and the path information.
void HeightVerification::Reset() {
    rows.clear();
    barCode.clear();
    hint.clear();
    word.clear();
    baseHeight = 0;
    currentRow = 0;
    wentBack = false;
    savedRow = 0;
    heightsFromFile = false;
    firstPass = true;
    passes = 0;
    badCode = false;
}

void HeightVerification::AddRow(const std::string& tooth, const std::string& model) {
    HeightRow row;
    row.tooth = tooth;
    row.model = model;
    rows.push_back(row);
}

// Rows outside the list are ignored, so callers may pass row 0 of an empty list.
void HeightVerification::Colour(IHeightCase* scene, int row, int red, int green, int blue) {
    if (!scene || heightsFromFile || row < 0 || row >= GetRowCount()) return;
    scene->ColourTooth(ToothOf(rows[static_cast<std::size_t>(row)]), red, green, blue);
}

// A row outside the list, such as currentRow == n, leaves nothing selected.
void HeightVerification::SelectOnly(int row) {
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].selected = static_cast<int>(i) == row;
}

// Searches strictly below the given row; -1 starts at the top. The results are those of the last
// Evaluate, so a row measured again still counts as failed until the next one.
int HeightVerification::FirstFailedRow(int after) const {
    for (int i = after + 1; i < GetRowCount(); ++i)
        if (rows[static_cast<std::size_t>(i)].result == kFailed) return i;
    return -1;
}

// The end code judges the present list; any other code starts a new check. Early returns leave the
// list empty and startArm unset, so the arm starts only once a case is open and its rows are
// filled.
HeightVerification::CodeOutcome HeightVerification::EnterBarCode(const std::string& code, IHeightCase& openCase,
                                                                 const std::string& baseFolder) {
    CodeOutcome outcome;
    barCode = code;
    badCode = false;
    if (code == kEndCode) {
        // Leaving the first pass makes later readings go from failed row to failed row instead of
        // down the list.
        currentRow = 0;
        firstPass = false;
        if (openCase.HasCase() || heightsFromFile) {
            ShowResult(&openCase);
            WriteHeightReport();
        } else {
            hint = kNoCaseHint;
        }
    } else {
        word.clear();
        hint.clear();
        firstPass = true;
        heightsFromFile = false;
        passes = 0;
        baseHeight = 0;
        // A code of the wrong length is turned away before pathInfo or the case on show is
        // touched.
        if (code.size() != static_cast<std::size_t>(BarCodeInfo::kLength)) {
            badCode = true;
            hint = kBadCodeHint;
            barCode.clear();
            rows.clear();
            firstPass = false;
            outcome.focus = HeightFocus::BarCode;
            return outcome;
        }
        outcome.dropChart = true;
        pathInfo.SetBarCode(code);
        pathInfo.SetBaseFolder(baseFolder);
        rows.clear();
        // A code of a case that cannot be opened leaves the case on show as
        // it is, moves and all.
        if (std::string why = openCase.WhyNotOpenable(pathInfo); !why.empty()) {
            hint = std::move(why);
            return outcome;
        }
        // The case on show is closed first, so its own files are kept and
        // nothing of it mixes with the new one; a refused close stops here.
        if (openCase.HasCase() && !openCase.CloseCase()) return outcome;
        openCase.OpenAtBarCodeStep(pathInfo);
        if (!openCase.HasCase()) return outcome;
        currentRow = 0;
        for (const auto& [tooth, height] : openCase.ToothHeights(pathInfo.GetBarCodeInfo().IsLowerJaw()))
            AddRow(std::to_string(tooth), Fixed(height));
        outcome.startArm = true;
    }
    // Where the operator goes on.
    if (firstPass) {
        outcome.focus = HeightFocus::BaseHeight;
    } else {
        outcome.focus = HeightFocus::List;
        // The last row can still be selected from the measuring pass; the first failed row, if
        // there is one, takes the selection over.
        if (!rows.empty()) rows.back().selected = false;
        const int failed = FirstFailedRow(-1);
        if (failed >= 0) {
            SelectOnly(failed);
            currentRow = failed;
        }
    }
    return outcome;
}

// Stores one reading and chooses the row for the next. On the base height field z becomes the zero
// level and measuring starts at row 0; on the list z belongs to currentRow; with any other focus
// nothing happens.
HeightFocus HeightVerification::ArmButton2(float z, HeightFocus focus, IHeightCase* scene) {
    const int n = GetRowCount();
    if (focus == HeightFocus::BaseHeight) {
        baseHeight = z;
        currentRow = 0;
        wentBack = false;
        SelectOnly(0);
        Colour(scene, 0, 255, 255, 0);
        return HeightFocus::List;
    }
    if (focus != HeightFocus::List) return focus;

    if (currentRow < n) {
        HeightRow& row = rows[static_cast<std::size_t>(currentRow)];
        // With a base of 12.5, a reading of 20.75 is stored as 8.25; against a model height of 8.0
        // the difference is 0.25. An empty model column counts as 0.
        row.measured = Fixed(z - baseHeight);
        float measured = 0, model = 0;
        Number(row.measured, measured);
        Number(row.model, model);
        // Once the passes are used up the measured text still changes, but the difference that
        // Evaluate judges does not.
        if (passes < kMaxPasses) {
            row.difference = Fixed(compare.Difference(measured, model));
            row.state = kMeasured;
            row.selected = false;
        }
        Colour(scene, currentRow, 255, 255, 255);
    }

    if (firstPass) {
        passes = 0;
        // After a step back, one reading returns to the row where the operator left off. Without
        // one the list moves down and stays on its last row.
        if (wentBack) {
            currentRow = savedRow;
            wentBack = false;
        } else if (currentRow + 1 < n) {
            ++currentRow;
        }
    } else if (passes < kMaxPasses) {
        if (wentBack) {
            currentRow = savedRow;
            wentBack = false;
        } else {
            // Reaching the last row counts as a pass, whether it failed or is only where the
            // search ends. With five rows and rows 1 and 3 failed, row 1 leads to row 3, and row 3
            // to row 4 with passes at 1.
            const int failed = FirstFailedRow(currentRow);
            if (failed >= 0) {
                currentRow = failed;
                if (failed == n - 1) ++passes;
            } else {
                currentRow = n - 1;
                ++passes;
            }
        }
    } else {
        if (currentRow < n - 1 && rows[static_cast<std::size_t>(currentRow)].result == kFailed) {
            Colour(scene, currentRow, 255, 0, 0);
            rows[static_cast<std::size_t>(currentRow)].selected = false;
        }
        // A row past the end means that no row is selected or waiting for a reading.
        currentRow = n;
        hint = kTooManyPassesHint;
    }
    SelectOnly(currentRow);
    if (currentRow < n) Colour(scene, currentRow, 255, 255, 0);
    return HeightFocus::List;
}

// Steps back one row for a repeat reading. Only the first press saves the place: two presses at
// row 5 lead to row 3, and the reading taken there returns to row 5.
void HeightVerification::ArmButton1(IHeightCase* scene) {
    if (!wentBack) savedRow = currentRow;
    wentBack = true;
    if (currentRow < GetRowCount()) Colour(scene, currentRow, 255, 255, 255);
    currentRow = currentRow > 0 ? currentRow - 1 : 0;
    if (currentRow >= GetRowCount()) currentRow = GetRowCount() > 0 ? GetRowCount() - 1 : 0;
    SelectOnly(currentRow);
    Colour(scene, currentRow, 255, 255, 0);
}

// Judges each row by how far its difference lies from the mean of the others without the two
// extremes, so a constant offset of the whole model does not fail it. Returning early leaves the
// earlier results and deviations in place.
bool HeightVerification::Evaluate(IHeightCase* scene) {
    const int n = GetRowCount();
    // The reference leaves out the largest and the smallest difference: it
    // needs three rows, and every row measured.
    if (n < 3) return false;
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!Number(rows[static_cast<std::size_t>(i)].difference, v[static_cast<std::size_t>(i)])) return false;
    float sum = v[0], largest = v[0], smallest = v[0];
    for (int i = 1; i < n; ++i) {
        const float d = v[static_cast<std::size_t>(i)];
        sum += d;
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
    }
    // Differences 0.1, 0.2, 0.3 and 0.9 give (1.5 - 0.9 - 0.1) / 2 = 0.25, so the last deviates by
    // 0.65. Only one largest and one smallest value are taken out, even when several are equal.
    const float reference = (sum - largest - smallest) / static_cast<float>(n - 2);
    bool passed = true;
    for (int i = 0; i < n; ++i) {
        HeightRow& row = rows[static_cast<std::size_t>(i)];
        const float deviation = v[static_cast<std::size_t>(i)] - reference;
        row.deviation = Fixed(deviation);
        // The tolerance holds in both directions, and a deviation exactly at it passes.
        if (std::fabs(deviation) > kTolerance) {
            row.result = kFailed;
            row.state = kToMeasure;
            Colour(scene, i, 255, 0, 0);
            passed = false;
        } else {
            row.result = kPassed;
            Colour(scene, i, 255, 255, 255);
        }
    }
    return passed;
}

// The failed hint also covers a list that is too short or not fully measured, as Evaluate returns
// false for both.
void HeightVerification::ShowResult(IHeightCase* scene) {
    if (Evaluate(scene)) {
        if (!heightsFromFile) {
            // The check code must be built from the current path before its word index is read.
            checkCode.Build(pathInfo);
            word = WordFor(checkCode.GetWordIndex());
        }
        hint = kAllPassedHint;
    } else {
        hint = kFailedHint;
    }
}

// Number 12 gives 12d.txt for the lower jaw and 12u.txt for the upper; without a case folder the
// path is empty.
std::string HeightVerification::ReportPath() const {
    const std::string folder = pathInfo.GetCaseFolder();
    if (folder.empty()) return folder;
    const BarCodeInfo& bar = pathInfo.GetBarCodeInfo();
    return files::JoinPath(folder, std::to_string(bar.GetNumber()) + (bar.IsLowerJaw() ? "d.txt" : "u.txt"));
}

bool HeightVerification::WriteHeightReport() {
    std::string text = "牙齿ID" + std::string(5, ' ') + "模型高度" + std::string(10, ' ') + "实测高度" +
                       std::string(10, ' ') + "高度差  " + std::string(10, ' ') + "标准差\r\n";
    const std::string gap(9, ' ');
    for (const HeightRow& row : rows) {
        if (ToothOf(row) < 10) text += ' ';
        text += row.tooth + gap + row.model + gap + row.measured + gap + row.difference + gap + row.deviation + "\r\n";
    }
    const std::string path = ReportPath();
    std::string error;
    if (path.empty() || !files::ReplaceFile(path, text::Utf8ToGbk(text), &error)) {
        // The failure is added on a new line, so the verdict set by ShowResult stays readable.
        hint += std::string(hint.empty() ? "" : "\n") + kReportFailedHint + (path.empty() ? "?" : path);
        return false;
    }
    return true;
}

// Reads pairs of tooth number and model height. A file that cannot be opened empties the list,
// whereas a damaged one leaves the list and heightsFromFile as they were.
bool HeightVerification::ReadHeightFile(const std::string& path) {
    std::string bytes;
    if (path.empty() || !files::ReadFile(path, bytes)) {
        heightsFromFile = true;
        rows.clear();
        hint = kFileOpenHint;
        return false;
    }
    // The whole file is checked before the list changes: a row of a tooth
    // no jaw has or a height no model has is damage, not a row to compare.
    std::vector<std::pair<std::string, std::string>> read;
    std::istringstream in(bytes);
    for (std::string tooth; in >> tooth;) {
        // A token that is no tooth number (a heading) starts no row.
        if (std::atoi(tooth.c_str()) == 0) continue;
        std::string model;
        // A tooth number at the very end without a height is dropped, and the pairs before it are
        // kept.
        if (!(in >> model)) break;
        int slot = 0;
        // atoi accepts "3a" as 3, so from_chars must also consume the whole token before the
        // number counts as a slot.
        const auto whole = std::from_chars(tooth.data(), tooth.data() + tooth.size(), slot);
        float height = 0;
        std::size_t end = 0;
        if (whole.ec != std::errc() || whole.ptr != tooth.data() + tooth.size() || slot < 1 || slot > kLastSlot ||
            !FiniteNumberC(model, height, &end) || end != model.size() || !checked::Coordinate(height)) {
            hint = kDamagedFileHint + path;
            return false;
        }
        read.emplace_back(tooth, model);
    }
    heightsFromFile = true;
    rows.clear();
    for (const auto& [tooth, model] : read) AddRow(tooth, model);
    currentRow = 0;
    return true;
}
