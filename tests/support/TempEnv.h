// A private temporary folder for one test, and environment variables pointed
// into it for the test's lifetime (tests run in parallel processes; each one
// keeps its registry, runtime, data and config folders to itself).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace testsupport {

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "malvora-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempFolder() {
        // A forked child leaving through exit() must not take its parent's folder.
        if (getpid() != owner_) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    pid_t owner_ = getpid();
};

// Sets variables and restores their old values when destroyed.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv() {
        for (auto& [name, old] : saved_) {
            if (old) setenv(name.c_str(), old->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::string& value) {
        Save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void Unset(const std::string& name) {
        Save(name);
        unsetenv(name.c_str());
    }

private:
    void Save(const std::string& name) {
        if (saved_.count(name)) return;
        const char* v = std::getenv(name.c_str());
        saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

// A temporary folder with the program's per-user folders redirected into it.
class IsolatedUserFolders {
public:
    IsolatedUserFolders() {
        for (const char* sub : {"registry", "runtime", "data", "config", "state", "logs"})
            std::filesystem::create_directories(temp_ / sub);
        std::filesystem::permissions(temp_ / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        env_.Set("MALVORA_REGISTRY_DIR", temp_ / "registry");
        env_.Set("MALVORA_RUNTIME_DIR", temp_ / "runtime");
        env_.Set("XDG_RUNTIME_DIR", temp_ / "runtime");
        env_.Set("XDG_DATA_HOME", temp_ / "data");
        env_.Set("XDG_CONFIG_HOME", temp_ / "config");
        env_.Set("XDG_STATE_HOME", temp_ / "state");
        env_.Set("MALVORA_LOG_DIR", temp_ / "logs");
    }
    const TempFolder& temp() const { return temp_; }
    std::string operator/(const std::string& name) const { return temp_ / name; }
    ScopedEnv& env() { return env_; }

private:
    TempFolder temp_;
    ScopedEnv env_;
};

}  // namespace testsupport
