// Little-endian float32/int32 copies at a running offset: the byte forms of
// objects stored inside larger binary records.
#pragma once

#include <cstdint>
#include <cstring>

namespace byteio {

inline void PutFloat(char* buffer, int& offset, float v) {
    std::memcpy(buffer + offset, &v, 4);  // the program runs on little-endian machines only
    offset += 4;
}
inline float GetFloat(const char* buffer, int& offset) {
    float v;
    std::memcpy(&v, buffer + offset, 4);
    offset += 4;
    return v;
}
inline void PutInt(char* buffer, int& offset, std::int32_t v) {
    std::memcpy(buffer + offset, &v, 4);
    offset += 4;
}
inline std::int32_t GetInt(const char* buffer, int& offset) {
    std::int32_t v;
    std::memcpy(&v, buffer + offset, 4);
    offset += 4;
    return v;
}
// True when `need` bytes starting at offset lie inside a buffer of `size` bytes.
inline bool Fits(std::size_t size, int offset, std::size_t need) {
    return offset >= 0 && static_cast<std::size_t>(offset) <= size &&
           need <= size - static_cast<std::size_t>(offset);
}

}  // namespace byteio

static_assert(sizeof(float) == 4 && sizeof(std::int32_t) == 4);
