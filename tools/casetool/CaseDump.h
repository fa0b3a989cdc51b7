// A readable listing of a tooth data file: header, pins, matrix and frames.
#pragma once

#include <cstdio>

class ToothDataFile;

namespace casetool {

void DumpCase(const ToothDataFile& file, std::FILE* out);

}  // namespace casetool
