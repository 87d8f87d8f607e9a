#include "line_scan.h"

#include "byte_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace line_scan {

namespace {

bool isLineEnd(char byte)
{
    return byte == '\r' || byte == '\n';
}

// Whether `text` stands at `at` (a text cut by `end` may).
bool startsWith(const char* at, const char* end, std::string_view text)
{
    const std::size_t size = std::min(text.size(), static_cast<std::size_t>(end - at));
    for (std::size_t i = 0; i < size; ++i)
        if (at[i] != text[i])
            return false;
    return true;
}

// A blank, a line end or another control byte; or a comma.
bool mayOpenQuote(char before)
{
    return static_cast<unsigned char>(before) <= 0x20 || before == ',';
}

// The second byte a text is first compared by: its third, which tells "<h4>" from "<hr>".
std::size_t secondByte(std::string_view text)
{
    return std::min<std::size_t>(2, text.size() - 1);
}

const char* afterLastLineEnd(const char* begin, const char* end)
{
    const char* p = end;
    while (p > begin && !isLineEnd(p[-1]))
        --p;
    return p;
}

struct Counts {
    std::size_t ends = 0;  // line ends
    std::size_t commas = 0;
    // Counts the byte at `p`, one of [p, end).
    void add(const char* p, const char* end)
    {
        ends += isLineEnd(*p) && !(*p == '\r' && p + 1 < end && p[1] == '\n');
        commas += *p == ',';
    }
};

#if defined(__SSE2__)
// The block search of linesWithout() from `p`, 16 positions at a time while 18 bytes remain before
// `limit`: a position is judged by its byte and the byte secondByte() on (a text's first and third
// bytes), and by the byte after it (a quote after a byte that may open one); only the few
// positions that pass are compared whole (`lineOf`). The blocks before the line found are counted
// in byte-wide counters (a matching byte compares as -1, which is subtracted; a CR before a LF is
// taken back), added up before they can overflow. Returns the line found, with `p` at the block
// it lies in, or nothing, with `p` where fewer bytes remain.
template <typename LineOf>
const char* searchSse2(const char*& p, const char* limit, std::string_view first, std::string_view second, bool fields,
                       Counts& counts, const LineOf& lineOf)
{
    const std::size_t firstAt = secondByte(first);
    const std::size_t secondAt = secondByte(second);
    const __m128i first0 = _mm_set1_epi8(first[0]);
    const __m128i firstK = _mm_set1_epi8(first[firstAt]);
    const __m128i second0 = _mm_set1_epi8(second[0]);
    const __m128i secondK = _mm_set1_epi8(second[secondAt]);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    const auto sum = [&zero](__m128i bytes) {
        const __m128i halves = _mm_sad_epu8(bytes, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    };
    while (limit - p >= 18) {
        __m128i ends = zero;
        __m128i commas = zero;
        const char* found = nullptr;
        for (int round = 0; round < 255 && limit - p >= 18; ++round, p += 16) {
            const __m128i at = load(p);
            const __m128i next = load(p + 1);
            const __m128i isComma = _mm_cmpeq_epi8(at, comma);
            const __m128i isCr = _mm_cmpeq_epi8(at, cr);
            const __m128i textStarts =
                _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(at, first0), _mm_cmpeq_epi8(load(p + firstAt), firstK)),
                             _mm_and_si128(_mm_cmpeq_epi8(at, second0), _mm_cmpeq_epi8(load(p + secondAt), secondK)));
            const __m128i opener = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(at, space), at), isComma);
            const __m128i hits =
                fields ? _mm_or_si128(textStarts, _mm_and_si128(_mm_cmpeq_epi8(next, quote), opener)) : textStarts;
            for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0 && !found; mask &= mask - 1)
                found = lineOf(p + std::countr_zero(mask));
            if (found)
                break;
            const __m128i isEnd = _mm_or_si128(isCr, _mm_cmpeq_epi8(at, lf));
            ends = _mm_add_epi8(_mm_sub_epi8(ends, isEnd), _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf)));
            commas = _mm_sub_epi8(commas, isComma);
        }
        counts.ends += sum(ends);
        counts.commas += sum(commas);
        if (found)
            return found;
    }
    return nullptr;
}
#endif

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i load256(const char* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The sum of the 32 byte-wide counters.
[[gnu::target("avx2"), gnu::always_inline]] inline std::size_t sum256(__m256i bytes)
{
    const __m256i quarters = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
    return static_cast<std::size_t>(_mm256_extract_epi64(quarters, 0) + _mm256_extract_epi64(quarters, 1) +
                                    _mm256_extract_epi64(quarters, 2) + _mm256_extract_epi64(quarters, 3));
}

// searchSse2() with 32 positions at a time, while 34 bytes remain.
template <typename LineOf>
[[gnu::target("avx2")]] const char* searchAvx2(const char*& p, const char* limit, std::string_view first,
                                               std::string_view second, bool fields, Counts& counts,
                                               const LineOf& lineOf)
{
    const std::size_t firstAt = secondByte(first);
    const std::size_t secondAt = secondByte(second);
    const __m256i first0 = _mm256_set1_epi8(first[0]);
    const __m256i firstK = _mm256_set1_epi8(first[firstAt]);
    const __m256i second0 = _mm256_set1_epi8(second[0]);
    const __m256i secondK = _mm256_set1_epi8(second[secondAt]);
    const __m256i quote = _mm256_set1_epi8('"');
    const __m256i comma = _mm256_set1_epi8(',');
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    while (limit - p >= 34) {
        __m256i ends = zero;
        __m256i commas = zero;
        const char* found = nullptr;
        for (int round = 0; round < 255 && limit - p >= 34; ++round, p += 32) {
            const __m256i at = load256(p);
            const __m256i next = load256(p + 1);
            const __m256i isComma = _mm256_cmpeq_epi8(at, comma);
            const __m256i isCr = _mm256_cmpeq_epi8(at, cr);
            const __m256i textStarts = _mm256_or_si256(
                _mm256_and_si256(_mm256_cmpeq_epi8(at, first0), _mm256_cmpeq_epi8(load256(p + firstAt), firstK)),
                _mm256_and_si256(_mm256_cmpeq_epi8(at, second0), _mm256_cmpeq_epi8(load256(p + secondAt), secondK)));
            const __m256i opener = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(at, space), at), isComma);
            const __m256i hits =
                fields ? _mm256_or_si256(textStarts, _mm256_and_si256(_mm256_cmpeq_epi8(next, quote), opener))
                       : textStarts;
            for (auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits)); mask != 0 && !found; mask &= mask - 1)
                found = lineOf(p + std::countr_zero(mask));
            if (found)
                break;
            const __m256i isEnd = _mm256_or_si256(isCr, _mm256_cmpeq_epi8(at, lf));
            ends = _mm256_add_epi8(_mm256_sub_epi8(ends, isEnd), _mm256_and_si256(isCr, _mm256_cmpeq_epi8(next, lf)));
            commas = _mm256_sub_epi8(commas, isComma);
        }
        counts.ends += sum256(ends);
        counts.commas += sum256(commas);
        if (found)
            return found;
    }
    return nullptr;
}
#endif

}  // namespace

// One pass over blocks of bytes (see searchSse2), the widest the processor takes first; the
// block where the search stops, and the last bytes, are counted byte by byte up to the start of
// the line found.
Passed linesWithout(const char* begin, const char* end, std::string_view first, std::string_view second, bool fields,
                    ByteScan scan)
{
    const char* limit = afterLastLineEnd(begin, end);
    Counts counts;
    // The first line that may hold a text: where it starts, found from `at` (a text there, or a
    // quote right after it).
    const auto lineOf = [&](const char* at) -> const char* {
        if (startsWith(at, end, first) || startsWith(at, end, second))
            return afterLastLineEnd(begin, at);
        if (fields && at + 1 < end && at[1] == '"' && mayOpenQuote(at[0]))
            return afterLastLineEnd(begin, at + 1);
        return nullptr;
    };
    // Counted so far: [begin, p). The answer counts [begin, line).
    const auto passed = [&](const char* p, const char* line) {
        if (line >= p) {
            for (; p < line; ++p)
                counts.add(p, end);
        } else {
            counts.commas -= static_cast<std::size_t>(std::count(line, p, ','));  // no line end there
        }
        return Passed{line, counts.ends, counts.ends + (fields ? counts.commas : 0)};
    };
    if (begin == limit || (fields && *begin == '"'))
        return {begin, 0, 0};
    const char* p = begin;
    const char* found = nullptr;
#if defined(__x86_64__)
    if (scan == ByteScan::Avx2)
        found = searchAvx2(p, limit, first, second, fields, counts, lineOf);
#endif
#if defined(__SSE2__)
    if (!found)
        found = searchSse2(p, limit, first, second, fields, counts, lineOf);
#endif
    if (found)
        return passed(p, found);
    for (; p < limit; ++p) {
        if (const char* line = lineOf(p))
            return passed(p, line);
        counts.add(p, end);
    }
    return {limit, counts.ends, counts.ends + (fields ? counts.commas : 0)};
}

Passed linesWithout(const char* begin, const char* end, std::string_view first, std::string_view second, bool fields)
{
    return linesWithout(begin, end, first, second, fields, fastestByteScan());
}

}  // namespace line_scan
