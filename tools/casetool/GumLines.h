// The gum lines of a case built without a window: every crown's border is
// found and the case's gum-line file written from it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace casetool {

// Reads CASE/toothdata.dat, builds the model, finds the gum line of every
// present tooth and writes CASE/Working Folder/GumLineInfo.gl. Teeth whose
// border could not be found are listed in *failed and get no gum line.
// False with *error when the case cannot be read or the file not written.
bool GenerateGumLines(const std::string& caseFolder, std::string* error, std::string* writtenPath = nullptr,
                      std::vector<int>* failed = nullptr);

// `casetool gen-gumlines CASE`: writes the gum-line file and reports on out
// and err; the exit status is 0 only when every present tooth got a gum line
// (the teeth without one are named on err).
int GenGumLinesCommand(const std::string& caseFolder, std::ostream& out, std::ostream& err);

}  // namespace casetool
