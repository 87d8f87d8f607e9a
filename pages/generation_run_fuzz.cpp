// libFuzzer: a whole start-up and generation run over a fuzzed working folder. The input
// holds the folder's files separated by lines "--8<--": the diary, the five templates, a
// previous month's page and that page's name; a missing part is a missing file. A run may
// fail with a FileError, but it never crashes, never leaves a temporary file, and on success
// has written exactly the pages it reports into the folder.
#include "file_error.h"
#include "generation_run.h"
#include "page_lines.h"
#include "run_context.h"
#include "start_up.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class NoWindow : public RunHost {
public:
    void appendStatus(std::string_view) override {}
    void eventPoint(ScratchTexts&) override {}
};

void expect(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<std::string> splitParts(std::string_view input)
{
    std::vector<std::string> parts;
    const std::string_view separator = "\n--8<--\n";
    for (;;) {
        const std::size_t at = input.find(separator);
        parts.emplace_back(input.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        input.remove_prefix(at + separator.size());
    }
}

std::set<std::string> listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string folderName = (fs::temp_directory_path() / "generation_run_fuzz.XXXXXX").string();
    if (::mkdtemp(folderName.data()) == nullptr)
        return 0;
    const fs::path folder = folderName;
    const auto parts = splitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t i = 0; i < page::kInputFiles.size() && i < parts.size(); ++i)
        std::ofstream(folder / page::kInputFiles[i], std::ios::binary) << parts[i];
    if (parts.size() > 7 && !parts[7].empty() && parts[7].find_first_of(std::string("/\0", 2)) == std::string::npos &&
        parts[7] != "." && parts[7] != "..")
        std::ofstream(folder / parts[7], std::ios::binary) << parts[6];
    const std::set<std::string> before = listing(folder);

    RunState state;
    NoWindow host;
    ScratchTexts scratch;
    std::set<std::string> expected = before;
    try {
        RunContext context(folder, state, host, scratch);
        startUp(context);
        const RunResult result = runGeneration(folder, state, host, scratch);
        expect(result.pages.size() >= 2);
        for (const fs::path& page : result.pages) {
            expect(page.parent_path() == folder);
            expected.insert(page.filename().string());
        }
    } catch (const FileError&) {
    }
    expect(listing(folder) == expected);
    fs::remove_all(folder);
    return 0;
}
