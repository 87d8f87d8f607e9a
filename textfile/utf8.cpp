#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace utf8 {
namespace {

using detail::kLeads;
using detail::Lead;

// Past the ASCII bytes from `pos` on, sixteen at a time; stops at most 15 bytes before the end.
std::size_t skipAscii(const unsigned char* bytes, std::size_t pos, std::size_t size)
{
#if defined(__SSE2__)
    for (; size - pos >= 16; pos += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
        if (const int high = _mm_movemask_epi8(x))
            return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
    }
#else
    for (; size - pos >= 8; pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + pos, 8);
        if (word & 0x8080808080808080u)
            break;
    }
#endif
    return pos;
}

#if defined(__SSE2__)
// 0xFF in each byte of `x` that lies in [low, high].
inline __m128i inRange(__m128i x, unsigned char low, unsigned char high)
{
    const __m128i shifted = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(low)));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, _mm_set1_epi8(static_cast<char>(high - low))), shifted);
}

inline std::uint64_t bitsOf(__m128i hits, int block)
{
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * block);
}
#endif

// From `pos`, which starts a character, one character at a time; runs of ASCII sixteen bytes
// at a time.
std::size_t firstInvalidFrom(const unsigned char* bytes, std::size_t pos, std::size_t size)
{
    while (pos < size) {
        const unsigned char b = bytes[pos];
        if (b < 0x80) {
            pos = skipAscii(bytes, pos + 1, size);
            continue;
        }
        const Lead lead = kLeads[b];
        if (lead.length == 0 || size - pos < lead.length || bytes[pos + 1] < lead.low || bytes[pos + 1] > lead.high)
            return pos;
        if (lead.length >= 3 && (bytes[pos + 2] & 0xC0) != 0x80)
            return pos;
        if (lead.length == 4 && (bytes[pos + 3] & 0xC0) != 0x80)
            return pos;
        pos += lead.length;
    }
    return size;
}

bool hasNonAscii(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t pos = skipAscii(bytes, 0, text.size());
    return std::any_of(bytes + pos, bytes + text.size(), [](unsigned char b) { return b >= 0x80; });
}

// The first character that starts at or before `pos`: no more than three continuation bytes
// stand before a position in text that was valid up to it.
std::size_t walkFrom(const unsigned char* bytes, std::size_t pos, std::size_t size)
{
    for (int back = 0; back < 4 && pos > 0; ++back)
        if ((bytes[--pos] & 0xC0) != 0x80)
            break;
    return firstInvalidFrom(bytes, pos, size);
}

// In UTF-8 each byte says what it is, so 64 bytes at a time become bit masks (a bit a byte): the
// continuation bytes must be exactly those the lead bytes ask for, the second bytes after E0,
// ED, F0 and F4 within their narrower ranges, and no other byte above 0x7F. A block that fails is
// walked again byte by byte, from the start of its first character, to find the byte to name.
struct Carry {
    std::uint64_t needed = 0;  // continuation bytes the block before asks of this one
    std::uint64_t narrow = 0;  // its last byte was E0, ED, F0 or F4 (bit 0, 1, 2, 3)
};

// The masks of one block. The narrow ones (the last six) are filled only when the block or the
// carry holds such a lead: they are rare.
struct Masks {
    std::uint64_t high = 0;          // 0x80-0xFF
    std::uint64_t continuation = 0;  // 0x80-0xBF
    std::uint64_t leads = 0;         // 0xC2-0xF4
    std::uint64_t longer = 0;        // 0xE0-0xF4
    std::uint64_t lead4 = 0;         // 0xF0-0xF4
    std::uint64_t below90 = 0;       // 0x80-0x8F
    std::uint64_t belowA0 = 0;       // 0x80-0x9F
    std::uint64_t e0 = 0, ed = 0, f0 = 0, f4 = 0;
};

[[gnu::always_inline]] inline bool narrowNeeded(std::uint64_t narrowAny, const Carry& carry)
{
    return narrowAny != 0 || carry.narrow != 0;
}

// Whether the block's masks fit together and with the carry; sets the carry for the next block.
[[gnu::always_inline]] inline bool masksAreValid(const Masks& m, Carry& carry)
{
    const std::uint64_t needed = carry.needed | (m.leads << 1) | (m.longer << 2) | (m.lead4 << 3);
    const std::uint64_t afterE0 = (m.e0 << 1) | (carry.narrow & 1);
    const std::uint64_t afterED = (m.ed << 1) | ((carry.narrow >> 1) & 1);
    const std::uint64_t afterF0 = (m.f0 << 1) | ((carry.narrow >> 2) & 1);
    const std::uint64_t afterF4 = (m.f4 << 1) | ((carry.narrow >> 3) & 1);
    const std::uint64_t bad = (needed ^ m.continuation) | (m.high & ~m.continuation & ~m.leads) |
                              (afterE0 & m.belowA0) | (afterED & m.continuation & ~m.belowA0) | (afterF0 & m.below90) |
                              (afterF4 & m.continuation & ~m.below90);
    carry.needed = (m.leads >> 63) | (m.longer >> 62) | (m.lead4 >> 61);
    carry.narrow = (m.e0 >> 63) | ((m.ed >> 63) << 1) | ((m.f0 >> 63) << 2) | ((m.f4 >> 63) << 3);
    return bad == 0;
}

#if defined(__SSE2__)
// Only the first `vectors` 16 bytes of the block are looked at; past them it counts as NUL bytes.
[[gnu::always_inline]] inline bool blockIsValidSse2(const unsigned char* block, int vectors, Carry& carry)
{
    __m128i x[4];
    Masks m;
    for (int i = 0; i < vectors; ++i) {
        x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        m.high |= bitsOf(x[i], i);
    }
    if (m.high == 0 && carry.needed == 0)
        return true;  // ASCII only
    // Signed comparisons: 0x80-0xFF are the negative bytes.
    const auto signedByte = [](int b) { return _mm_set1_epi8(static_cast<char>(b)); };
    const auto is = [&](__m128i v, int byte) { return _mm_cmpeq_epi8(v, signedByte(byte)); };
    std::uint64_t narrowAny = 0;
    for (int i = 0; i < vectors; ++i) {
        const __m128i v = x[i];
        const __m128i belowF5 = _mm_cmplt_epi8(v, signedByte(0xF5));
        m.continuation |= bitsOf(_mm_cmplt_epi8(v, signedByte(0xC0)), i);  // 0x80-0xBF
        m.leads |= bitsOf(_mm_and_si128(_mm_cmpgt_epi8(v, signedByte(0xC1)), belowF5), i);
        m.longer |= bitsOf(_mm_and_si128(_mm_cmpgt_epi8(v, signedByte(0xDF)), belowF5), i);
        m.lead4 |= bitsOf(_mm_and_si128(_mm_cmpgt_epi8(v, signedByte(0xEF)), belowF5), i);
        narrowAny |=
            bitsOf(_mm_or_si128(_mm_or_si128(is(v, 0xE0), is(v, 0xED)), _mm_or_si128(is(v, 0xF0), is(v, 0xF4))), i);
    }
    if (narrowNeeded(narrowAny, carry)) {
        for (int i = 0; i < vectors; ++i) {
            m.below90 |= bitsOf(_mm_cmplt_epi8(x[i], signedByte(0x90)), i);  // with the continuation mask: 0x80-0x8F
            m.belowA0 |= bitsOf(_mm_cmplt_epi8(x[i], signedByte(0xA0)), i);
            m.e0 |= bitsOf(is(x[i], 0xE0), i);
            m.ed |= bitsOf(is(x[i], 0xED), i);
            m.f0 |= bitsOf(is(x[i], 0xF0), i);
            m.f4 |= bitsOf(is(x[i], 0xF4), i);
        }
        m.below90 &= m.continuation;
        m.belowA0 &= m.continuation;
    }
    return masksAreValid(m, carry);
}
#endif

std::size_t firstInvalidBaseline(const unsigned char* bytes, std::size_t size)
{
#if defined(__SSE2__)
    Carry carry;
    std::size_t pos = 0;
    for (; size - pos >= 64; pos += 64)
        if (!blockIsValidSse2(bytes + pos, 4, carry))
            return walkFrom(bytes, pos, size);
    // The rest padded with NUL bytes: a character cut at the end then lacks its continuation.
    if (pos < size || carry.needed) {
        unsigned char last[64] = {};
        std::memcpy(last, bytes + pos, size - pos);
        if (!blockIsValidSse2(last, std::max(1, static_cast<int>((size - pos + 15) / 16)), carry))
            return walkFrom(bytes, pos, size);
    }
    return size;
#else
    return firstInvalidFrom(bytes, 0, size);
#endif
}

#if defined(__x86_64__)
// With AVX2, each byte is judged with the three bytes before it, 32 bytes at a time, by table
// look-ups instead of masks: the high four bits of the byte before, its low four bits, and the
// high four bits of the byte itself each select the faults that pair could be, and a fault is
// real when all three agree. What a pair cannot tell (a third or fourth byte of a sequence that
// lacks its lead, or a lead that lacks it) comes from the leads two and three bytes back.
enum : char {
    kTooShort = 0x01,        // a lead followed by no continuation byte
    kTooLong = 0x02,         // a continuation byte after no lead
    kOverlong3 = 0x04,       // E0 80-9F
    kTooLarge = 0x08,        // above U+10FFFF: F4 90-BF, F5-FF
    kSurrogate = 0x10,       // ED A0-BF
    kOverlong2 = 0x20,       // C0, C1
    kTooLarge1000 = 0x40,    // F5-FF 80-8F
    kOverlong4 = 0x40,       // F0 80-8F
    kTwoConts = char(0x80),  // a continuation byte after a continuation byte
    kCarry = kTooShort | kTooLong | kTwoConts,
};

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i bothLanes(const char (&table)[16])
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// Each byte of `input` with the byte `N` places before it, the first ones from the end of `before`.
template <int N>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i shifted(__m256i input, __m256i before)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(before, input, 0x21), 16 - N);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i highHalves(__m256i v)
{
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// Non-zero in each byte of `input` that breaks the rules, given the 32 bytes before it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i faultsOf(__m256i input, __m256i before)
{
    static constexpr char kFirstHigh[16] = {
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,
        kTooLong,  // ASCII
        kTwoConts,
        kTwoConts,
        kTwoConts,
        kTwoConts,                                           // continuation
        kTooShort | kOverlong2,                              // C0-CF
        kTooShort,                                           // D0-DF
        kTooShort | kOverlong3 | kSurrogate,                 // E0-EF
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4,  // F0-FF
    };
    static constexpr char kFirstLow[16] = {
        kCarry | kOverlong3 | kOverlong2 | kOverlong4,
        kCarry | kOverlong2,
        kCarry,
        kCarry,
        kCarry | kTooLarge,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
        kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000,
    };
    static constexpr char kSecondHigh[16] = {
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,  // 80-8F
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                   // 90-9F
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                   // A0-AF
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                   // B0-BF
        kTooShort,
        kTooShort,
        kTooShort,
        kTooShort,
    };
    const __m256i previous = shifted<1>(input, before);
    const __m256i pairFaults = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(bothLanes(kFirstHigh), highHalves(previous)),
                         _mm256_shuffle_epi8(bothLanes(kFirstLow), _mm256_and_si256(previous, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(bothLanes(kSecondHigh), highHalves(input)));
    // 0x80 where a lead two bytes back (E0 or above) or three back (F0 or above) asks for this
    // byte as its third or fourth: exactly there a continuation byte may follow another.
    const __m256i third = _mm256_subs_epu8(shifted<2>(input, before), _mm256_set1_epi8(char(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(shifted<3>(input, before), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i asked = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(asked, pairFaults);
}

// Non-zero where the last three bytes of `input` start a character that would go on past them.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i cutAtTheEnd(__m256i input)
{
    const __m256i longest =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    return _mm256_subs_epu8(input, longest);
}

struct Avx2Carry {
    __m256i before;  // the last 32 bytes of the block before
    __m256i cut;     // non-zero when those end in the middle of a character
};

[[gnu::target("avx2"), gnu::always_inline]] inline bool blockIsValidAvx2(const unsigned char* block, Avx2Carry& carry)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    if (_mm256_testz_si256(_mm256_or_si256(first, second), _mm256_set1_epi8(char(0x80)))) {
        // ASCII only: wrong only when a character of the block before was cut.
        const bool valid = _mm256_testz_si256(carry.cut, carry.cut);
        carry = {second, _mm256_setzero_si256()};
        return valid;
    }
    const __m256i faults = _mm256_or_si256(faultsOf(first, carry.before), faultsOf(second, first));
    carry = {second, cutAtTheEnd(second)};
    return _mm256_testz_si256(faults, faults);
}

// The block loop of firstInvalidBaseline() with blockIsValidAvx2(): a function of its own, as
// code for AVX2 is inlined only into functions compiled for AVX2.
[[gnu::target("avx2")]] std::size_t firstInvalidAvx2(const unsigned char* bytes, std::size_t size)
{
    Avx2Carry carry{_mm256_setzero_si256(), _mm256_setzero_si256()};
    std::size_t pos = 0;
    for (; size - pos >= 64; pos += 64)
        if (!blockIsValidAvx2(bytes + pos, carry))
            return walkFrom(bytes, pos, size);
    // The rest padded with NUL bytes: a character cut at the end then lacks its continuation.
    if (pos < size || !_mm256_testz_si256(carry.cut, carry.cut)) {
        unsigned char last[64] = {};
        std::memcpy(last, bytes + pos, size - pos);
        if (!blockIsValidAvx2(last, carry))
            return walkFrom(bytes, pos, size);
    }
    return size;
}
#endif

}  // namespace

std::size_t firstInvalid(std::string_view text, ByteScan scan)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
#if defined(__x86_64__)
    if (scan == ByteScan::Avx2)
        return firstInvalidAvx2(bytes, text.size());
#endif
    return firstInvalidBaseline(bytes, text.size());
}

std::size_t firstInvalid(std::string_view text)
{
    return firstInvalid(text, fastestByteScan());
}

bool isValid(std::string_view text)
{
    return firstInvalid(text) == text.size();
}

std::size_t charCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        pos += static_cast<unsigned char>(text[pos]) < 0x80 ? 1 : sequenceLength(text, pos);
    return count;
}

std::string_view firstChars(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; count < n && pos < text.size(); ++count)
        pos += sequenceLength(text, pos);
    return text.substr(0, pos);
}

std::string_view lastChars(std::string_view text, std::size_t n)
{
    // Counted from the front, like code page 932, so that a stray continuation byte is one
    // character here exactly as it is when counting forwards.
    const std::size_t count = charCount(text);
    return count <= n ? text : text.substr(firstChars(text, count - n).size());
}

bool Checker::feed(std::string_view bytes)
{
    if (!valid_)
        return false;
    // The end of a character begun in the piece before, then whole characters by the fast scan;
    // only a character cut at the end of the piece (or a bad byte) is looked at byte by byte.
    const std::size_t pending = std::min<std::size_t>(static_cast<std::size_t>(need_), bytes.size());
    if (!feedBytes(bytes.substr(0, pending)))
        return false;
    const std::string_view rest = bytes.substr(pending);
    const std::size_t whole = firstInvalid(rest);
    if (!nonAscii_)
        nonAscii_ = hasNonAscii(rest.substr(0, whole));
    return feedBytes(rest.substr(whole));
}

bool Checker::feedBytes(std::string_view bytes)
{
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (need_ > 0) {
            if (byte < low_ || byte > high_)
                return valid_ = false;
            low_ = 0x80;
            high_ = 0xBF;
            --need_;
            continue;
        }
        if (byte < 0x80)
            continue;
        nonAscii_ = true;
        const Lead lead = kLeads[byte];
        if (lead.length == 0)
            return valid_ = false;
        need_ = lead.length - 1;
        low_ = lead.low;
        high_ = lead.high;
    }
    return true;
}

}  // namespace utf8
