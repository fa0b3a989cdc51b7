// CRegistry: one open registry key and typed values in it; the helper that
// Malvora, Bundlex and Unbundlex share for their registry values.
#pragma once

#include "platform/wintypes.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

class CRegistry {
public:
    // The current key starts as the root key itself.
    explicit CRegistry(HKEY rootKey);
    virtual ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Keys; every operation returns true on success.
    // Opens root\subKey as the current key. The result is recorded only on failure
    // (and then the last type and size become 0).
    bool VerifyKey(HKEY rootKey, const std::string& subKey);
    // Opens a sub-key of the current key, which it then replaces.
    bool OpenSubKey(const std::string& subKey);
    bool ValueExists(const std::string& name);
    // Creates the key (or opens it when it exists) as the current key.
    bool CreateKey(HKEY rootKey, const std::string& subKey);
    // Remembers the path and opens the key as the current key.
    bool Open(HKEY rootKey, const std::string& subKey);
    // Closes the current key; it is null afterwards.
    void Close();
    bool DeleteValue(const std::string& name);
    bool DeleteKey(HKEY rootKey, const std::string& subKey);

    // Values of the current key. Numbers are REG_DWORD; text REG_SZ; the
    // collections, rectangles and points REG_BINARY in the archive form
    // (a collection of 4096 bytes or more is refused).
    bool WriteInt(const std::string& name, int value);
    bool WriteDword(const std::string& name, DWORD value);
    bool WriteString(const std::string& name, const std::string& value);
    bool WriteStringList(const std::string& name, const std::list<std::string>& list);
    bool WriteByteArray(const std::string& name, const std::vector<BYTE>& array);
    bool WriteDwordArray(const std::string& name, const std::vector<DWORD>& array);
    bool WriteWordArray(const std::string& name, const std::vector<WORD>& array);
    bool WriteStringArray(const std::string& name, const std::vector<std::string>& array);
    bool WriteRect(const std::string& name, const RECT& rect);
    bool WritePoint(const std::string& name, const POINT& point);

    // Reads return true when the value was found, also when its type was not
    // the one expected (the collection, rectangle and point reads then leave
    // the out argument untouched). A missing key or value returns false and
    // leaves the out argument untouched.
    bool ReadInt(const std::string& name, int& value);
    bool ReadDword(const std::string& name, DWORD& value);
    // Reads text of any length (up to its first NUL).
    bool ReadString(const std::string& name, std::string& value);
    bool ReadStringList(const std::string& name, std::list<std::string>& list);
    // The array reads load the stored elements and then resize the array to
    // the element count it had on entry (cut, or filled with empty elements).
    bool ReadByteArray(const std::string& name, std::vector<BYTE>& array);
    bool ReadDwordArray(const std::string& name, std::vector<DWORD>& array);
    bool ReadWordArray(const std::string& name, std::vector<WORD>& array);
    bool ReadStringArray(const std::string& name, std::vector<std::string>& array);
    bool ReadRect(const std::string& name, RECT& rect);
    bool ReadPoint(const std::string& name, POINT& point);

    LONG GetLastResult() const { return lastResult_; }
    DWORD GetLastType() const { return lastType_; }
    DWORD GetLastSize() const { return lastSize_; }
    HKEY GetCurrentKey() const { return currentKey_; }
    const std::string& GetKeyPath() const { return keyPath_; }

    // The largest serialised collection a value may hold.
    static constexpr DWORD kMaxCollectionBytes = 4095;

private:
    void ReplaceCurrentKey(HKEY key);
    bool WriteBinary(const std::string& name, const std::string& bytes);
    // Reads a REG_BINARY value of at most maxBytes bytes. *isBinary is false
    // (and bytes empty) when the value has another type.
    bool ReadBinary(const std::string& name, DWORD maxBytes, std::string& bytes, bool& isBinary, bool record);
    // A collection value read and handed to `load` when it is REG_BINARY;
    // a value of another type is found but left unread.
    bool ReadCollection(const std::string& name, const std::function<bool(const std::string&)>& load);
    // The five-DWORD array of a rectangle or point; `values` stays empty when
    // the value has another type, and a value of another length is refused.
    bool ReadFiveDwords(const std::string& name, std::vector<DWORD>& values);

    LONG lastResult_ = ERROR_SUCCESS;
    DWORD lastType_ = 0;
    DWORD lastSize_ = 0;
    HKEY currentKey_ = nullptr;
    std::string keyPath_;
};
