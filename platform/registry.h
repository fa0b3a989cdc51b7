// The registry: HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT
// kept as one store file shared by Malvora, Bundlex and Unbundlex.
//
// The store lives in $MALVORA_REGISTRY_DIR, else $XDG_CONFIG_HOME/malvora/
// registry. Every query reads the file again, so a value another process
// wrote is seen at once; every change takes an exclusive lock on a lock file
// beside it, re-reads, changes and replaces the file atomically. Key and
// value names compare without regard to ASCII case, as on Windows; "\\"
// separates key names. Results are Win32 codes (ERROR_SUCCESS, ...).
//
// A store file that cannot be parsed is never overwritten: every call then
// fails with ERROR_BADDB.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace registry {

// The folder of the store (created on the first write).
std::string StoreFolder();
// The store file in that folder.
std::string StorePath();

// Creates the key and any missing parents, or opens it when it exists.
// *disposition (when given) becomes REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
LONG CreateKey(HKEY parent, std::string_view subKey, HKEY* result, DWORD* disposition = nullptr);
// Opens an existing key (ERROR_FILE_NOT_FOUND when it does not exist).
LONG OpenKey(HKEY parent, std::string_view subKey, HKEY* result);
// Releases a key from CreateKey or OpenKey; closing a root key does nothing.
LONG CloseKey(HKEY key);

// Reads a value as RegQueryValueEx does: with data null, only *size (and
// *type) are reported; when *size is smaller than the value, the result is
// ERROR_MORE_DATA and *size the size needed. An empty name is the key's
// unnamed (default) value.
LONG QueryValue(HKEY key, std::string_view name, DWORD* type, BYTE* data, DWORD* size);
// Reads a whole value, whatever its size.
LONG QueryValue(HKEY key, std::string_view name, DWORD* type, std::vector<BYTE>& data);
// Writes (creates or replaces) a value. REG_SZ data is the text and its NUL.
LONG SetValue(HKEY key, std::string_view name, DWORD type, const BYTE* data, DWORD size);
LONG DeleteValue(HKEY key, std::string_view name);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has some).
LONG DeleteKey(HKEY parent, std::string_view subKey);

// Convenience forms for text and numbers.
LONG SetString(HKEY key, std::string_view name, std::string_view value);
LONG SetDword(HKEY key, std::string_view name, DWORD value);

}  // namespace registry
