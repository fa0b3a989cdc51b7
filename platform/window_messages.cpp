// Message ids registered by name, as Win32 hands them out: one id per name
// for the life of the process, from 0xC000 up.
#include "platform/window.h"

#include <map>
#include <mutex>
#include <string>

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name) return 0;
    static std::mutex lock;
    static std::map<std::string, UINT> ids;
    std::lock_guard<std::mutex> guard(lock);
    constexpr UINT kFirst = 0xC000, kLast = 0xFFFF;
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    if (kFirst + ids.size() > kLast) return 0;
    const UINT id = kFirst + static_cast<UINT>(ids.size());
    ids.emplace(name, id);
    return id;
}
