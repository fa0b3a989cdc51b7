// The roots of a case built without a window, as the tooth-data window's
// root command builds them: every present tooth's root from its gum line,
// written to the case's root file.
#pragma once

#include <string>

namespace casetool {

// Reads CASE/toothdata.dat and the gum-line file (write it first), builds
// the model as opening the case does, builds each present tooth's root from
// its gum line and writes "CASE/Working Folder/toothroot(<case>).tr" through
// the model's own root-file writer. False with *error on failure.
bool GenerateRoots(const std::string& caseFolder, std::string* error);

}  // namespace casetool
