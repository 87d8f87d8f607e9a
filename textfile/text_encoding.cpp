/*
 * Provides the two TextEncoding rule sets, each as one static object built on first use and shared
 * for the whole run. The cp932 one forwards every question to the cp932 functions and codec. It
 * keeps the base class's utf8Of, so it always converts into the caller's room. The UTF-8 one
 * forwards counting and scanning to the utf8 functions, while its conversions copy valid text and
 * rebuild only text with bad bytes.
 */
#include "text_encoding.h"

#include "cp932.h"
#include "cp932_codec.h"
#include "utf8.h"

namespace {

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
    std::size_t firstInvalid(std::string_view text) const override { return cp932::firstInvalid(text); }
    const Pieces& pieces() const override
    {
        // The views point into string literals, so the returned reference stays valid for the
        // whole run.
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
    std::string_view utf8Of(std::string_view bytes, std::string& room) const noexcept override
    {
        // Valid bytes come back as the same view, with no copy; only text with a bad byte is
        // rebuilt in room.
        if (utf8::firstInvalid(bytes) == bytes.size())
            return bytes;
        room = toUtf8(bytes);
        return room;
    }
    std::string toUtf8(std::string_view bytes) const noexcept override
    {
        try {
            // Most text is valid: copied whole; only text with a bad byte is rebuilt.
            const std::size_t bad = utf8::firstInvalid(bytes);
            if (bad == bytes.size())
                return std::string(bytes);
            std::string text;
            // Each stray byte grows by two, so this reserve fits exactly one bad byte; further bad
            // bytes make the string grow.
            text.reserve(bytes.size() + 2);
            text.append(bytes.substr(0, bad));
            for (std::size_t pos = bad; pos < bytes.size();) {
                const std::size_t length = utf8::sequenceLength(bytes, pos);
                // A length of 1 on a byte of 0x80 or above marks a byte that starts no valid
                // sequence, and it becomes one fixed three-byte sequence. For "ab\xFF", bad is 2,
                // so "ab" is copied and the last byte is replaced.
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
            // UTF-8 into UTF-8 is a plain copy, so bytes that are not valid UTF-8 pass through
            // unchanged.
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
