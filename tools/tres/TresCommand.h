// The command-line form of the resource package tool:
//   tres pack DIR OUT      packs DIR's .bmp and .stl files into OUT
//   tres list FILE         prints the entries of a package
//   tres extract FILE DIR  writes every entry of a package into DIR
//   tres                   opens the packing dialog
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs one command on its arguments (without the program name); returns the
// exit status. The dialog form is not handled here (it needs an application
// object): `IsDialogCommand` tells the caller to open it.
int RunTresCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
bool IsDialogCommand(const std::vector<std::string>& args);
