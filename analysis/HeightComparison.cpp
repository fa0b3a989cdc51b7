/*
 * Reads two height files in step and plots, per row, second minus first for both value columns.
 * Rows are paired by position, not by tooth id, so both files need the same order.
 */
#include "analysis/HeightComparison.h"

#include "platform/LineChart.h"
#include "platform/fs.h"
#include "platform/text.h"

#include <array>
#include <sstream>

namespace {

// Tokens are taken across line ends, so a row is any four tokens in sequence.
bool Row(std::istringstream& in, std::array<std::string, 4>& tokens) {
    for (std::string& t : tokens)
        if (!(in >> t)) return false;
    return true;
}

// The second read must find nothing, so "1.5x" is refused rather than read as 1.5.
bool Number(const std::string& text, double& value) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    char rest = 0;
    return (in >> value) && !(in >> rest);
}

}  // namespace

bool LoadHeightComparison(const std::string& firstPath, const std::string& secondPath, int rowCount,
                          LineChart& chart) {
    chart.ClearData();
    std::string firstBytes, secondBytes;
    if (!files::ReadFile(firstPath, firstBytes) || !files::ReadFile(secondPath, secondBytes)) return false;
    std::istringstream first(text::GbkToUtf8(firstBytes)), second(text::GbkToUtf8(secondBytes));
    std::array<std::string, 4> a, b;
    // The heading rows.
    if (!Row(first, a) || !Row(second, b)) return true;
    for (int row = 1; row <= rowCount && row <= chart.GetRowCount(); ++row) {
        if (!Row(first, a) || !Row(second, b)) break;
        double a1, a2, b1, b2;
        if (!Number(a[1], a1) || !Number(a[2], a2) || !Number(b[1], b1) || !Number(b[2], b2)) break;
        chart.SetRowLabel(row, QString::fromStdString(a[0]));
        // A height of 10.2 in the first file and 10.5 in the second plots about 0.3.
        chart.SetValue(row, 1, static_cast<float>(b1) - static_cast<float>(a1));
        chart.SetValue(row, 2, static_cast<float>(b2) - static_cast<float>(a2));
    }
    return true;
}
