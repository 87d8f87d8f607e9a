#include "cp932_codec.h"

#include "utf8.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace cp932 {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    // False when the system has no such conversion (a missing gconv module).
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; at each sequence it cannot take, calls onBad(in, out) which consumes input
    // and appends a replacement.
    template <typename OnBad>
    std::string run(std::string_view in, OnBad onBad)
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

// The character at the start of `utf8` as a character reference, taking its bytes; a byte
// that starts no well-formed sequence becomes U+FFFD on its own.
void appendReference(std::string_view utf8, std::size_t& taken, std::string& out)
{
    const utf8::Decoded character = utf8::decode(utf8, 0);
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(character.code));
    out += reference;
    taken = character.length;
}

// Without a conversion module: ASCII as it stands, every other byte as `replacement`.
std::string asciiOnly(std::string_view bytes, std::string_view replacement)
{
    std::string text;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            text += c;
        else
            text += replacement;
    }
    return text;
}

}  // namespace

std::string toUtf8(std::string_view bytes) noexcept
try {
    Converter converter("UTF-8", "CP932");
    if (!converter.ok())
        return asciiOnly(bytes, "\xEF\xBF\xBD");
    return converter.run(bytes, [](char*& src, std::size_t& left, std::string& out) {
        ++src;
        --left;
        out += "\xEF\xBF\xBD";
    });
} catch (...) {
    return {};
}

std::string fromUtf8(std::string_view utf8) noexcept
try {
    Converter converter("CP932", "UTF-8");
    if (!converter.ok()) {
        // Every character that is not ASCII as a character reference: still nothing is lost.
        std::string out;
        for (std::size_t pos = 0; pos < utf8.size();) {
            if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
                out += utf8[pos++];
                continue;
            }
            std::size_t taken = 1;
            appendReference(utf8.substr(pos), taken, out);
            pos += taken;
        }
        return out;
    }
    return converter.run(utf8, [](char*& src, std::size_t& left, std::string& out) {
        std::size_t taken = 1;
        appendReference(std::string_view(src, left), taken, out);
        src += taken;
        left -= taken;
    });
} catch (...) {
    return {};
}

}  // namespace cp932
