#include "core/FixedField.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 2 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                const std::size_t used = out.size() - dstLeft;
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
                continue;
            }
            ok = false;  // an invalid or incomplete sequence
            break;
        }
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

namespace fixedfield {

bool Put(char* field, std::size_t width, const std::string& utf8) {
    std::memset(field, 0, width);
    std::optional<std::string> gbk = IsAscii(utf8) ? std::optional<std::string>(utf8) : Convert("GBK", "UTF-8", utf8);
    if (!gbk || gbk->find('\0') != std::string::npos || gbk->size() + 1 > width) return false;
    std::memcpy(field, gbk->data(), gbk->size());
    return true;
}

std::optional<std::string> Get(const char* field, std::size_t width) {
    const void* nul = std::memchr(field, 0, width);
    if (!nul) return std::nullopt;
    const std::string gbk(field, static_cast<const char*>(nul) - field);
    if (IsAscii(gbk)) return gbk;
    return Convert("UTF-8", "GBK", gbk);
}

}  // namespace fixedfield
