#include "line_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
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

bool opensQuote(char before)
{
    return before == ',' || before == ' ' || isLineEnd(before);
}

// The second byte a text is first compared by: its third, which tells "<h4>" from "<hr>".
std::size_t secondByte(std::string_view text)
{
    return std::min<std::size_t>(2, text.size() - 1);
}

}  // namespace

// A position passes when its byte and the byte `secondByte()` on are those of a text, or when
// the byte after it is a quote and it is a comma, a blank or a line end; 16 positions are judged
// at a time and only the few that pass are compared whole.
const char* firstCandidate(const char* begin, const char* end, std::string_view first, std::string_view second,
                           bool quotes)
{
    if (begin == end)
        return end;
    if (quotes && *begin == '"')
        return begin;
    const auto found = [&](const char* at) -> const char* {
        if (startsWith(at, end, first) || startsWith(at, end, second))
            return at;
        if (quotes && at + 1 < end && at[1] == '"' && opensQuote(at[0]))
            return at + 1;
        return nullptr;
    };
    const char* p = begin;
#if defined(__SSE2__)
    const std::size_t firstAt = secondByte(first);
    const std::size_t secondAt = secondByte(second);
    const __m128i first0 = _mm_set1_epi8(first[0]);
    const __m128i firstK = _mm_set1_epi8(first[firstAt]);
    const __m128i second0 = _mm_set1_epi8(second[0]);
    const __m128i secondK = _mm_set1_epi8(second[secondAt]);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    for (; end - p >= 18; p += 16) {
        const __m128i at = load(p);
        __m128i hits =
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(at, first0), _mm_cmpeq_epi8(load(p + firstAt), firstK)),
                         _mm_and_si128(_mm_cmpeq_epi8(at, second0), _mm_cmpeq_epi8(load(p + secondAt), secondK)));
        if (quotes) {
            const __m128i before = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(at, comma), _mm_cmpeq_epi8(at, blank)),
                                                _mm_or_si128(_mm_cmpeq_epi8(at, cr), _mm_cmpeq_epi8(at, lf)));
            hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(load(p + 1), quote), before));
        }
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
            if (const char* candidate = found(p + std::countr_zero(mask)))
                return candidate;
    }
#endif
    for (; p < end; ++p)
        if (const char* candidate = found(p))
            return candidate;
    return end;
}

const char* afterLastLineEnd(const char* begin, const char* end)
{
    const char* p = end;
    while (p > begin && !isLineEnd(p[-1]))
        --p;
    return p;
}

// Counts 16 bytes at a time in byte-wide counters (a matching byte compares as -1, which is
// subtracted), added up before they can overflow.
LinesAndFields countLines(const char* begin, const char* end, bool commas)
{
    std::size_t lf = 0;
    std::size_t cr = 0;
    std::size_t crLf = 0;
    std::size_t commaCount = 0;
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i commaBytes = _mm_set1_epi8(',');
    const __m128i zero = _mm_setzero_si128();
    const auto sum = [&zero](__m128i counts) {
        const __m128i halves = _mm_sad_epu8(counts, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    };
    while (end - p >= 17) {
        __m128i lfCounts = zero;
        __m128i crCounts = zero;
        __m128i crLfCounts = zero;
        __m128i commaCounts = zero;
        for (int round = 0; round < 255 && end - p >= 17; ++round, p += 16) {
            const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i isCr = _mm_cmpeq_epi8(at, crs);
            lfCounts = _mm_sub_epi8(lfCounts, _mm_cmpeq_epi8(at, lfs));
            crCounts = _mm_sub_epi8(crCounts, isCr);
            crLfCounts = _mm_sub_epi8(crLfCounts, _mm_and_si128(isCr, _mm_cmpeq_epi8(next, lfs)));
            commaCounts = _mm_sub_epi8(commaCounts, _mm_cmpeq_epi8(at, commaBytes));
        }
        lf += sum(lfCounts);
        cr += sum(crCounts);
        crLf += sum(crLfCounts);
        commaCount += sum(commaCounts);
    }
#endif
    for (; p < end; ++p) {
        lf += *p == '\n';
        cr += *p == '\r';
        crLf += *p == '\r' && p + 1 < end && p[1] == '\n';
        commaCount += *p == ',';
    }
    const std::size_t lines = lf + cr - crLf;
    return {lines, lines + (commas ? commaCount : 0)};
}

}  // namespace line_scan
