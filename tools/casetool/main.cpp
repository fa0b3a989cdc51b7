// casetool: writes the synthetic sample case and lists tooth data files.
//   casetool gen-sample DIR [--version 3.0|4.0] [--case NUMBER] [--third-molars]
//   casetool dump FILE [--stl DIR]
//   casetool rebuild-arch-data CASE
//   casetool gen-gumlines CASE
//   casetool gen-gumpieces CASE
//   casetool gen-crown-axes CASE
#include "model/ToothDataFile.h"
#include "tools/casetool/ArchBuilder.h"
#include "model/ClinicalCrownMajorAxis.h"
#include "tools/casetool/CaseDump.h"
#include "tools/casetool/CrownAxes.h"
#include "tools/casetool/GumLines.h"
#include "tools/casetool/GumPieces.h"
#include "tools/casetool/SampleCase.h"

#include <cstdio>
#include <iostream>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Returning 2 lets a caller write `return Usage();` and keeps a malformed command line apart from
// a command that ran and failed, which gives 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: casetool gen-sample DIR [--version 3.0|4.0] [--case NUMBER] "
                 "[--third-molars]\n"
                 "       casetool dump FILE [--stl DIR]\n"
                 "       casetool rebuild-arch-data CASE\n"
                 "       casetool gen-gumlines CASE\n"
                 "       casetool gen-gumpieces CASE\n"
                 "       casetool gen-crown-axes CASE\n");
    return 2;
}

// The options are parsed completely before WriteSampleCase runs, so a bad option ends the command
// with nothing written. They may come in any order after DIR, and a repeated option overrides the
// earlier one.
int GenSample(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    const std::string dir = args[0];
    casetool::SampleOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--third-molars") {
            options.thirdMolars = true;
        } else if (a == "--version" && i + 1 < args.size()) {
            // The increment consumes the value so that the loop does not meet it again as an
            // option. A trailing `--version` never gets here: with DIR and `--version` alone, i is
            // 1 and size is 2, so 2 < 2 fails and the usage is shown.
            const std::string& v = args[++i];
            if (v == "4.0") {
                options.versionMajor = 4;
            } else if (v == "3.0") {
                options.versionMajor = 3;
            } else {
                std::fprintf(stderr, "casetool: unknown version \"%s\" (3.0 or 4.0)\n", v.c_str());
                return 2;
            }
            // Reached only after a recognised version; without `--version` both numbers keep the
            // defaults of SampleOptions.
            options.versionMinor = 0;
        } else if (a == "--case" && i + 1 < args.size()) {
            options.caseNumber = args[++i];
        } else {
            return Usage();
        }
    }
    std::string error;
    if (!casetool::WriteSampleCase(dir, options, &error)) {
        std::fprintf(stderr, "casetool: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample case %s written to %s/toothdata.dat\n", options.caseNumber.c_str(),
                dir.c_str());
    return 0;
}

// The listing goes to stdout before the export starts, so a failed export still leaves a complete
// listing, with exit status 1.
int Dump(const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    std::string stlDir;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--stl" && i + 1 < args.size())
            stlDir = args[++i];
        else
            return Usage();
    }
    ToothDataFile file;
    if (!file.Read(args[0])) {
        std::fprintf(stderr, "casetool: %s\n", file.GetLastError().c_str());
        return 1;
    }
    std::printf("file %s\n", args[0].c_str());
    casetool::DumpCase(file, stdout);
    // Empty stands for "no export", so `--stl ""` behaves as if the option were absent.
    if (!stlDir.empty()) {
        std::error_code ec;
        // The error_code overload returns instead of throwing, and ec is not looked at: the result
        // of the export decides the exit status.
        std::filesystem::create_directories(stlDir, ec);
        if (!file.ExportAllTeethStl(stlDir)) {
            std::fprintf(stderr, "casetool: %s\n", file.GetLastError().c_str());
            return 1;
        }
        std::printf("teeth exported to %s\n", stlDir.c_str());
    }
    return 0;
}

int RebuildArchData(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    std::string error, path;
    if (!casetool::RebuildArchData(args[0], &error, &path)) {
        std::fprintf(stderr, "casetool: %s\n", error.c_str());
        return 1;
    }
    std::printf("arch data written to %s\n", path.c_str());
    return 0;
}

// The command gets the streams and supplies the exit status itself, so its messages and codes are
// to be changed there and not here.
int GenGumLines(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    return casetool::GenGumLinesCommand(args[0], std::cout, std::cerr);
}

int GenGumPieces(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    std::string error;
    int written = 0;
    if (!casetool::GenerateGumPieces(args[0], &error, &written)) {
        std::fprintf(stderr, "casetool: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d gum pieces written to %s/Working Folder/GumStl\n", written, args[0].c_str());
    return 0;
}

// There are two kinds of failure. When GenerateCrownAxes returns false, nothing is reported as
// written; when it succeeds but lists teeth in `failed`, the success line is printed and the
// status is still 1, so a script notices the incomplete result.
int GenCrownAxes(const std::vector<std::string>& args) {
    if (args.size() != 1) return Usage();
    std::string error;
    std::vector<int> failed;
    if (!casetool::GenerateCrownAxes(args[0], &error, &failed)) {
        std::fprintf(stderr, "casetool: %s\n", error.c_str());
        return 1;
    }
    std::printf("crown axes written to %s/Working Folder/%s\n", args[0].c_str(), ClinicalCrownMajorAxis::kFileName);
    if (failed.empty()) return 0;
    std::fprintf(stderr, "casetool: no crown axis for teeth");
    // The separator is chosen per tooth: 11 and 21 give " 11" and then ", 21", so the line ends in
    // "teeth 11, 21".
    for (std::size_t i = 0; i < failed.size(); ++i) std::fprintf(stderr, "%s %d", i ? "," : "", failed[i]);
    std::fprintf(stderr, "\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    // The argc test has to come first, because argv + 2 would otherwise lie beyond argv + argc.
    // With a command and nothing else the two are equal and `rest` is empty.
    const std::vector<std::string> rest(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "gen-sample") == 0) return GenSample(rest);
    if (std::strcmp(argv[1], "dump") == 0) return Dump(rest);
    if (std::strcmp(argv[1], "rebuild-arch-data") == 0) return RebuildArchData(rest);
    if (std::strcmp(argv[1], "gen-gumlines") == 0) return GenGumLines(rest);
    if (std::strcmp(argv[1], "gen-gumpieces") == 0) return GenGumPieces(rest);
    if (std::strcmp(argv[1], "gen-crown-axes") == 0) return GenCrownAxes(rest);
    return Usage();
}
