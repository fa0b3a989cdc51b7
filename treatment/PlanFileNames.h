// Names of the plan files of a case. A plan file of the jaw folders
// "Working Folder\Treatment\UpArch" and "...\DownArch" is named by the case
// number, the jaw code "UJ" or "LJ" (files of the older program: "上" or
// "下"), "_", then the user's part of the name. Names are UTF-8 on disk and
// are compared exactly.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace planfiles {

// The jaw (0 upper, 1 lower) whose code ends the part of the name before its
// first "_"; -1 for none. The older signs count only when asked for.
int JawOfName(const std::string& name, bool olderSigns);

// The plain files of the folder named for the jaw, in name order; empty when
// the folder is missing.
std::vector<std::string> ListJawPlans(const std::string& folder, int jaw, bool olderSigns);

// True when the name can only be a file of its own folder: not empty, not "."
// or "..", no separator and no control character.
bool IsPlainName(const std::string& name);

// The plan folder of a jaw below the case folder.
std::string JawFolder(const std::string& caseFolder, int jaw);

// The plain files of the folder matching the pattern ("*" and "*.*" match
// every name, as the Windows listing treats them), in name order; none when
// the folder is missing. The folder is listed directly: the process's
// current directory stays.
std::vector<std::string> FilesOf(const std::string& folder, const std::string& pattern);

// True when the name holds a character no file name may: the separators and
// wildcards "/\*?:<>|", or a control character (at which a name would end).
bool HasBadCharacter(const std::string& name);

// True when the user's part of a name holds nothing but white space (as the
// name dialogs trim it): such a name would be the case number and jaw code alone.
bool IsBlankName(const std::string& typed);

// True unless a file of exactly that name (case-sensitive) is in the folder
// and the user declines to replace it when asked.
bool ConfirmReplace(const std::string& folder, const std::string& pattern, const std::string& name);

// The plan names a package's 300-byte header holds, upper then lower: a name
// for each jaw whose size is not 0 and whose name is a plain file name.
// False when the header cannot be read whole.
bool ReadPackagePlanNames(const std::string& packagePath, std::array<std::optional<std::string>, 2>* names);

}  // namespace planfiles
