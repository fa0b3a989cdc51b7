// Shared parts of the libFuzzer targets: a scratch folder of the process,
// seed files for an empty corpus folder, and the checks a target makes
// besides the sanitizers' own.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// A folder of this process under $TMPDIR, removed at exit.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/malvora-fuzz.XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return pattern;
    }();
    return folder;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under the folder with its contents: a refused read must leave
// the same map behind.
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = std::filesystem::relative(it->path(), folder, ec).string();
        out[rel] = it->is_directory(ec) ? std::string("<folder>") : ReadBytes(it->path().string());
    }
    return out;
}

inline void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// When the first folder named on the command line is empty, the seeds go
// into it (libFuzzer reads its corpus after LLVMFuzzerInitialize).
inline void SeedEmptyCorpus(int* argc, char*** argv,
                            const std::vector<std::pair<std::string, std::string>>& seeds) {
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] == '-') continue;
        struct stat st;
        if (::stat(arg, &st) != 0 || !S_ISDIR(st.st_mode)) return;
        std::error_code ec;
        if (!std::filesystem::is_empty(arg, ec) || ec) return;
        for (const auto& [name, bytes] : seeds) WriteBytes(std::string(arg) + "/" + name, bytes);
        return;
    }
}

}  // namespace fuzzsupport
