// A fresh temporary folder per test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

// Gives a test a directory of its own under the system's temporary folder, emptied when the object
// is made and deleted with its contents when the object goes, and reads and writes files as plain
// byte strings so that whole trees can be compared.
class TestFolder {
public:
    TestFolder() {
        // Null when no test is running, so the object has to be made inside one, as a fixture
        // member is.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("malvora-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                 std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

    static void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& p) {
        // A file that cannot be opened reads as an empty string, just like an empty file.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every file below a folder with its contents, by relative path.
    static std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
        std::map<std::string, std::string> files;
        // Folders leave no entry of their own, so an added empty folder does not change the
        // result.
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.is_regular_file()) files[std::filesystem::relative(e.path(), root).string()] = ReadFile(e.path());
        return files;
    }

private:
    std::filesystem::path path_;
};
