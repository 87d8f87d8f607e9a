#include "cp932_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace cp932 {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; at each sequence it cannot take, calls onBad(in, out) which consumes input
    // and appends a replacement.
    template <typename OnBad> std::string run(std::string_view in, OnBad onBad)
    {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 16);
        char buffer[4096];
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG)
                onBad(src, left, out);
        }
        return out;
    }

private:
    iconv_t cd_;
};

std::size_t utf8Length(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

std::string toUtf8(std::string_view bytes)
{
    Converter converter("UTF-8", "CP932");
    return converter.run(bytes, [](char*& src, std::size_t& left, std::string& out) {
        ++src;
        --left;
        out += "\xEF\xBF\xBD";
    });
}

std::string fromUtf8(std::string_view utf8)
{
    Converter converter("CP932", "UTF-8");
    return converter.run(utf8, [](char*& src, std::size_t& left, std::string& out) {
        const std::size_t length = std::min(utf8Length(static_cast<unsigned char>(*src)), left);
        char32_t code = 0xFFFD;
        if (length > 1) {
            code = static_cast<unsigned char>(src[0]) & (0x7F >> length);
            for (std::size_t i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(src[i]) & 0x3F);
        }
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
        out += reference;
        src += length;
        left -= length;
    });
}

}  // namespace cp932
