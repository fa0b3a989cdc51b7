// The neighbour-difference report of the height check: how the model and
// the measured heights change from one tooth of the list to the next, so a
// step in the physical model shows next to the step the plan asked for.
#include "analysis/HeightVerification.h"

#include "platform/fs.h"
#include "platform/text.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace {

// An empty or unreadable column reads as 0, as the list's number fields do.
float ColumnValue(const std::string& text) {
    float value = 0;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    if (!(in >> value)) value = 0;
    return value;
}

// "%7f", led by a space when positive so the signs line up.
std::string ChangeText(float change) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%7f", change > 0 ? " " : "", static_cast<double>(change));
    return buffer;
}

}  // namespace

std::string HeightVerification::DifferenceReportPath() const {
    const std::string folder = pathInfo.GetCaseFolder();
    if (folder.empty()) return folder;
    const BarCodeInfo& bar = pathInfo.GetBarCodeInfo();
    return files::JoinPath(folder,
                           std::string(bar.IsLowerJaw() ? "down\\" : "up\\") + std::to_string(bar.GetNumber()) + "diff.txt");
}

bool HeightVerification::WriteDifferenceReport() {
    std::string text = "模型高度差" + std::string(8, ' ') + "实测高度差\r\n";
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const HeightRow& before = rows[i - 1];
        const HeightRow& row = rows[i];
        text += ChangeText(compare.Change(ColumnValue(before.model), ColumnValue(row.model))) + std::string(9, ' ') +
                ChangeText(compare.MeasuredChange(ColumnValue(before.measured), ColumnValue(row.measured))) + "\r\n";
    }
    const std::string path = DifferenceReportPath();
    std::string error;
    const std::string folder = path.empty() ? path : path.substr(0, path.find_last_of('/'));
    if (path.empty() || !files::MakeFolders(folder) || !files::ReplaceFile(path, text::Utf8ToGbk(text), &error)) {
        hint += std::string(hint.empty() ? "" : "\n") + kReportFailedHint + (path.empty() ? "?" : path);
        return false;
    }
    hint = kDifferenceReportHint + path;
    return true;
}
