/*
 * Carries out pack, list and extract for the command line. Each branch of RunTresCommand tests the
 * number of arguments before it looks at them, and returns 0 on success or 1 when the work fails.
 * A command line that matches no branch falls through to the usage text and status 2.
 */
#include "tools/tres/TresCommand.h"

#include "core/ResFilesCollection.h"
#include "core/ResPackageFileList.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace {

constexpr const char* kUsage =
    "usage: tres pack DIR OUT | tres list FILE | tres extract FILE DIR | tres (the packing dialog)\n";

// A path that is not a folder is reported.
bool IsFolder(const std::string& path, std::ostream& err) {
    // With an error_code the test does not throw: a missing or unreadable path simply counts as no
    // folder.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    err << "tres: " << path << " is not a folder\n";
    return false;
}

}  // namespace

// To be asked before RunTresCommand, which answers an empty argument list with the usage text.
bool IsDialogCommand(const std::vector<std::string>& args) { return args.empty(); }

int RunTresCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 3 && args[0] == "pack") {
        if (!IsFolder(args[1], err)) return 1;
        ResPackageFileList list;
        // The number of files added is not tested, so a folder without suitable files reaches
        // Write with empty lists.
        list.AddFolder(args[1]);
        std::string error;
        if (!ResFilesCollection::Write(list.Names(), list.Paths(), args[2], &error)) {
            err << "tres: " << error << "\n";
            return 1;
        }
        out << "packed " << list.Files().size() << " files into " << args[2] << "\n";
        return 0;
    }
    if (args.size() == 2 && args[0] == "list") {
        ResFilesCollection package;
        const bool sound = package.Read(args[1]);
        // Runs even when Read failed, so the entries the package then holds are still listed
        // before the error and status 1.
        for (int i = 0; i < package.GetEntryCount(); ++i) {
            const ResFilesCollection::Entry& e = package.GetEntry(i);
            // "mesh " is padded to the length of "image", so the sizes start in the same column.
            out << (e.type == ResFilesCollection::kMesh ? "mesh " : "image") << " " << e.dataSize << " " << e.name
                << "\n";
        }
        if (!sound) {
            err << "tres: " << args[1] << " cannot be read or is damaged\n";
            return 1;
        }
        return 0;
    }
    if (args.size() == 3 && args[0] == "extract") {
        if (!IsFolder(args[2], err)) return 1;
        ResFilesCollection package;
        std::vector<std::string> problems;
        const int written = package.ExtractTo(args[1], args[2], &problems);
        // A negative count is the failure signal; zero is reported as a success.
        if (written < 0) {
            for (const std::string& p : problems) err << "tres: " << p << "\n";
            err << "tres: nothing was extracted from " << args[1] << "\n";
            return 1;
        }
        out << "wrote " << written << " entries into " << args[2] << "\n";
        return 0;
    }
    err << kUsage;
    return 2;
}
