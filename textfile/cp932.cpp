#include "cp932.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cp932 {
namespace {

#if !defined(__SSE2__)
enum ByteKind : unsigned char { kSingle, kLead, kInvalid };

constexpr std::array<unsigned char, 256> byteKinds()
{
    std::array<unsigned char, 256> kinds{};
    for (int b = 0; b < 256; ++b)
        kinds[b] = (b < 0x80 || (b >= 0xA1 && b <= 0xDF))      ? kSingle
                   : isLeadByte(static_cast<unsigned char>(b)) ? kLead
                                                               : kInvalid;
    return kinds;
}

constexpr std::array<bool, 256> trailBytes()
{
    std::array<bool, 256> trail{};
    for (int b = 0x40; b <= 0xFC; ++b)
        trail[b] = b != 0x7F;
    return trail;
}

// From `pos`, which starts a character, a byte at a time; runs of ASCII eight bytes at a time.
std::size_t firstInvalidFrom(const unsigned char* bytes, std::size_t pos, std::size_t size)
{
    static constexpr auto kKinds = byteKinds();
    static constexpr auto kTrail = trailBytes();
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
#endif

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

std::size_t charBytes(std::string_view text, std::size_t pos)
{
    return (isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) ? 2 : 1;
}

// Byte offset just past the first `n` characters (or the text's size).
std::size_t prefixBytes(std::string_view text, std::size_t n)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; count < n && pos < text.size(); ++count)
        pos += charBytes(text, pos);
    return pos;
}

}  // namespace

std::size_t charCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); ++count)
        pos += charBytes(text, pos);
    return count;
}

std::string_view firstChars(std::string_view text, std::size_t n)
{
    return text.substr(0, prefixBytes(text, n));
}

std::string_view lastChars(std::string_view text, std::size_t n)
{
    // Shift_JIS cannot be walked backwards (a trail byte may look like a lead byte),
    // so the character starts are counted from the front.
    const std::size_t count = charCount(text);
    return count <= n ? text : text.substr(prefixBytes(text, count - n));
}

bool containsChar(std::string_view text, char c)
{
    for (std::size_t pos = 0; pos < text.size(); pos += charBytes(text, pos))
        if (text[pos] == c)
            return true;
    return false;
}

// A byte's role depends on the bytes before it (a trail byte may look like a lead byte), but
// only back to the last byte that cannot be a lead: the byte after it always starts a
// character. In a run of lead-looking bytes the first, third, ... are leads and the others
// trails, and after a run of odd length the next byte is a trail too. So 64 bytes at a time
// become bit masks, and the runs are found with carries through additions, with no byte-by-byte
// walk; the only state between blocks is whether the last byte was a lead.
std::size_t firstInvalid(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
#if defined(__SSE2__)
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    constexpr std::uint64_t kOdd = ~kEven;
    std::uint64_t carry = 0;  // 1: the block's first byte is the trail of the lead before it
    // The offset in the block of the first bad byte (a bad trail names its lead, one byte
    // before it, perhaps in the block before: then -1), or 64. Only the first `vectors` 16 bytes
    // are looked at; past them the block counts as NUL bytes.
    const auto firstBad = [&](const unsigned char* block, int vectors) __attribute__((always_inline))->int
    {
        // A range test is an addition that moves the range to the lowest signed bytes and one
        // comparison.
        const auto in = [](__m128i v, int low, int high) __attribute__((always_inline))
        {
            return _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - low))),
                                  _mm_set1_epi8(static_cast<char>(-128 + (high - low) + 1)));
        };
        __m128i x[4];
        std::uint64_t leadLike = 0, badStart = 0;
        for (int i = 0; i < vectors; ++i) {
            const __m128i v = x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
            leadLike |= bitsOf(_mm_or_si128(in(v, 0x81, 0x9F), in(v, 0xE0, 0xFC)), i);
            badStart |= bitsOf(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0x80))),
                                                         _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0)))),
                                            in(v, 0xFD, 0xFF)),
                               i);
        }
        if ((leadLike | badStart | carry) == 0)
            return 64;                // no lead, so no trail: each byte is a character of its own
        std::uint64_t goodTrail = 0;  // none past the vectors looked at: NUL bytes are no trails
        for (int i = 0; i < vectors; ++i)
            goodTrail |= bitsOf(_mm_or_si128(in(x[i], 0x40, 0x7E), in(x[i], 0x80, 0xFC)), i);
        const std::uint64_t badTrail = ~goodTrail;
        const std::uint64_t runs = leadLike & ~carry;  // a trail carried in starts no run
        const std::uint64_t starts = runs & ~(runs << 1);
        const std::uint64_t fromEven = runs + (starts & kEven);  // clears the runs from even starts
        const std::uint64_t fromOdd = runs + (starts & kOdd);    // and sets the bit after each
        const std::uint64_t trailsInRuns = (runs & ~fromEven & kOdd) | (runs & ~fromOdd & kEven);
        const std::uint64_t trailsAfterRuns = (fromEven & ~runs & kOdd) | (fromOdd & ~runs & kEven);
        const std::uint64_t trails = trailsInRuns | trailsAfterRuns | carry;
        const std::uint64_t trailErrors = trails & badTrail;
        const std::uint64_t startErrors = ~trails & badStart;
        carry = (runs & ~trailsInRuns) >> 63;
        const int atTrail = trailErrors ? __builtin_ctzll(trailErrors) - 1 : 64;
        const int atStart = startErrors ? __builtin_ctzll(startErrors) : 64;
        return std::min(atTrail, atStart);
    };
    std::size_t pos = 0;
    for (; size - pos >= 64; pos += 64)
        if (const int bad = firstBad(bytes + pos, 4); bad < 64)
            return pos + static_cast<std::size_t>(bad);
    // The rest padded with NUL bytes, valid characters: a lead byte at the very end then has
    // a bad trail after it, as it should.
    if (pos < size || carry) {
        unsigned char last[64] = {};
        std::memcpy(last, bytes + pos, size - pos);
        const int vectors = std::max(1, static_cast<int>((size - pos + 15) / 16));
        if (const int bad = firstBad(last, vectors); bad < 64)
            return pos + static_cast<std::size_t>(bad);
    }
    return size;
#else
    return firstInvalidFrom(bytes, 0, size);
#endif
}

}  // namespace cp932
