// The store is a text file in the shape of a .reg export:
//
//   [HKEY_LOCAL_MACHINE\Software\quenlarith\AppInfo]
//   "AppPath"=sz:"/opt/malvora"
//   @=sz:"QZFile"                      (the unnamed value)
//   "Count"=dword:0000002a
//   "List"=hex:0a,00,41                (REG_BINARY)
//   "Odd"=hex(7):41,00                 (any other type or layout)
//
// Strings are in double quotes with \\, \" and \xHH escapes; in key lines,
// control characters and '%' are written as %HH.
#include "platform/registry.h"

#include "platform/fs.h"
#include "platform/text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

// What a handle that is not a predefined root points to: an index into kRootNames and the path
// components below it. It names a key by path and holds nothing of the store, which is loaded
// afresh for each operation. A handle can therefore outlive its key; value access then gives
// ERROR_KEY_DELETED.
struct HKEY__ {
    int root = 0;
    std::vector<std::string> parts;
};

namespace registry {
namespace {

// Must match the first line of the file exactly. Changing this text makes Parse refuse existing
// stores, and Load then reports ERROR_BADDB.
constexpr const char* kHeader = "; Malvora registry store 1";
// The order is fixed by the predefined handles: the index is the handle minus 0x80000000, so
// 0x80000002 is HKEY_LOCAL_MACHINE.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    // The raw bytes as the caller gave them: a string normally includes its terminating zero, a
    // DWORD is four bytes, lowest first.
    std::string data;
};

struct Key {
    std::string path;  // as first created, e.g. HKEY_LOCAL_MACHINE\Software
    std::vector<Value> values;
};

// Keys by lower-case full path.
using Store = std::map<std::string, Key>;

// Guards g_handles and the objects in it. The store file has its own lock, StoreLock, which also
// works between processes.
std::mutex g_handleMutex;
std::map<HKEY, std::unique_ptr<HKEY__>> g_handles;

int RootIndex(HKEY key) {
    auto v = reinterpret_cast<std::uintptr_t>(key);
    if (v >= 0x80000000u && v <= 0x80000002u) return static_cast<int>(v - 0x80000000u);
    return -1;
}

// Resolves a handle to its root index and components; false for a bad handle.
bool Resolve(HKEY key, int& root, std::vector<std::string>& parts) {
    int r = RootIndex(key);
    if (r >= 0) {
        root = r;
        parts.clear();
        return true;
    }
    std::lock_guard lock(g_handleMutex);
    // The handle is looked up by address before it is dereferenced, so a closed or made-up one is
    // refused without touching its memory. The components are copied under the lock, since
    // CloseKey on another thread may free the object right after.
    if (!g_handles.count(key)) return false;
    root = key->root;
    parts = key->parts;
    return true;
}

// Registry key paths separate on backslashes only.
std::vector<std::string> SplitKey(std::string_view sub) { return text::SplitNonEmpty(sub, "\\"); }

// Joins the root's name and the first count components, so CreateKey can walk the ancestors: root
// 2 with {"Software", "X"} and count 1 gives HKEY_LOCAL_MACHINE\Software. count must not exceed
// parts.size().
std::string FullPath(int root, const std::vector<std::string>& parts, std::size_t count) {
    std::string p = kRootNames[root];
    for (std::size_t i = 0; i < count; ++i) p += "\\" + parts[i];
    return p;
}

// ---- file form ----

std::string EscapeString(std::string_view s) {
    std::string out = "\"";
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8 text, are copied as
    // they are; as negative chars they would pass the test for control characters.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // A newline becomes \x0a. Parse cuts the file at newlines before it looks at quotes,
            // so a raw one would split the value.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses a quoted string at line[pos]; pos ends after the closing quote.
bool ParseString(std::string_view line, std::size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size()) return false;
        char e = line[pos++];
        if (e == '"' || e == '\\') out += e;
        else if (e == 'x' && pos + 2 <= line.size() && HexDigit(line[pos]) >= 0 && HexDigit(line[pos + 1]) >= 0) {
            out += static_cast<char>(HexDigit(line[pos]) * 16 + HexDigit(line[pos + 1]));
            pos += 2;
        } else {
            // An unknown escape fails the line, and with it the whole load, instead of being taken
            // literally.
            return false;
        }
    }
    return false;
}

std::string EncodeKeyPath(std::string_view p) {
    std::string out;
    for (unsigned char c : p) {
        // '%' is escaped as well, so that decoding has one meaning: a key named "50%" is written
        // as "50%25".
        if (c < 0x20 || c == 0x7F || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool DecodeKeyPath(std::string_view p, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] != '%') {
            out += p[i];
            continue;
        }
        if (i + 2 >= p.size() || HexDigit(p[i + 1]) < 0 || HexDigit(p[i + 2]) < 0) return false;
        out += static_cast<char>(HexDigit(p[i + 1]) * 16 + HexDigit(p[i + 2]));
        i += 2;
    }
    return true;
}

std::string FormatValue(const Value& v) {
    std::string out = v.name.empty() ? "@" : EscapeString(v.name);
    out += '=';
    const std::string& d = v.data;
    // The sz form leaves out the terminating zero, so it is used only when there is exactly one
    // zero, at the end. A string without one, or with more, falls through to the hex(...) form,
    // which keeps its bytes exactly.
    if (v.type == REG_SZ && !d.empty() && d.back() == '\0' && d.find('\0') == d.size() - 1) {
        out += "sz:" + EscapeString(std::string_view(d).substr(0, d.size() - 1));
    } else if (v.type == REG_DWORD && d.size() == 4) {
        DWORD x = 0;
        // Starts from the last byte, as the lowest is stored first: 2a 00 00 00 becomes
        // 0x0000002a. A REG_DWORD of another size takes the hex form.
        for (int i = 3; i >= 0; --i) x = (x << 8) | static_cast<unsigned char>(d[static_cast<std::size_t>(i)]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", x);
        out += buf;
    } else {
        if (v.type == REG_BINARY) out += "hex:";
        else out += "hex(" + std::to_string(v.type) + "):";
        for (std::size_t i = 0; i < d.size(); ++i) {
            char buf[4];
            std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", static_cast<unsigned char>(d[i]));
            out += buf;
        }
    }
    return out;
}

bool ParseValue(std::string_view line, Value& v) {
    std::size_t pos = 0;
    if (line.empty()) return false;
    // A bare @ is the unnamed value. A value really named "@" is written in quotes and goes
    // through ParseString, so the two do not clash.
    if (line[0] == '@') {
        v.name.clear();
        pos = 1;
    } else if (!ParseString(line, pos, v.name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    std::string_view rest = line.substr(pos + 1);
    if (rest.substr(0, 3) == "sz:") {
        std::size_t p = 3;
        std::string s;
        // The closing quote must be the last character of the line; anything after it makes the
        // line invalid.
        if (!ParseString(rest, p, s) || p != rest.size()) return false;
        v.type = REG_SZ;
        v.data = s + '\0';
        return true;
    }
    if (rest.substr(0, 6) == "dword:") {
        std::string_view h = rest.substr(6);
        // Exactly eight digits, as FormatValue writes them, so the shifts below fill 32 bits and
        // lose none.
        if (h.size() != 8) return false;
        DWORD x = 0;
        for (char c : h) {
            int d = HexDigit(c);
            if (d < 0) return false;
            x = (x << 4) | static_cast<DWORD>(d);
        }
        v.type = REG_DWORD;
        v.data.assign(4, '\0');
        for (int i = 0; i < 4; ++i) v.data[static_cast<std::size_t>(i)] = static_cast<char>((x >> (8 * i)) & 0xFF);
        return true;
    }
    std::string_view bytes;
    if (rest.substr(0, 4) == "hex:") {
        v.type = REG_BINARY;
        bytes = rest.substr(4);
    } else if (rest.substr(0, 4) == "hex(") {
        auto close = rest.find("):");
        if (close == std::string_view::npos || close == 4) return false;
        DWORD t = 0;
        for (char c : rest.substr(4, close - 4)) {
            if (c < '0' || c > '9' || t > 0x0FFFFFFF) return false;
            t = t * 10 + static_cast<DWORD>(c - '0');
        }
        v.type = t;
        bytes = rest.substr(close + 2);
    } else {
        return false;
    }
    v.data.clear();
    for (std::size_t i = 0; i < bytes.size();) {
        if (i + 2 > bytes.size() || HexDigit(bytes[i]) < 0 || HexDigit(bytes[i + 1]) < 0) return false;
        v.data += static_cast<char>(HexDigit(bytes[i]) * 16 + HexDigit(bytes[i + 1]));
        i += 2;
        if (i < bytes.size()) {
            if (bytes[i] != ',') return false;
            ++i;
            // A comma must be followed by another byte. No bytes at all is fine and gives empty
            // data.
            if (i == bytes.size()) return false;
        }
    }
    return true;
}

std::string Serialise(const Store& store) {
    std::string out = std::string(kHeader) + "\n";
    // The map sorts by lower-case path, so a key comes before its subkeys. A key without values
    // still gets its bracket line and survives a reload.
    for (const auto& [lower, key] : store) {
        out += "\n[";
        out += EncodeKeyPath(key.path);
        out += "]\n";
        for (const Value& v : key.values) out += FormatValue(v) + "\n";
    }
    return out;
}

bool Parse(const std::string& bytes, Store& store) {
    store.clear();
    Key* current = nullptr;
    std::size_t pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != kHeader) return false;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            // Only the last character has to be the closing bracket, so a key name may contain ']'
            // itself.
            if (line.back() != ']') return false;
            std::string path;
            if (!DecodeKeyPath(line.substr(1, line.size() - 2), path)) return false;
            auto parts = SplitKey(path);
            if (parts.empty()) return false;
            int root = -1;
            for (int r = 0; r < 3; ++r)
                if (text::EqualsIgnoreAsciiCase(parts[0], kRootNames[r])) root = r;
            if (root < 0) return false;
            parts.erase(parts.begin());
            // The path is rebuilt with the root name from kRootNames, so a root typed in another
            // case in the file ends up under the same key.
            path = FullPath(root, parts, parts.size());
            // The pointer stays valid while more keys are added, because map entries do not move.
            // If a key appears twice in the file, the values of both sections are collected in one
            // entry.
            current = &store[text::AsciiLower(path)];
            current->path = path;
            continue;
        }
        if (!current) return false;
        Value v;
        if (!ParseValue(line, v)) return false;
        current->values.push_back(std::move(v));
    }
    // An empty file counts as an empty store; any other content must begin with the header.
    return !first || bytes.empty();
}

// ---- locking and loading ----

class StoreLock {
public:
    // A writer creates the folder and the lock file. A reader creates neither, so a mere query
    // leaves nothing on disk.
    explicit StoreLock(bool exclusive) {
        std::string folder = StoreFolder();
        if (exclusive && !files::MakeFolders(folder)) return;
        std::string path = folder + "/registry.lock";
        // A flock belongs to the open file, which a started child would share; without O_CLOEXEC a
        // child could keep the store locked after this process has let go.
        fd_ = open(path.c_str(), (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) close(fd_);  // closing drops the lock
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads the store; ERROR_SUCCESS with an empty store when there is no file yet.
LONG Load(Store& store) {
    std::string bytes;
    if (!files::Exists(StorePath())) {
        store.clear();
        return ERROR_SUCCESS;
    }
    // A file that exists but cannot be read is an error, not an empty store; otherwise the next
    // Modify would write over the user's data.
    if (!files::ReadFile(StorePath(), bytes)) return ERROR_ACCESS_DENIED;
    return Parse(bytes, store) ? ERROR_SUCCESS : ERROR_BADDB;
}

LONG Save(const Store& store) {
    return files::ReplaceFile(StorePath(), Serialise(store)) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Runs a read-only query over a fresh copy of the store.
template <typename F>
LONG Read(F&& f) {
    StoreLock lock(false);  // absent lock file: nothing written yet, or a writer is creating it
    Store store;
    LONG r = Load(store);
    if (r != ERROR_SUCCESS) return r;
    return f(store);
}

// Runs a change under the exclusive lock; the store is written when f succeeds
// and says it changed something.
template <typename F>
LONG Modify(F&& f) {
    // The lock is taken before loading and held until after saving, so two writers cannot both
    // start from the same contents and lose one change. Each StoreLock opens the file anew, so
    // this holds between threads too; for the same reason f must not call Read or Modify, which
    // would wait for this very lock.
    StoreLock lock(true);
    if (!lock.held()) return ERROR_ACCESS_DENIED;
    Store store;
    LONG r = Load(store);
    if (r != ERROR_SUCCESS) return r;
    bool changed = false;
    r = f(store, changed);
    // Without a change the file is left alone, as when CreateKey finds that the key is already
    // there. On an error, edits made in memory are dropped with the local store.
    if (r != ERROR_SUCCESS || !changed) return r;
    return Save(store);
}

Key* FindKey(Store& store, int root, const std::vector<std::string>& parts) {
    // A root has no entry unless values were set on it, so it is not looked up here; KeyExists
    // treats it as present.
    if (parts.empty()) return nullptr;
    auto it = store.find(text::AsciiLower(FullPath(root, parts, parts.size())));
    return it == store.end() ? nullptr : &it->second;
}

bool KeyExists(Store& store, int root, const std::vector<std::string>& parts) {
    return parts.empty() || FindKey(store, root, parts) != nullptr;
}

HKEY NewHandle(int root, std::vector<std::string> parts) {
    auto owned = std::make_unique<HKEY__>(HKEY__{root, std::move(parts)});
    // The address is the handle. It stays the same when ownership moves into the map, and each
    // call makes a new one, so a key opened twice needs two CloseKey calls.
    HKEY h = owned.get();
    std::lock_guard lock(g_handleMutex);
    g_handles.emplace(h, std::move(owned));
    return h;
}

// Names match without regard to ASCII case, and an empty name finds the unnamed value. The pointer
// goes into key.values, so adding or erasing a value makes it unusable.
Value* FindValue(Key& key, std::string_view name) {
    for (Value& v : key.values)
        if (text::EqualsIgnoreAsciiCase(v.name, name)) return &v;
    return nullptr;
}

// The key of a handle, for value access; a root key holds values in a key
// entry of its own.
LONG KeyOf(Store& store, int root, const std::vector<std::string>& parts, Key*& key, bool create) {
    std::string lower = text::AsciiLower(FullPath(root, parts, parts.size()));
    auto it = store.find(lower);
    if (it != store.end()) {
        key = &it->second;
        return ERROR_SUCCESS;
    }
    // A handle below a root is made when its key exists, so a missing entry means the key was
    // deleted since. A root without an entry merely has no values yet: a query finds nothing, and
    // SetValue makes the entry.
    if (!parts.empty()) return ERROR_KEY_DELETED;
    if (!create) return ERROR_FILE_NOT_FOUND;
    key = &store[lower];
    key->path = kRootNames[root];
    return ERROR_SUCCESS;
}

}  // namespace

std::string StoreFolder() {
    const char* dir = std::getenv("MALVORA_REGISTRY_DIR");
    if (dir && *dir) return dir;
    return files::XdgConfigHome() + "/malvora/registry";
}

std::string StorePath() { return StoreFolder() + "/registry.reg"; }

LONG CreateKey(HKEY parent, std::string_view subKey, HKEY* result, DWORD* disposition) {
    int root = 0;
    std::vector<std::string> parts;
    if (!result) return ERROR_INVALID_PARAMETER;
    if (!Resolve(parent, root, parts)) return ERROR_INVALID_HANDLE;
    // Kept apart so that a deleted parent is reported; the loop below would otherwise quietly
    // create it again along with the new key.
    const std::vector<std::string> parentParts = parts;
    for (auto& p : SplitKey(subKey)) parts.push_back(std::move(p));
    DWORD disp = REG_OPENED_EXISTING_KEY;
    LONG r = Modify([&](Store& store, bool& changed) -> LONG {
        if (!KeyExists(store, root, parentParts)) return ERROR_KEY_DELETED;
        // Creates each missing key on the way down. For A\B\C where A exists, it adds A\B and
        // A\B\C, and only the last one sets REG_CREATED_NEW_KEY. Keys already there keep the
        // spelling they were first created with.
        for (std::size_t n = 1; n <= parts.size(); ++n) {
            std::string path = FullPath(root, parts, n);
            std::string lower = text::AsciiLower(path);
            if (store.count(lower)) continue;
            store[lower].path = path;
            changed = true;
            if (n == parts.size()) disp = REG_CREATED_NEW_KEY;
        }
        return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
    if (disposition) *disposition = disp;
    *result = parts.empty() ? reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u) + root) : NewHandle(root, parts);
    return ERROR_SUCCESS;
}

LONG OpenKey(HKEY parent, std::string_view subKey, HKEY* result) {
    int root = 0;
    std::vector<std::string> parts;
    if (!result) return ERROR_INVALID_PARAMETER;
    if (!Resolve(parent, root, parts)) return ERROR_INVALID_HANDLE;
    for (auto& p : SplitKey(subKey)) parts.push_back(std::move(p));
    // Opening checks for the key under the shared lock and creates nothing. An empty subKey opens
    // the parent again, and a root always succeeds if the store can be loaded.
    LONG r = Read([&](Store& store) -> LONG { return KeyExists(store, root, parts) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND; });
    if (r != ERROR_SUCCESS) return r;
    *result = parts.empty() ? reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u) + root) : NewHandle(root, parts);
    return ERROR_SUCCESS;
}

LONG CloseKey(HKEY key) {
    // Predefined roots are not in the table, so closing one does nothing and succeeds.
    if (RootIndex(key) >= 0) return ERROR_SUCCESS;
    std::lock_guard lock(g_handleMutex);
    if (!g_handles.erase(key)) return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

LONG QueryValue(HKEY key, std::string_view name, DWORD* type, BYTE* data, DWORD* size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes;
    DWORD t = REG_NONE;
    LONG r = QueryValue(key, name, &t, bytes);
    if (r != ERROR_SUCCESS) return r;
    if (type) *type = t;
    if (!size) return ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(bytes.size());
    // Too small a buffer is left untouched and *size gets the length needed: a value of 10 bytes
    // with *size 4 gives ERROR_MORE_DATA and 10. With null data the same length is returned as
    // success, so a caller can ask first and then allocate.
    if (data && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (data && needed) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG QueryValue(HKEY key, std::string_view name, DWORD* type, std::vector<BYTE>& data) {
    int root = 0;
    std::vector<std::string> parts;
    if (!Resolve(key, root, parts)) return ERROR_INVALID_HANDLE;
    return Read([&](Store& store) -> LONG {
        Key* k = nullptr;
        LONG r = KeyOf(store, root, parts, k, false);
        if (r != ERROR_SUCCESS) return r;
        const Value* v = FindValue(*k, name);
        if (!v) return ERROR_FILE_NOT_FOUND;
        if (type) *type = v->type;
        data.assign(v->data.begin(), v->data.end());
        return ERROR_SUCCESS;
    });
}

LONG SetValue(HKEY key, std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    int root = 0;
    std::vector<std::string> parts;
    if (!Resolve(key, root, parts)) return ERROR_INVALID_HANDLE;
    // Null data is accepted when size is 0, which stores an empty value.
    if (size && !data) return ERROR_INVALID_PARAMETER;
    return Modify([&](Store& store, bool& changed) -> LONG {
        Key* k = nullptr;
        LONG r = KeyOf(store, root, parts, k, true);
        if (r != ERROR_SUCCESS) return r;
        Value* v = FindValue(*k, name);
        if (!v) {
            k->values.push_back(Value{std::string(name), type, {}});
            // Taken after push_back, which may move the vector's elements. An existing value keeps
            // its place and the spelling of its name; only type and data are replaced.
            v = &k->values.back();
        }
        v->type = type;
        v->data.assign(reinterpret_cast<const char*>(data), size);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG DeleteValue(HKEY key, std::string_view name) {
    int root = 0;
    std::vector<std::string> parts;
    if (!Resolve(key, root, parts)) return ERROR_INVALID_HANDLE;
    return Modify([&](Store& store, bool& changed) -> LONG {
        Key* k = nullptr;
        LONG r = KeyOf(store, root, parts, k, false);
        if (r != ERROR_SUCCESS) return r;
        for (auto it = k->values.begin(); it != k->values.end(); ++it)
            if (text::EqualsIgnoreAsciiCase(it->name, name)) {
                // Erasing invalidates the iterator, so the loop is left at once. The key stays,
                // even when this was its last value.
                k->values.erase(it);
                changed = true;
                return ERROR_SUCCESS;
            }
        return ERROR_FILE_NOT_FOUND;
    });
}

LONG DeleteKey(HKEY parent, std::string_view subKey) {
    int root = 0;
    std::vector<std::string> parts;
    if (!Resolve(parent, root, parts)) return ERROR_INVALID_HANDLE;
    auto sub = SplitKey(subKey);
    // Also keeps roots from being deleted, since at least one component below the root is
    // required.
    if (sub.empty()) return ERROR_ACCESS_DENIED;  // a key does not delete itself
    for (auto& p : sub) parts.push_back(std::move(p));
    return Modify([&](Store& store, bool& changed) -> LONG {
        std::string lower = text::AsciiLower(FullPath(root, parts, parts.size()));
        auto it = store.find(lower);
        if (it == store.end()) return ERROR_FILE_NOT_FOUND;
        // The trailing backslash limits the match to real subkeys: deleting Soft is not stopped by
        // a sibling Software. As the map is sorted, the first entry not below this prefix is a
        // subkey if there is one, and a key with subkeys is refused.
        std::string childPrefix = lower + "\\";
        auto child = store.lower_bound(childPrefix);
        if (child != store.end() && child->first.compare(0, childPrefix.size(), childPrefix) == 0)
            return ERROR_ACCESS_DENIED;
        store.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG SetString(HKEY key, std::string_view name, std::string_view value) {
    std::string data(value);
    // The terminating zero is part of the stored data, so "abc" takes four bytes; this is also
    // what lets FormatValue use the readable sz form.
    data += '\0';
    return SetValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
}

LONG SetDword(HKEY key, std::string_view name, DWORD value) {
    // Lowest byte first by explicit shifts, whatever the machine's byte order: 0x2a is stored as
    // 2a 00 00 00, which FormatValue writes as dword:0000002a.
    BYTE b[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                 static_cast<BYTE>(value >> 24)};
    return SetValue(key, name, REG_DWORD, b, 4);
}

}  // namespace registry
