// Throughput of the field reader, the line writer, the diary conversion and the encoding check
// of the diary's bytes (ASCII, code page 932 and UTF-8 text).

#include "cp932.h"
#include "cp932_codec.h"
#include "diary_converter.h"
#include "field_reader.h"
#include "line_writer.h"
#include "run_context.h"
#include "run_setup.h"
#include "text_encoding.h"
#include "utf8.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace {

// About `megabytes` of diary: dates, paragraph markers and content lines of mixed text.
std::string makeDiary(double megabytes)
{
    // Each line is taken whole from these four, two escaped byte strings and two plain ASCII, so
    // the diary mixes byte kinds with no conversion while it is built.
    const char* const lines[] = {"\x92\xA9\x82\xA9\x82\xE7\x89\x4A\x81\x42", "<b>memo</b> The quick brown fox.",
                                 "\x95\x5C\x8C\xBB\x82\xCC\x8B\x5A\x8F\x70 \xB6\xC0\xB6\xC5 12:30",
                                 "<a href=\"https://example.org/\">link</a>"};
    std::string diary;
    std::mt19937 random(1);
    // Days run 1 to 28 and back to 1. The size is tested only after a whole day, so the diary can
    // pass the target by up to one day of 200 paragraphs.
    for (int day = 1; diary.size() < megabytes * 1e6; day = day % 28 + 1) {
        // 10 + day % 20 keeps the day at two digits, 10 to 29: day 1 gives 20261211 and day 20
        // gives 20261210, so dates repeat and are not in order.
        diary += "<date>\r\n202612" + std::to_string(10 + day % 20) + "\x93\xFA\r\n";
        for (int paragraph = 0; paragraph < 200; ++paragraph) {
            diary += "<par>\r\n";
            for (unsigned i = 0, n = 1 + random() % 3; i < n; ++i)
                diary += std::string(lines[random() % 4]) + "\r\n";
        }
    }
    return diary;
}

const std::string& diary()
{
    // Built once, on first use, and shared by every benchmark that asks for it: about 20 MB.
    static const std::string bytes = makeDiary(20);
    return bytes;
}

std::filesystem::path scratchFolder()
{
    // The folder and its mirelta.txt are made once per process, on the first call. Later calls
    // return the same path without writing again, and nothing removes the folder.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "mirelta_micro_bench";
        std::filesystem::create_directories(path);
        std::ofstream(path / "mirelta.txt", std::ios::binary) << diary();
        return path;
    }();
    return folder;
}

void fieldReader(benchmark::State& state)
{
    const auto folder = scratchFolder();
    // A fresh reader each round, so opening the file counts in the time. The field count goes to
    // DoNotOptimize so the reads are not dropped.
    for (auto _ : state) {
        FieldReader reader;
        reader.open(folder / "mirelta.txt", "mirelta.txt");
        std::size_t fields = 0;
        while (!reader.atEnd()) {
            benchmark::DoNotOptimize(reader.readField().data());
            ++fields;
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * diary().size()));
}

void lineWriter(benchmark::State& state)
{
    const auto folder = scratchFolder();
    const std::string line = "<p><a href=\"202612_1.html#12-3\" name=\"12-3\">*</a> and some more text";
    // Each line is reckoned as its text plus two bytes, so a round writes about 20 MB: this
    // 68-byte line gives 20,000,000 / 70 = 285714 lines.
    const std::size_t count = 20'000'000 / (line.size() + 2);
    for (auto _ : state) {
        LineWriter page;
        page.open(folder, "page.html");
        for (std::size_t i = 0; i < count; ++i)
            page.writeLine(line);
        page.discard();  // no fsync: the writer's own cost
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * (line.size() + 2)));
}

// A host that drops status text and does nothing at event points, so the conversion's time holds
// no window work.
class NoWindow : public RunHost {
public:
    void appendStatus(std::string_view) override {}
    void eventPoint(ScratchTexts&) override {}
};

void conversion(benchmark::State& state)
{
    const auto folder = scratchFolder();
    for (auto _ : state) {
        // Each round builds its own state, host, scratch texts and context, so nothing carries
        // over from one conversion to the next.
        RunState runState;
        NoWindow host;
        ScratchTexts scratch;
        RunContext context(folder, runState, host, scratch);
        context.diary.setRules(inputRules(context));  // as a run reads the diary, its bytes proven
        LineWriter page;
        page.open(folder, "page.html");
        DiaryConverter(context, page).convert();
        page.discard();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * diary().size()));
}

// About 4 MB of diary lines: ASCII only, or mixed Japanese and ASCII in code page 932 or UTF-8.
std::string scanText(std::string_view encoding)
{
    // Mixed phrases in UTF-8, among them half-width and full-width forms. The cp932 and utf-8
    // texts come from this same list and differ only by the conversion at the end.
    const char* const phrases[] = {"朝から雨。",
                                   "<b>読んだ本</b>：",
                                   "ｶﾀｶﾅ",
                                   "The quick brown fox. ",
                                   "ソフトの能力について考えた。",
                                   "ＡＢＣ１２３",
                                   "Meeting at 10:30.",
                                   "<a href=\"https://example.org/\">link</a>"};
    const char* const ascii[] = {"The quick brown fox. ", "Meeting at 10:30. ", "<b>memo</b>",
                                 "<a href=\"https://example.org/\">link</a>"};
    std::mt19937 random(1);
    std::string text;
    // Lines of six pieces, each ended by CR LF, are added until the UTF-8 text reaches 4,000,000
    // bytes. The fixed seed gives the same text on every run.
    while (text.size() < 4'000'000) {
        for (int i = 0; i < 6; ++i)
            text += encoding == "ascii" ? ascii[random() % 4] : phrases[random() % 8];
        text += "\r\n";
    }
    // Only cp932 is converted, so its text is shorter than the UTF-8 text built from the same
    // phrases. The ascii and utf-8 texts come back unchanged.
    return encoding == "cp932" ? cp932::fromUtf8(text) : text;
}

template <const char* kEncoding>
void scan(benchmark::State& state)
{
    const std::string_view encoding = kEncoding;
    const std::string text = scanText(encoding);
    // Any name other than cp932, ascii included, is checked by the UTF-8 rules.
    const TextEncoding& rules = encoding == "cp932" ? cp932Encoding() : utf8Encoding();
    // A scan that stopped early would time less than the whole text, so validity is checked once
    // before timing.
    if (rules.firstInvalid(text) != text.size())
        state.SkipWithError("the text is not valid");
    for (auto _ : state)
        benchmark::DoNotOptimize(rules.firstInvalid(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The code page 932 scans one by one, over the code page 932 text and over ASCII.
template <const char* kEncoding, ByteScan kScan>
void cp932Scan(benchmark::State& state)
{
    const std::string text = scanText(kEncoding);
    // On a processor without this scan, the benchmark is skipped instead of run. The ascii cases
    // run the same scan over text of one-byte characters only.
    if (!byteScanAvailable(kScan))
        state.SkipWithError("this processor cannot run the scan");
    else if (cp932::firstInvalid(text, kScan) != text.size())
        state.SkipWithError("the text is not valid");
    else
        for (auto _ : state)
            benchmark::DoNotOptimize(cp932::firstInvalid(text, kScan));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The UTF-8 scans one by one, over the UTF-8 text and over ASCII.
template <const char* kEncoding, ByteScan kScan>
void utf8Scan(benchmark::State& state)
{
    const std::string text = scanText(kEncoding);
    if (!byteScanAvailable(kScan))
        state.SkipWithError("this processor cannot run the scan");
    else if (utf8::firstInvalid(text, kScan) != text.size())
        state.SkipWithError("the text is not valid");
    else
        for (auto _ : state)
            benchmark::DoNotOptimize(utf8::firstInvalid(text, kScan));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The same text a line at a time, as the diary check sees it.
template <const char* kEncoding>
void scanLines(benchmark::State& state)
{
    const std::string_view encoding = kEncoding;
    const std::string text = scanText(encoding);
    const TextEncoding& rules = encoding == "cp932" ? cp932Encoding() : utf8Encoding();
    std::vector<std::string_view> lines;
    // The text ends in CR LF, so find succeeds for every pos inside it. Each view leaves its CR LF
    // out, and the next view starts two bytes past it.
    for (std::size_t pos = 0, end; pos < text.size(); pos = end + 2) {
        end = text.find("\r\n", pos);
        lines.push_back(std::string_view(text).substr(pos, end - pos));
    }
    for (auto _ : state)
        for (const std::string_view line : lines)
            benchmark::DoNotOptimize(rules.firstInvalid(line));
    // The count includes the CR LFs the line scans skip, so the figures compare with scan over the
    // same text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The check of the field reader for UTF-8 folders, fed in pieces of 64 KiB.
void utf8Checker(benchmark::State& state)
{
    const std::string text = scanText("utf-8");
    for (auto _ : state) {
        utf8::Checker check;
        // substr clamps the last piece. A text just over 4,000,000 bytes goes in as 61 full pieces
        // and one short one, and the cuts fall wherever they land, inside a multi-byte character
        // or not.
        for (std::size_t pos = 0; pos < text.size(); pos += 65536)
            check.feed(std::string_view(text).substr(pos, 65536));
        benchmark::DoNotOptimize(check.complete());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Arrays with their own addresses, so they can serve as template arguments. The templates compare
// their contents as strings.
constexpr char kAscii[] = "ascii";
constexpr char kCp932[] = "cp932";
constexpr char kUtf8[] = "utf-8";

}  // namespace

BENCHMARK(scan<kAscii>)->Name("scan/ascii");
BENCHMARK(scan<kCp932>)->Name("scan/cp932");
BENCHMARK(scan<kUtf8>)->Name("scan/utf-8");
BENCHMARK(cp932Scan<kCp932, ByteScan::Baseline>)->Name("cp932_scan/cp932/baseline");
BENCHMARK(cp932Scan<kCp932, ByteScan::Avx2>)->Name("cp932_scan/cp932/avx2");
BENCHMARK(cp932Scan<kAscii, ByteScan::Baseline>)->Name("cp932_scan/ascii/baseline");
BENCHMARK(cp932Scan<kAscii, ByteScan::Avx2>)->Name("cp932_scan/ascii/avx2");
BENCHMARK(utf8Scan<kUtf8, ByteScan::Baseline>)->Name("utf8_scan/utf-8/baseline");
BENCHMARK(utf8Scan<kUtf8, ByteScan::Avx2>)->Name("utf8_scan/utf-8/avx2");
BENCHMARK(utf8Scan<kAscii, ByteScan::Baseline>)->Name("utf8_scan/ascii/baseline");
BENCHMARK(utf8Scan<kAscii, ByteScan::Avx2>)->Name("utf8_scan/ascii/avx2");
BENCHMARK(scanLines<kAscii>)->Name("scan_lines/ascii");
BENCHMARK(scanLines<kCp932>)->Name("scan_lines/cp932");
BENCHMARK(scanLines<kUtf8>)->Name("scan_lines/utf-8");
BENCHMARK(utf8Checker);
// The three whole-file benchmarks report milliseconds, since one round handles about 20 MB.
BENCHMARK(fieldReader)->Unit(benchmark::kMillisecond);
BENCHMARK(lineWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(conversion)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
