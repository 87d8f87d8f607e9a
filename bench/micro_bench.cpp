// Throughput of the field reader, the line writer and the diary conversion (MB/s).

#include "diary_converter.h"
#include "field_reader.h"
#include "line_writer.h"
#include "run_context.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// About `megabytes` of diary: dates, paragraph markers and content lines of mixed text.
std::string makeDiary(double megabytes)
{
    const char* const lines[] = {"\x92\xA9\x82\xA9\x82\xE7\x89\x4A\x81\x42", "<b>memo</b> The quick brown fox.",
                                 "\x95\x5C\x8C\xBB\x82\xCC\x8B\x5A\x8F\x70 \xB6\xC0\xB6\xC5 12:30",
                                 "<a href=\"https://example.org/\">link</a>"};
    std::string diary;
    std::mt19937 random(1);
    for (int day = 1; diary.size() < megabytes * 1e6; day = day % 28 + 1) {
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
    static const std::string bytes = makeDiary(20);
    return bytes;
}

std::filesystem::path scratchFolder()
{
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

class NoWindow : public RunHost {
public:
    void appendStatus(std::string_view) override {}
    void eventPoint(ScratchTexts&) override {}
};

void conversion(benchmark::State& state)
{
    const auto folder = scratchFolder();
    for (auto _ : state) {
        RunState runState;
        NoWindow host;
        ScratchTexts scratch;
        RunContext context(folder, runState, host, scratch);
        LineWriter page;
        page.open(folder, "page.html");
        DiaryConverter(context, page).convert();
        page.discard();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * diary().size()));
}

}  // namespace

BENCHMARK(fieldReader)->Unit(benchmark::kMillisecond);
BENCHMARK(lineWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(conversion)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
