/*
 * Keeps one registry key open and stores typed values in it. Numbers and text go straight to the
 * registry layer, while collections, rectangles and points are packed into a single binary value
 * by ArchiveWriter and unpacked by ArchiveReader, so the two must mirror each other byte for byte.
 * Values need a current key: the opening calls replace it, Close clears it, and without one the
 * value methods return false. The outcome is kept in lastResult_, except where a method is noted
 * to differ.
 */
#include "core/Registry.h"

#include "platform/registry.h"

#include <cstring>
#include <optional>

namespace {

// The archive form of the collections: an element count (a WORD, or 0xFFFF and
// a DWORD for large counts), then the elements; numbers little-endian; a
// string as its byte length (a BYTE, or 0xFF and a WORD, or 0xFF, 0xFFFF and a
// DWORD) and its bytes.
class ArchiveWriter {
public:
    // 0xFFFF is the escape mark, so it cannot be a short count itself: 65534 elements are written
    // as FE FF, but 65535 as FF FF FF FF 00 00.
    void Count(std::size_t n) {
        if (n < 0xFFFF) Word(static_cast<WORD>(n));
        else {
            Word(0xFFFF);
            Dword(static_cast<DWORD>(n));
        }
    }
    void Byte(BYTE b) { out_ += static_cast<char>(b); }
    void Word(WORD w) {
        Byte(static_cast<BYTE>(w));
        Byte(static_cast<BYTE>(w >> 8));
    }
    void Dword(DWORD d) {
        Word(static_cast<WORD>(d));
        Word(static_cast<WORD>(d >> 16));
    }
    // A length of 254 is the byte FE, 255 becomes FF FF 00, and from 65534 on the long form is
    // used, seven bytes ahead of the text.
    void String(const std::string& s) {
        if (s.size() < 0xFF) Byte(static_cast<BYTE>(s.size()));
        else if (s.size() < 0xFFFE) {
            Byte(0xFF);
            Word(static_cast<WORD>(s.size()));
        } else {
            Byte(0xFF);
            Word(0xFFFF);
            Dword(static_cast<DWORD>(s.size()));
        }
        out_ += s;
    }
    const std::string& bytes() const { return out_; }

private:
    std::string out_;
};

// Reads the archive form, refusing counts and lengths the bytes do not hold.
class ArchiveReader {
public:
    // Only a reference is kept, so the string must outlive the reader.
    explicit ArchiveReader(const std::string& in) : in_(in) {}
    // The other reads get their bytes here or compare with the bytes left, so pos_ never passes
    // the end. A failed read may already have consumed bytes; the loaders then give up instead of
    // going on.
    bool Byte(BYTE& b) {
        if (pos_ + 1 > in_.size()) return false;
        b = static_cast<BYTE>(in_[pos_++]);
        return true;
    }
    bool Word(WORD& w) {
        BYTE lo, hi;
        if (!Byte(lo) || !Byte(hi)) return false;
        w = static_cast<WORD>(lo | (hi << 8));
        return true;
    }
    bool Dword(DWORD& d) {
        WORD lo, hi;
        if (!Word(lo) || !Word(hi)) return false;
        // The high half is widened before the shift, which in int could run into the sign bit.
        d = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    // An element count, checked against the bytes left at minBytes per element.
    bool Count(std::size_t& n, std::size_t minBytes) {
        WORD w;
        if (!Word(w)) return false;
        n = w;
        if (w == 0xFFFF) {
            DWORD d;
            if (!Dword(d)) return false;
            n = d;
        }
        // This runs before a caller sizes a container by n, so a count the value cannot hold never
        // leads to a large allocation. Five DWORDs, for example, need 20 bytes after the count.
        return n * minBytes <= in_.size() - pos_;
    }
    bool String(std::string& s) {
        BYTE b;
        if (!Byte(b)) return false;
        std::size_t len = b;
        if (b == 0xFF) {
            WORD w;
            if (!Word(w)) return false;
            len = w;
            if (w == 0xFFFF) {
                DWORD d;
                if (!Dword(d)) return false;
                len = d;
            }
        }
        // Comparing with the bytes left, rather than adding len to pos_, cannot overflow.
        if (len > in_.size() - pos_) return false;
        s.assign(in_, pos_, len);
        pos_ += len;
        return true;
    }
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    const std::string& in_;
    std::size_t pos_ = 0;
};

// The width is chosen at compile time from sizeof(T). Anything that is not one or two bytes wide
// goes out as a DWORD, so T has to be BYTE, WORD or DWORD.
template <typename T>
void WriteNumber(ArchiveWriter& w, T v) {
    if constexpr (sizeof(T) == 1) w.Byte(v);
    else if constexpr (sizeof(T) == 2) w.Word(v);
    else w.Dword(v);
}

template <typename T>
bool ReadNumber(ArchiveReader& r, T& v) {
    if constexpr (sizeof(T) == 1) return r.Byte(v);
    else if constexpr (sizeof(T) == 2) return r.Word(v);
    else return r.Dword(v);
}

template <typename T>
std::string SerialiseNumbers(const std::vector<T>& a) {
    ArchiveWriter w;
    w.Count(a.size());
    for (T v : a) WriteNumber(w, v);
    return w.bytes();
}

// Gives a result only when the count and the elements use up the value exactly. The WORDs 1 and 2
// are 02 00 01 00 02 00; one byte more or less is refused.
template <typename T>
std::optional<std::vector<T>> LoadNumbers(const std::string& bytes) {
    ArchiveReader r(bytes);
    std::size_t n = 0;
    if (!r.Count(n, sizeof(T))) return std::nullopt;
    std::vector<T> a(n);
    for (T& v : a)
        if (!ReadNumber(r, v)) return std::nullopt;
    if (!r.AtEnd()) return std::nullopt;
    return a;
}

template <typename Container>
std::string SerialiseStrings(const Container& c) {
    ArchiveWriter w;
    w.Count(c.size());
    for (const std::string& s : c) w.String(s);
    return w.bytes();
}

template <typename Container>
std::optional<Container> LoadStrings(const std::string& bytes) {
    ArchiveReader r(bytes);
    std::size_t n = 0;
    // Even an empty string takes its length byte, so one byte per element is the least that can be
    // there.
    if (!r.Count(n, 1)) return std::nullopt;
    Container c;
    for (std::size_t i = 0; i < n; ++i) {
        std::string s;
        if (!r.String(s)) return std::nullopt;
        c.push_back(std::move(s));
    }
    if (!r.AtEnd()) return std::nullopt;
    return c;
}

// The five-element DWORD array that holds a rectangle or a point.
std::string FiveDwords(DWORD a, DWORD b, DWORD c, DWORD d, DWORD e) {
    return SerialiseNumbers(std::vector<DWORD>{a, b, c, d, e});
}

}  // namespace

// The object takes over the handle it is given: a later replacement or Close closes it like one it
// opened itself.
CRegistry::CRegistry(HKEY rootKey) : currentKey_(rootKey) {}

CRegistry::~CRegistry() { Close(); }

// Called only after the new key was opened, so a failed opening leaves the old key current. A
// handle equal to the current one is kept, since closing it would close the key just opened.
void CRegistry::ReplaceCurrentKey(HKEY key) {
    // The key held before is released: on this store a handle is only memory.
    if (currentKey_ && currentKey_ != key) registry::CloseKey(currentKey_);
    currentKey_ = key;
}

bool CRegistry::VerifyKey(HKEY rootKey, const std::string& subKey) {
    HKEY key = nullptr;
    LONG r = registry::OpenKey(rootKey, subKey, &key);
    if (r != ERROR_SUCCESS) {
        lastResult_ = r;
        lastType_ = 0;
        lastSize_ = 0;
        return false;
    }
    ReplaceCurrentKey(key);
    return true;
}

bool CRegistry::OpenSubKey(const std::string& subKey) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    // The sub-key is opened relative to the current key, so that key may be released only
    // afterwards.
    HKEY key = nullptr;
    lastResult_ = registry::OpenKey(currentKey_, subKey, &key);
    if (lastResult_ != ERROR_SUCCESS) return false;
    ReplaceCurrentKey(key);
    return true;
}

bool CRegistry::ValueExists(const std::string& name) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    // No type, buffer or size is asked for; only the status matters.
    lastResult_ = registry::QueryValue(currentKey_, name, nullptr, nullptr, nullptr);
    return lastResult_ == ERROR_SUCCESS;
}

bool CRegistry::CreateKey(HKEY rootKey, const std::string& subKey) {
    HKEY key = nullptr;
    lastResult_ = registry::CreateKey(rootKey, subKey, &key);
    if (lastResult_ != ERROR_SUCCESS) return false;
    ReplaceCurrentKey(key);
    return true;
}

bool CRegistry::Open(HKEY rootKey, const std::string& subKey) {
    // The path is stored before the key is opened and stays even when opening fails. The other
    // opening methods do not change it, so it need not name the current key.
    keyPath_ = subKey;
    HKEY key = nullptr;
    lastResult_ = registry::OpenKey(rootKey, subKey, &key);
    if (lastResult_ != ERROR_SUCCESS) return false;
    ReplaceCurrentKey(key);
    return true;
}

void CRegistry::Close() {
    if (currentKey_) registry::CloseKey(currentKey_);
    // Null marks the key as closed, so the destructor may run after an explicit Close without
    // closing it twice.
    currentKey_ = nullptr;
}

bool CRegistry::DeleteValue(const std::string& name) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    lastResult_ = registry::DeleteValue(currentKey_, name);
    return lastResult_ == ERROR_SUCCESS;
}

// Works from the root key passed in, so it needs no current key and does not change it.
bool CRegistry::DeleteKey(HKEY rootKey, const std::string& subKey) {
    lastResult_ = registry::DeleteKey(rootKey, subKey);
    return lastResult_ == ERROR_SUCCESS;
}

bool CRegistry::WriteInt(const std::string& name, int value) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    // A negative number is stored as its unsigned bit pattern, -1 as 0xFFFFFFFF, and ReadInt casts
    // it back.
    lastResult_ = registry::SetDword(currentKey_, name, static_cast<DWORD>(value));
    return lastResult_ == ERROR_SUCCESS;
}

bool CRegistry::WriteDword(const std::string& name, DWORD value) {
    // Records nothing, unlike the other writes.
    if (!currentKey_) return false;
    return registry::SetDword(currentKey_, name, value) == ERROR_SUCCESS;
}

bool CRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    lastResult_ = registry::SetString(currentKey_, name, value);
    return lastResult_ == ERROR_SUCCESS;
}

// Common end of the collection, rectangle and point writes. The size is checked before the
// registry is touched, so an oversized collection leaves the stored value as it was. With the
// two-byte count, the limit of 4095 bytes admits 4093 BYTEs or 1023 DWORDs.
bool CRegistry::WriteBinary(const std::string& name, const std::string& bytes) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    if (bytes.size() > kMaxCollectionBytes) {
        lastResult_ = ERROR_INVALID_PARAMETER;
        return false;
    }
    lastResult_ = registry::SetValue(currentKey_, name, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                                     static_cast<DWORD>(bytes.size()));
    return lastResult_ == ERROR_SUCCESS;
}

bool CRegistry::WriteStringList(const std::string& name, const std::list<std::string>& list) {
    return WriteBinary(name, SerialiseStrings(list));
}
bool CRegistry::WriteByteArray(const std::string& name, const std::vector<BYTE>& array) {
    return WriteBinary(name, SerialiseNumbers(array));
}
bool CRegistry::WriteDwordArray(const std::string& name, const std::vector<DWORD>& array) {
    return WriteBinary(name, SerialiseNumbers(array));
}
bool CRegistry::WriteWordArray(const std::string& name, const std::vector<WORD>& array) {
    return WriteBinary(name, SerialiseNumbers(array));
}
bool CRegistry::WriteStringArray(const std::string& name, const std::vector<std::string>& array) {
    return WriteBinary(name, SerialiseStrings(array));
}

// The order is top, bottom, left, right, then a filler 0. ReadRect takes the elements by the same
// indices, so both must change together.
bool CRegistry::WriteRect(const std::string& name, const RECT& r) {
    return WriteBinary(name, FiveDwords(static_cast<DWORD>(r.top), static_cast<DWORD>(r.bottom),
                                        static_cast<DWORD>(r.left), static_cast<DWORD>(r.right), 0));
}

bool CRegistry::WritePoint(const std::string& name, const POINT& p) {
    // The coordinates are the first two elements; the three zeros only fill the shared
    // five-element form.
    return WriteBinary(name, FiveDwords(static_cast<DWORD>(p.x), static_cast<DWORD>(p.y), 0, 0, 0));
}

bool CRegistry::ReadInt(const std::string& name, int& value) {
    // A local takes the number, so value changes only after a successful read.
    DWORD d = 0;
    if (!ReadDword(name, d)) return false;
    value = static_cast<int>(d);
    return true;
}

bool CRegistry::ReadDword(const std::string& name, DWORD& value) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    // Zeroed first, so bytes the query does not fill count as 0.
    BYTE buf[4] = {0, 0, 0, 0};
    DWORD type = 0, size = sizeof buf;
    lastResult_ = registry::QueryValue(currentKey_, name, &type, buf, &size);
    // Type and size are recorded even when the query fails, whereas ReadString records them only
    // on success.
    lastType_ = type;
    lastSize_ = size;
    if (lastResult_ != ERROR_SUCCESS) return false;
    // Assembled low byte first, whatever the byte order of the machine: 10 01 00 00 gives 0x110,
    // or 272. The type is not checked.
    value = static_cast<DWORD>(buf[0]) | (static_cast<DWORD>(buf[1]) << 8) | (static_cast<DWORD>(buf[2]) << 16) |
            (static_cast<DWORD>(buf[3]) << 24);
    return true;
}

bool CRegistry::ReadString(const std::string& name, std::string& value) {
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    std::vector<BYTE> data;
    DWORD type = 0;
    lastResult_ = registry::QueryValue(currentKey_, name, &type, data);
    if (lastResult_ != ERROR_SUCCESS) return false;
    lastType_ = type;
    lastSize_ = static_cast<DWORD>(data.size());
    const char* p = reinterpret_cast<const char*>(data.data());
    // The search for the NUL is bounded by the data size, because stored data need not end in one.
    value.assign(p, strnlen(p, data.size()));
    return true;
}

// Fetches the whole value and then applies the size limit. With record false the last type and
// size keep their earlier values, as the rectangle and point reads want; lastResult_ is set either
// way.
bool CRegistry::ReadBinary(const std::string& name, DWORD maxBytes, std::string& bytes, bool& isBinary, bool record) {
    isBinary = false;
    if (!currentKey_) {
        lastResult_ = ERROR_INVALID_HANDLE;
        return false;
    }
    std::vector<BYTE> data;
    DWORD type = 0;
    LONG r = registry::QueryValue(currentKey_, name, &type, data);
    // A value that was found but is too long is reported as a failure of its own, before its type
    // is looked at.
    if (r == ERROR_SUCCESS && data.size() > maxBytes) r = ERROR_MORE_DATA;
    lastResult_ = r;
    if (record) {
        lastType_ = type;
        lastSize_ = static_cast<DWORD>(data.size());
    }
    if (r != ERROR_SUCCESS) return false;
    isBinary = type == REG_BINARY;
    if (isBinary) bytes.assign(data.begin(), data.end());
    return true;
}

namespace {

// Shared tail of the collection reads: a value that does not parse is refused
// and leaves the collection untouched.
template <typename Container>
bool Assign(std::optional<Container> loaded, Container& out, bool keepCount, LONG& result) {
    if (!loaded) {
        result = ERROR_INVALID_DATA;
        return false;
    }
    // The size on entry decides how much is kept. An array of 3 reading 5 stored elements keeps
    // the first 3; reading 2, it gets an empty third one. An array passed in empty therefore ends
    // empty, so callers size it first.
    std::size_t count = out.size();
    out = std::move(*loaded);
    if (keepCount) out.resize(count);
    return true;
}

}  // namespace

// The loader's answer becomes the result for a binary value. For another type the loader is not
// called and the read still counts as found, so success alone does not show that the collection
// was filled.
bool CRegistry::ReadCollection(const std::string& name, const std::function<bool(const std::string&)>& load) {
    std::string bytes;
    bool isBinary = false;
    if (!ReadBinary(name, kMaxCollectionBytes, bytes, isBinary, true)) return false;
    return !isBinary || load(bytes);
}

bool CRegistry::ReadStringList(const std::string& name, std::list<std::string>& out) {
    return ReadCollection(name, [&](const std::string& bytes) {
        // A list is replaced whole, whatever its length was; the array reads below pass true and
        // keep their element count.
        return Assign(LoadStrings<std::list<std::string>>(bytes), out, false, lastResult_);
    });
}

bool CRegistry::ReadByteArray(const std::string& name, std::vector<BYTE>& out) {
    return ReadCollection(
        name, [&](const std::string& bytes) { return Assign(LoadNumbers<BYTE>(bytes), out, true, lastResult_); });
}

bool CRegistry::ReadDwordArray(const std::string& name, std::vector<DWORD>& out) {
    return ReadCollection(
        name, [&](const std::string& bytes) { return Assign(LoadNumbers<DWORD>(bytes), out, true, lastResult_); });
}

bool CRegistry::ReadWordArray(const std::string& name, std::vector<WORD>& out) {
    return ReadCollection(
        name, [&](const std::string& bytes) { return Assign(LoadNumbers<WORD>(bytes), out, true, lastResult_); });
}

bool CRegistry::ReadStringArray(const std::string& name, std::vector<std::string>& out) {
    return ReadCollection(name, [&](const std::string& bytes) {
        return Assign(LoadStrings<std::vector<std::string>>(bytes), out, true, lastResult_);
    });
}

bool CRegistry::ReadFiveDwords(const std::string& name, std::vector<DWORD>& values) {
    std::string bytes;
    bool isBinary = false;
    // The expected form is 22 bytes. A value over 30 bytes ends in ERROR_MORE_DATA, while one
    // within the limit that is not exactly five DWORDs ends in ERROR_INVALID_DATA.
    if (!ReadBinary(name, 30, bytes, isBinary, false)) return false;
    if (!isBinary) return true;
    auto a = LoadNumbers<DWORD>(bytes);
    if (!a || a->size() != 5) {
        lastResult_ = ERROR_INVALID_DATA;
        return false;
    }
    values = std::move(*a);
    return true;
}

bool CRegistry::ReadRect(const std::string& name, RECT& rect) {
    std::vector<DWORD> a;
    if (!ReadFiveDwords(name, a)) return false;
    // An empty array here means a value of another type: it was found, but the rectangle stays as
    // it was.
    if (a.empty()) return true;
    rect.top = static_cast<LONG>(a[0]);
    rect.bottom = static_cast<LONG>(a[1]);
    rect.left = static_cast<LONG>(a[2]);
    rect.right = static_cast<LONG>(a[3]);
    return true;
}

bool CRegistry::ReadPoint(const std::string& name, POINT& point) {
    std::vector<DWORD> a;
    if (!ReadFiveDwords(name, a)) return false;
    // As in ReadRect, nothing was unpacked, so the point keeps its coordinates.
    if (a.empty()) return true;
    point.x = static_cast<LONG>(a[0]);
    point.y = static_cast<LONG>(a[1]);
    return true;
}
