#include "cp932.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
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
    // A step a character, its length looked up; a lead that is the last byte is a character of
    // its own, as charBytes() has it, and only steps past the end.
    static constexpr auto kBytes = [] {
        std::array<unsigned char, 256> bytes{};
        for (unsigned b = 0; b < 256; ++b)
            bytes[b] = isLeadByte(static_cast<unsigned char>(b)) ? 2 : 1;
        return bytes;
    }();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t pos = 0;
    std::size_t count = 0;
#if defined(__SSE2__)
    // Sixty-four bytes at a time, without walking from character to character. A byte that
    // follows a byte outside the lead range starts a character, so each run of lead-range bytes
    // begins with a lead (unless the block before ended in a lead, whose trail the run's first
    // byte is), and its leads are the bytes at an even distance from the run's start. The leads
    // are found for all runs at once: adding each run's first bit, where that bit is even,
    // clears exactly the runs that start at even bits. Every lead takes the byte after it.
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    constexpr std::uint64_t kOdd = ~kEven;
    std::uint64_t leads = 0;
    bool trailFirst = false;  // the block before ended in a lead
    for (; text.size() - pos >= 64; pos += 64) {
        std::uint64_t range = 0;
        for (int block = 0; block < 4; ++block) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos + 16 * block));
            // Unsigned ranges as signed comparisons: 0x81-0x9F and 0xE0-0xFC.
            const __m128i low = _mm_cmplt_epi8(_mm_sub_epi8(chunk, _mm_set1_epi8(0x01)), _mm_set1_epi8(-97));
            const __m128i high = _mm_cmplt_epi8(_mm_sub_epi8(chunk, _mm_set1_epi8(0x60)), _mm_set1_epi8(-99));
            range |= bitsOf(_mm_or_si128(low, high), block);
        }
        if (trailFirst)
            range &= ~std::uint64_t{1};
        const std::uint64_t starts = range & ~(range << 1);
        const std::uint64_t carried = range + (starts & kEven);
        const std::uint64_t fromEven = range & ~carried;
        const std::uint64_t fromOdd = range & carried;
        const std::uint64_t blockLeads = (fromEven & kEven) | (fromOdd & kOdd);
        leads += static_cast<std::size_t>(__builtin_popcountll(blockLeads));
        trailFirst = (blockLeads >> 63) != 0;
    }
    // The blocks' bytes less their trails; a last lead's trail is the next byte, if there is one.
    count = pos - leads + (trailFirst ? 1 : 0);
    if (trailFirst)
        ++pos;
#endif
    for (; pos < text.size(); ++count)
        pos += kBytes[bytes[pos]];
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
namespace {

// The first bad byte of a 64-byte block, from its masks (a bit a byte): the bytes that look like
// leads, those that start no character and those that are no trail. Returns its offset, -1 for
// the lead at the end of the block before when its trail is bad, or 64 when there is none.
// `carry` is 1 when the block's first byte is the trail of a lead before it; it is set for the
// next block.
[[gnu::always_inline]] inline int firstBadOf(std::uint64_t leadLike, std::uint64_t badStart, std::uint64_t badTrail,
                                             std::uint64_t& carry)
{
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    constexpr std::uint64_t kOdd = ~kEven;
    const std::uint64_t runs = leadLike & ~carry;  // a trail carried in starts no run
    const std::uint64_t starts = runs & ~(runs << 1);
    // Adding the start bit of a run that starts at an even place clears the whole run.
    const std::uint64_t evenRuns = runs & ~(runs + (starts & kEven));
    // The leads are the bytes of a run at an even distance from its start; each trail follows a lead.
    const std::uint64_t leads = runs & (evenRuns ^ kOdd);
    const std::uint64_t trails = (leads << 1) | carry;
    const std::uint64_t trailErrors = trails & badTrail;
    const std::uint64_t startErrors = ~trails & badStart;
    carry = leads >> 63;
    const int atTrail = trailErrors ? __builtin_ctzll(trailErrors) - 1 : 64;
    const int atStart = startErrors ? __builtin_ctzll(startErrors) : 64;
    return std::min(atTrail, atStart);
}

// Runs `firstBad(block, vectors, carry)` over the text 64 bytes at a time; the rest is padded
// with NUL bytes, valid characters, so that a lead byte at the very end has a bad trail after
// it, as it should. `vectors` says how many 16 bytes of the block hold text.
template <typename FirstBad>
[[gnu::always_inline]] inline std::size_t scanBlocks(const unsigned char* bytes, std::size_t size, FirstBad firstBad)
{
    std::uint64_t carry = 0;
    std::size_t pos = 0;
    for (; size - pos >= 64; pos += 64)
        if (const int bad = firstBad(bytes + pos, 4, carry); bad < 64)
            return pos + static_cast<std::size_t>(bad);
    if (pos < size || carry) {
        unsigned char last[64] = {};
        std::memcpy(last, bytes + pos, size - pos);
        const int vectors = std::max(1, static_cast<int>((size - pos + 15) / 16));
        if (const int bad = firstBad(last, vectors, carry); bad < 64)
            return pos + static_cast<std::size_t>(bad);
    }
    return size;
}

#if defined(__SSE2__)
// Only the first `vectors` 16 bytes are looked at; past them the block counts as NUL bytes.
[[gnu::always_inline]] inline int firstBadSse2(const unsigned char* block, int vectors, std::uint64_t& carry)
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
    return firstBadOf(leadLike, badStart, ~goodTrail, carry);
}
#endif

#if defined(__x86_64__)
// 32 bytes at a time, each byte classed by two table look-ups, of its high and of its low four
// bits, ANDed: each class bit stands for the bytes of some high halves with some low halves.
//
// Here a byte with the high half 8, 9, E or F counts as lead-looking, 0x80 and 0xFD-0xFF too,
// which starts no character. That changes no answer: as a trail such a byte is where the rules
// put it (0x80 a good one, 0xFD-0xFF bad ones), since the role of each byte of a run comes from
// where the run starts; where it stands as a start it is a bad start either way, and a byte's
// role never depends on the bytes after it, so no fault before it can change.
enum : char {
    kLeadLike = char(0x80),  // 0x80-0x9F, 0xE0-0xFF
    kNoStart80A0 = 0x01,     // 0x80, 0xA0
    kNeitherFD = 0x02,       // 0xFD-0xFF: no start, no trail
    kNoTrailLow = 0x04,      // 0x00-0x3F
    kNoTrail7F = 0x08,       // 0x7F
};

// The bytes of `classes` that hold none of `bits`, a bit a byte.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t withNone(__m256i classes, char bits)
{
    const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(classes, _mm256_set1_epi8(bits)), _mm256_setzero_si256());
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i classesOf(__m256i v)
{
    // The classes of each high half and each low half; a byte is in a class when both halves are.
    static constexpr auto kHigh = [] {
        std::array<char, 16> classes{};
        for (int half = 0; half < 16; ++half)
            classes[half] =
                static_cast<char>((half == 8 || half == 9 || half >= 0xE ? kLeadLike : 0) |
                                  (half == 8 || half == 0xA ? kNoStart80A0 : 0) | (half == 0xF ? kNeitherFD : 0) |
                                  (half <= 3 ? kNoTrailLow : 0) | (half == 7 ? kNoTrail7F : 0));
        return classes;
    }();
    static constexpr auto kLow = [] {
        std::array<char, 16> classes{};
        for (int half = 0; half < 16; ++half)
            classes[half] =
                static_cast<char>(kLeadLike | (half == 0 ? kNoStart80A0 : 0) | (half >= 0xD ? kNeitherFD : 0) |
                                  kNoTrailLow | (half == 0xF ? kNoTrail7F : 0));
        return classes;
    }();
    const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kHigh.data())));
    const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLow.data())));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_and_si256(_mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)),
                            _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)));
}

// The block is always read whole: the rest of the text is padded, and NUL bytes are no trails.
[[gnu::target("avx2"), gnu::always_inline]] inline int firstBadAvx2(const unsigned char* block, std::uint64_t& carry)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    if (carry == 0 && _mm256_movemask_epi8(_mm256_or_si256(first, second)) == 0)
        return 64;  // ASCII only
    const __m256i a = classesOf(first);
    const __m256i b = classesOf(second);
    const auto both = [](std::uint32_t low, std::uint32_t high) { return low | std::uint64_t{high} << 32; };
    constexpr char kNoStart = kNoStart80A0 | kNeitherFD;
    constexpr char kNoTrail = kNeitherFD | kNoTrailLow | kNoTrail7F;
    const std::uint64_t leadLike = both(_mm256_movemask_epi8(a), _mm256_movemask_epi8(b));
    return firstBadOf(leadLike, ~both(withNone(a, kNoStart), withNone(b, kNoStart)),
                      ~both(withNone(a, kNoTrail), withNone(b, kNoTrail)), carry);
}

// The block loop of scanBlocks() with firstBadAvx2(): a function of its own, as code for AVX2
// is inlined only into code for AVX2.
[[gnu::target("avx2")]] std::size_t firstInvalidAvx2(const unsigned char* bytes, std::size_t size)
{
    std::uint64_t carry = 0;
    std::size_t pos = 0;
    for (; size - pos >= 64; pos += 64)
        if (const int bad = firstBadAvx2(bytes + pos, carry); bad < 64)
            return pos + static_cast<std::size_t>(bad);
    if (pos < size || carry) {
        unsigned char last[64] = {};
        std::memcpy(last, bytes + pos, size - pos);
        if (const int bad = firstBadAvx2(last, carry); bad < 64)
            return pos + static_cast<std::size_t>(bad);
    }
    return size;
}
#endif

std::size_t firstInvalidBaseline(const unsigned char* bytes, std::size_t size)
{
#if defined(__SSE2__)
    return scanBlocks(
        bytes, size, [](const unsigned char* block, int vectors, std::uint64_t& carry) __attribute__((always_inline)) {
            return firstBadSse2(block, vectors, carry);
        });
#else
    return firstInvalidFrom(bytes, 0, size);
#endif
}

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

}  // namespace cp932
