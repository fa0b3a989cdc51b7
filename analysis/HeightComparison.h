// Two height files compared tooth by tooth: per row the change from the
// first file to the second of the two value columns, as two chart series
// labelled with the first file's tooth ids. Each file holds a heading row
// and then rows of four tokens (tooth id, two heights, one more).
#pragma once

#include <string>

class LineChart;

// Fills rows 1..rowCount of the chart (which is cleared first) from both
// files, each read from its start. A row that either file lacks, or whose
// values are no numbers, ends the load: the rows before it stay plotted.
// False when a file cannot be read.
bool LoadHeightComparison(const std::string& firstPath, const std::string& secondPath, int rowCount,
                          LineChart& chart);
