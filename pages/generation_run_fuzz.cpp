// libFuzzer: a whole start-up and generation run over a fuzzed working folder. The input
// holds the folder's files separated by lines "--8<--": the diary, the five templates, a
// previous month's page and that page's name; a missing part is a missing file. A ninth part,
// whatever it holds, gives the folder settings that name a site, so that the run writes a feed too.
// A run may fail with a FileError, but it never crashes, never leaves a temporary file, and on
// success has written exactly the pages it reports into the folder (the feed among them when
// asked for); a feed is UTF-8 that XML can hold.
// The check agrees with the run: before it, the diary check (which writes nothing) finds an
// error exactly when the run fails for a reason in the folder's diary, settings or templates;
// a run that succeeds although the check found an error fails when the folder asks for strict
// runs, for a reason of that kind. (A run that fails for another reason first, such as a month
// page cut short, may never reach a template the check found wrong.)
#include "diary_check.h"
#include "file_error.h"
#include "generation_run.h"
#include "page_lines.h"
#include "run_context.h"
#include "start_up.h"
#include "utf8.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Whether a run's failure lies in what the folder's inputs hold (the check must report it) or in
// what is around them (the check cannot know). Content: a missing input or a folder in its
// place, bytes or fields the rules refuse, a setting refused, a page name or a date that cannot
// be made. Around them: the system failing to read or write, another run holding the folder,
// no memory, the clock; and any failure naming a page written earlier (a month page cut short, a
// folder in a page's way), which the check does not read.
bool failsForContent(const FileError& failure)
{
    const std::string& file = failure.file();
    bool input = file == "mirelta.toml";
    for (const std::string_view name : page::kInputFiles)
        input = input || file == name;
    if (!input)
        return false;
    switch (failure.kind()) {
        case FailureKind::FileNotFound:
        case FailureKind::NotAFile:
        case FailureKind::ReadPastEnd:
        case FailureKind::NotANumber:
        case FailureKind::NotADate:
        case FailureKind::UnsafePageName:
        case FailureKind::BadSetting:
        case FailureKind::FieldTooLong:
        case FailureKind::NotUtf8:
        case FailureKind::Utf16Text:
            return true;
        case FailureKind::AccessRefused:
        case FailureKind::ReadFailed:
        case FailureKind::PageCutShort:
        case FailureKind::WriteFailed:
        case FailureKind::FolderInUse:
        case FailureKind::OutOfResources:
        case FailureKind::ClockFailed:
            return false;
    }
    return false;
}

// Whether the check finds an error in `folder` (a problem that is one, or an input it cannot read).
bool checkFindsError(const fs::path& folder)
{
    CollectingReporter problems;
    try {
        checkDiary(folder, problems);
    } catch (const FileError&) {
        return true;
    }
    for (const DiaryProblem& problem : problems.problems)
        if (problem.severity == Severity::Error)
            return true;
    return false;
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
    const bool withFeed = parts.size() > 8;
    const std::string site = "[site]\nurl = \"https://example.org/d\"\n";
    if (withFeed)
        std::ofstream(folder / "mirelta.toml", std::ios::binary) << site;
    const std::set<std::string> before = listing(folder);
    const bool checkError = checkFindsError(folder);
    expect(listing(folder) == before);

    RunState state;
    NoWindow host;
    ScratchTexts scratch;
    std::set<std::string> expected = before;
    bool done = false;
    bool contentFailure = false;
    try {
        startUp(folder);
        const RunResult result = runGeneration(folder, state, host, scratch);
        expect(result.pages.size() >= 2);
        for (const fs::path& page : result.pages) {
            expect(page.parent_path() == folder);
            expected.insert(page.filename().string());
        }
        expect(!withFeed || expected.count("atom.xml") == 1);
        done = true;
    } catch (const FileError& failure) {
        contentFailure = failsForContent(failure);
        expect(!contentFailure || checkError);
    }
    expect(listing(folder) == expected);
    if (done && checkError) {
        // The errors the check found fail a strict run, before it writes anything.
        std::ofstream(folder / "mirelta.toml", std::ios::binary) << "strict = true\n" << (withFeed ? site : "");
        const std::set<std::string> published = listing(folder);
        bool strictFailed = false;
        try {
            runGeneration(folder, state, host, scratch);
        } catch (const FileError& failure) {
            strictFailed = failsForContent(failure);
        }
        expect(strictFailed);
        expect(listing(folder) == published);
    }
    if (done && withFeed) {
        std::ifstream in(folder / "atom.xml", std::ios::binary);
        const std::string feed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expect(utf8::isValid(feed));
        for (const char c : feed)
            expect(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\r' || c == '\n');
        expect(feed.find("\xEF\xBF\xBE") == std::string::npos && feed.find("\xEF\xBF\xBF") == std::string::npos);
    }
    fs::remove_all(folder);
    return 0;
}
