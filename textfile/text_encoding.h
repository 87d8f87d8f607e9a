#pragma once
// The character rules of a folder's text, chosen once per run: how characters are counted and
// stepped over, the Japanese pieces mirelta writes into pages, and conversion to and from UTF-8
// for what people read. Page text passes through as bytes; only these rules look at byte values.

#include <cstddef>
#include <string>
#include <string_view>

class TextEncoding {
public:
    // The Japanese pieces of the page lines, in this encoding.
    struct Pieces {
        std::string_view year;               // 年
        std::string_view month;              // 月
        std::string_view dayClose;           // 日</a>（
        std::string_view weekdayClose;       // ）</h4>
        std::string_view monthHeadingClose;  // 月の日記</h3>
    };

    virtual ~TextEncoding() = default;

    // "cp932" or "utf-8".
    virtual std::string_view name() const = 0;

    // Number of characters in `text`; a byte that starts no valid character counts as one.
    virtual std::size_t charCount(std::string_view text) const = 0;
    // The first `n` characters of `text`, or all of it when it is shorter.
    virtual std::string_view firstChars(std::string_view text, std::size_t n) const = 0;
    // The last `n` characters of `text`, or all of it when it is shorter.
    virtual std::string_view lastChars(std::string_view text, std::size_t n) const = 0;
    // True when `text` holds the one-byte character `c` as a character of its own.
    virtual bool containsChar(std::string_view text, char c) const = 0;
    // Offset of the first byte that starts no valid character of this encoding, or text.size().
    virtual std::size_t firstInvalid(std::string_view text) const = 0;

    virtual const Pieces& pieces() const = 0;

    // Text in this encoding as UTF-8; what cannot be decoded becomes U+FFFD. Never throws.
    virtual std::string toUtf8(std::string_view bytes) const noexcept = 0;
    // The same text as a view: `bytes` themselves where they are UTF-8 already, else toUtf8's
    // text kept in `room` (the view lasts as long as both do). Never throws.
    virtual std::string_view utf8Of(std::string_view bytes, std::string& room) const noexcept
    {
        room = toUtf8(bytes);
        return room;
    }
    // UTF-8 text in this encoding; a character the encoding cannot hold becomes an HTML
    // character reference such as "&#x1F600;", so nothing is lost. Never throws.
    virtual std::string fromUtf8(std::string_view utf8) const noexcept = 0;
};

// Code page 932 (Shift_JIS with the Microsoft extensions).
const TextEncoding& cp932Encoding();
// UTF-8; characters are Unicode code points.
const TextEncoding& utf8Encoding();
