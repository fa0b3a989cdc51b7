// The archiver the package tools run as "rar": exactly the two command lines
// they use, on libarchive.
//
//   a -ep1 ARCHIVE SOURCE   packs a file (stored by its name) or a folder
//                           (stored recursively under its last component) into
//                           a ZIP archive; ".rar" is added to a name without an
//                           extension. The archive is written to a temporary
//                           file and renamed over ARCHIVE.
//   x -o+ ARCHIVE [DEST]    unpacks a RAR 4/5, ZIP or 7z archive below DEST (the
//                           current folder without one), overwriting files.
//                           Only regular files and folders with relative names
//                           are unpacked ("\" separates folders too); an
//                           archive holding anything else is refused before a
//                           byte is written.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs one command (arguments without the program name). Returns 0 on
// success, 2 for a command line it does not understand, 1 for any other
// failure; every failure writes a line to err.
int RunRarCommand(const std::vector<std::string>& args, std::ostream& err);

// The archive name as "a" writes it: ".rar" added when the last component has
// no extension.
std::string RarArchiveName(const std::string& archive);
