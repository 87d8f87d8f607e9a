#include "text_encoding.h"

#include "cp932.h"
#include "cp932_codec.h"
#include "utf8.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Code page 932 by its byte ranges: one-byte characters 0x00-0x7F and 0xA1-0xDF, a lead byte
// 0x81-0x9F or 0xE0-0xFC followed by a trail byte 0x40-0x7E or 0x80-0xFC. Runs of ASCII are
// stepped over eight bytes at a time.
enum ByteKind : unsigned char { kSingle, kLead, kInvalid };

constexpr std::array<unsigned char, 256> cp932ByteKinds()
{
    std::array<unsigned char, 256> kinds{};
    for (int b = 0; b < 256; ++b)
        kinds[b] = (b < 0x80 || (b >= 0xA1 && b <= 0xDF))             ? kSingle
                   : cp932::isLeadByte(static_cast<unsigned char>(b)) ? kLead
                                                                      : kInvalid;
    return kinds;
}

constexpr std::array<bool, 256> cp932TrailBytes()
{
    std::array<bool, 256> trail{};
    for (int b = 0x40; b <= 0xFC; ++b)
        trail[b] = b != 0x7F;
    return trail;
}

std::size_t cp932FirstInvalid(std::string_view text)
{
    static constexpr auto kKinds = cp932ByteKinds();
    static constexpr auto kTrail = cp932TrailBytes();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        const unsigned char b = bytes[pos];
        if (b < 0x80) {
            ++pos;
            while (size - pos >= 8) {
                std::uint64_t word;
                std::memcpy(&word, bytes + pos, 8);
                if (word & 0x8080808080808080u)
                    break;
                pos += 8;
            }
            continue;
        }
        const unsigned char kind = kKinds[b];
        if (kind == kSingle) {
            ++pos;
        } else if (kind == kLead && pos + 1 < size && kTrail[bytes[pos + 1]]) {
            pos += 2;
        } else {
            return pos;
        }
    }
    return size;
}

class Cp932Encoding final : public TextEncoding {
public:
    std::string_view name() const override { return "cp932"; }
    std::size_t charCount(std::string_view text) const override { return cp932::charCount(text); }
    std::string_view firstChars(std::string_view text, std::size_t n) const override
    {
        return cp932::firstChars(text, n);
    }
    std::string_view lastChars(std::string_view text, std::size_t n) const override
    {
        return cp932::lastChars(text, n);
    }
    bool containsChar(std::string_view text, char c) const override { return cp932::containsChar(text, c); }
    std::size_t firstInvalid(std::string_view text) const override { return cp932FirstInvalid(text); }
    const Pieces& pieces() const override
    {
        static const Pieces pieces{
            "\x94\x4E",                              // 年
            "\x8C\x8E",                              // 月
            "\x93\xFA</a>\x81\x69",                  // 日</a>（
            "\x81\x6A</h4>",                         // ）</h4>
            "\x8C\x8E\x82\xCC\x93\xFA\x8B\x4C</h3>"  // 月の日記</h3>
        };
        return pieces;
    }
    // The codec never throws: without the system's conversion it keeps ASCII and marks the rest.
    std::string toUtf8(std::string_view bytes) const noexcept override { return cp932::toUtf8(bytes); }
    std::string fromUtf8(std::string_view utf8) const noexcept override { return cp932::fromUtf8(utf8); }
};

class Utf8Encoding final : public TextEncoding {
public:
    std::string_view name() const override { return "utf-8"; }
    std::size_t charCount(std::string_view text) const override { return utf8::charCount(text); }
    std::string_view firstChars(std::string_view text, std::size_t n) const override
    {
        return utf8::firstChars(text, n);
    }
    std::string_view lastChars(std::string_view text, std::size_t n) const override { return utf8::lastChars(text, n); }
    // In UTF-8 every byte below 0x80 is a character of its own.
    bool containsChar(std::string_view text, char c) const override { return text.find(c) != std::string_view::npos; }
    std::size_t firstInvalid(std::string_view text) const override { return utf8::firstInvalid(text); }
    const Pieces& pieces() const override
    {
        static const Pieces pieces{"年", "月", "日</a>（", "）</h4>", "月の日記</h3>"};
        return pieces;
    }
    std::string toUtf8(std::string_view bytes) const noexcept override
    {
        try {
            std::string text;
            text.reserve(bytes.size());
            for (std::size_t pos = 0; pos < bytes.size();) {
                const std::size_t length = utf8::sequenceLength(bytes, pos);
                if (length == 1 && static_cast<unsigned char>(bytes[pos]) >= 0x80)
                    text += "\xEF\xBF\xBD";
                else
                    text.append(bytes.substr(pos, length));
                pos += length;
            }
            return text;
        } catch (...) {
            return {};
        }
    }
    std::string fromUtf8(std::string_view utf8) const noexcept override
    {
        try {
            return std::string(utf8);
        } catch (...) {
            return {};
        }
    }
};

}  // namespace

const TextEncoding& cp932Encoding()
{
    static const Cp932Encoding encoding;
    return encoding;
}

const TextEncoding& utf8Encoding()
{
    static const Utf8Encoding encoding;
    return encoding;
}
