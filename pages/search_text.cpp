/*
 * Turns a day's HTML into the text the search compares, and folds it by width so that full-width,
 * half-width and ideographic forms meet their common ones. plainText() jumps from one '<' or '&'
 * to the next, dropping tags and comments and decoding references while copying everything else as
 * it is. foldInto() decodes the UTF-8, folds each code point with foldOne() and joins a katakana
 * with a sound mark that follows it in the output. foldedCodePoints() and foldForSearch() give
 * foldInto() a buffer of text.size() code points. queryWords() and holdsEveryWord() split a folded
 * query and test a folded day text against it by byte search.
 */
#include "search_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <endian.h>

#include "utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The full-width katakana of U+FF61..U+FF9F; the two sound marks become the combining ones.
constexpr std::array<char16_t, 63> kHalfKatakana = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
    0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
    0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
    0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
    0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x3099, 0x309A};

constexpr char32_t kVoiced = 0x3099;
constexpr char32_t kSemiVoiced = 0x309A;

// Three ranges fold: the full-width ASCII forms shift down by 0xFEE0 (0xFF21 gives 0x41), the
// ideographic and no-break spaces become a space, and the half-width katakana are looked up in
// kHalfKatakana by their offset from 0xFF61; every other code point comes back as it is.
char32_t foldOne(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    if (c == 0x3000 || c == 0x00A0)
        return U' ';
    if (c >= 0xFF61 && c <= 0xFF9F)
        return kHalfKatakana[c - 0xFF61];
    return c;
}

bool isHaGyou(char32_t c)
{
    return c == 0x30CF || c == 0x30D2 || c == 0x30D5 || c == 0x30D8 || c == 0x30DB;
}

// The composed katakana of `base` and a combining sound mark, or 0 when there is none.
char32_t composed(char32_t base, char32_t mark)
{
    // The semi-voiced mark composes only with the five bases isHaGyou() accepts, two code points
    // on (0x30CF gives 0x30D1). The voiced mark takes the base one code point on for the odd bases
    // 0x30AB..0x30C1, the even 0x30C4..0x30C8 and the same five (0x30AB gives 0x30AC); the switch
    // lists the remaining bases that compose.
    if (mark == kSemiVoiced)
        return isHaGyou(base) ? base + 2 : 0;
    if ((base >= 0x30AB && base <= 0x30C2 && base % 2 == 1) || (base >= 0x30C4 && base <= 0x30C8 && base % 2 == 0) ||
        isHaGyou(base))
        return base + 1;
    switch (base) {
        case 0x30A6:
            return 0x30F4;
        case 0x30EF:
            return 0x30F7;
        case 0x30F0:
            return 0x30F8;
        case 0x30F1:
            return 0x30F9;
        case 0x30F2:
            return 0x30FA;
        case 0x30FD:
            return 0x30FE;
        default:
            return 0;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The code point of a reference's name between '&' and ';', or 0 when it names none.
char32_t referenceCode(std::string_view name)
{
    // Only these six names are known; anything else must be numeric: '#' then decimal digits, or
    // "#x"/"#X" then hex digits.
    static constexpr std::pair<std::string_view, char32_t> kNamed[] = {{"amp", U'&'},  {"lt", U'<'},    {"gt", U'>'},
                                                                       {"quot", U'"'}, {"apos", U'\''}, {"nbsp", 0xA0}};
    for (const auto& [named, code] : kNamed)
        if (name == named)
            return code;
    if (name.size() < 2 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // At most eight digits, so the value built below fits in 32 bits before its range is checked
    // ("#x5B57" gives 0x5B57).
    if (digits.empty() || digits.size() > 8)
        return 0;
    std::uint32_t code = 0;
    for (const char c : digits) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        if (value < 0)
            return 0;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(value);
    }
    // Zero, values past 0x10FFFF and the surrogate range give 0, which plainText() takes as no
    // reference, copying the text as it stands.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return code;
}

// The place of the first '<' or '&' of `html` from `from` on, or html.size(): sixteen bytes at a
// time where the processor allows (find_first_of looks through its set at each byte).
std::size_t nextMark(std::string_view html, std::size_t from)
{
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    for (; from + 16 <= html.size(); from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(html.data() + from));
        // Each byte equal to '<' or '&' sets one bit of the mask; ctz picks the lowest bit, the
        // first such byte of the block.
        if (const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, amp))))
            return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
#endif
    // The bytes after the last whole block of sixteen, or every byte when SSE2 is not there.
    while (from < html.size() && html[from] != '<' && html[from] != '&')
        ++from;
    return from;
}

bool opensTag(std::string_view html, std::size_t at)
{
    // A '<' at the last byte, or before anything but a letter, '/', '!' or '?', opens no tag, so
    // "a < b" keeps its '<'.
    if (at + 1 >= html.size())
        return false;
    const char next = html[at + 1];
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!' || next == '?';
}

}  // namespace

// One to four bytes by the size of the code point: 0x41 stays one byte, 0x5B57 takes three (0xE5
// 0xAD 0x97).
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string plainText(std::string_view html)
{
    std::string text;
    text.reserve(html.size());
    std::size_t pos = 0;
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '<' && opensTag(html, pos)) {
            // A comment runs to the next "-->", any other tag to the next '>'; when that end is
            // missing the '<' falls through and is copied with the text after it.
            const bool comment = html.substr(pos, 4) == "<!--";
            const std::size_t end = comment ? html.find("-->", pos + 4) : html.find('>', pos + 1);
            if (end != std::string_view::npos) {
                pos = end + (comment ? 3 : 1);
                continue;
            }
        } else if (c == '&') {
            const std::size_t end = html.find(';', pos + 1);
            // The ';' must lie within 12 bytes of the '&' ("&#x10FFFF;" spans 9), so a stray '&'
            // and a far ';' are not read as one reference.
            if (end != std::string_view::npos && end - pos <= 12)
                if (const char32_t code = referenceCode(html.substr(pos + 1, end - pos - 1))) {
                    appendUtf8(text, code);
                    pos = end + 1;
                    continue;
                }
        }
        // Up to the next mark that may start a tag or a reference, as it is.
        const std::size_t next = nextMark(html, pos + 1);
        // The search for the next mark starts at pos + 1, so a '<' or '&' that was neither a tag
        // nor a reference is copied and the loop always moves on.
        text.append(html.substr(pos, next - pos));
        pos = next;
    }
    return text;
}

std::size_t foldInto(char32_t* out, std::string_view text)
{
    char32_t* end = out;
    std::size_t pos = 0;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    while (pos < text.size()) {
        // ASCII folds to itself and composes with nothing: sixteen bytes at a time where the
        // processor allows.
        if (byteAt(pos) < 0x80) {
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            while (pos + 16 <= text.size()) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
                if (_mm_movemask_epi8(bytes) != 0)
                    break;
                // No byte had its high bit set, so the sixteen bytes are zero-extended to 16-bit
                // and then 32-bit lanes and stored as sixteen code points (64 bytes) at end.
                const __m128i low = _mm_unpacklo_epi8(bytes, zero);
                const __m128i high = _mm_unpackhi_epi8(bytes, zero);
                auto* to = reinterpret_cast<__m128i*>(end);
                _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
                _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
                _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
                _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
                end += 16;
                pos += 16;
            }
#endif
            // The ASCII bytes before the next non-ASCII byte or the end, one by one; non-ASCII
            // text then goes on to the decode below.
            while (pos < text.size() && byteAt(pos) < 0x80)
                *end++ = static_cast<char32_t>(byteAt(pos++));
            continue;
        }
        char32_t decoded = 0;
        // The kana and the common kanji: three bytes, checked as decode() would (four read at
        // once where the text has them).
        std::uint32_t bytes = 0;
        // Read little-endian so that the first byte is the lowest; the mask below ignores a fourth
        // byte. With fewer than three bytes left, bytes stays 0, fails the check and goes to
        // utf8::decode.
        if (pos + 4 <= text.size()) {
            std::memcpy(&bytes, text.data() + pos, 4);
            bytes = le32toh(bytes);
        } else if (pos + 3 <= text.size()) {
            bytes = byteAt(pos) | byteAt(pos + 1) << 8 | byteAt(pos + 2) << 16;
        }
        // The lead byte must be 1110xxxx and the next two 10xxxxxx; E5 AD 97 gives 0x5B57.
        // Overlong forms below 0x800 and surrogates are refused and left to utf8::decode.
        if ((bytes & 0xC0C0F0u) == 0x8080E0u) {
            decoded = (bytes & 0x0Fu) << 12 | (bytes >> 2 & 0xFC0u) | (bytes >> 16 & 0x3Fu);
            if (decoded < 0x800 || (decoded >= 0xD800 && decoded <= 0xDFFF))
                decoded = 0;
        }
        if (decoded != 0) {
            pos += 3;
            // From the ideographic comma to the forms before the full-width ones, none folds or
            // composes but the two sound marks.
            if (decoded > 0x3000 && decoded < 0xFF01 && decoded != kVoiced && decoded != kSemiVoiced) {
                *end++ = decoded;
                continue;
            }
        } else {
            const utf8::Decoded c = utf8::decode(text, pos);  // U+FFFD for each byte that is not UTF-8
            pos += c.length;
            decoded = c.code;
        }
        const char32_t code = foldOne(decoded);
        // A mark composes only with the code point written just before it, so one at the start of
        // the output stays a mark. When composed() gives 0 the mark is written on its own: 0x30AB
        // followed by 0x3099 becomes 0x30AC in place.
        if ((code == kVoiced || code == kSemiVoiced) && end != out)
            if (const char32_t both = composed(end[-1], code)) {
                end[-1] = both;
                continue;
            }
        *end++ = code;
    }
    // The count written, at most text.size() since every code point used at least one byte.
    return static_cast<std::size_t>(end - out);
}

std::u32string foldedCodePoints(std::string_view text)
{
    // text.size() code points are always room enough, as each takes at least one byte; the string
    // is then cut to the count foldInto() wrote.
    std::u32string folded(text.size(), U'\0');
    folded.resize(foldInto(folded.data(), text));
    return folded;
}

std::string foldForSearch(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (const char32_t code : foldedCodePoints(text))
        appendUtf8(folded, code);
    return folded;
}

std::vector<std::string> queryWords(std::string_view folded)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < folded.size()) {
        // Only ASCII blanks split words; an ideographic space in a query was already folded to '
        // '.
        while (pos < folded.size() && isBlank(folded[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < folded.size() && !isBlank(folded[pos]))
            ++pos;
        if (pos > start)
            words.emplace_back(folded.substr(start, pos - start));
    }
    return words;
}

bool holdsEveryWord(std::string_view folded, const std::vector<std::string>& words)
{
    for (const std::string& word : words)
        if (folded.find(word) == std::string_view::npos)
            return false;
    // With no words this is false, so an empty or all-blank query matches no day. Byte search
    // finds a UTF-8 word only where a character starts, since a lead or ASCII byte never equals a
    // continuation byte.
    return !words.empty();
}
