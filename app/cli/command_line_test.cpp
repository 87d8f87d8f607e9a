// The command line read as bytes, and bytes shown in its messages.

#include "command_line.h"
#include "display_text.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Takes the list by value and puts "mirelta" in front as argv[0], so a case lists only its own
// arguments: {"--batch", "diary"} reaches parseCommandLine with a count of 3.
CommandLine parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "mirelta");
    return parseCommandLine(int(arguments.size()), arguments.data());
}

}  // namespace

// Each row is one command line with the mode, folder and part of the problem it should give. Rows
// with a problem check only that text, so their mode and folder columns are never compared; {"a",
// "b"} passes as long as the problem holds "more than one folder".
TEST(CommandLine, ModesFoldersAndWrongUse)
{
    struct Case {
        std::vector<const char*> arguments;
        Mode mode;
        const char* folder;   // nullptr: none given
        const char* problem;  // a part of the problem, "" for none
    } cases[] = {
        {{}, Mode::Window, nullptr, ""},
        {{"diary"}, Mode::Window, "diary", ""},
        {{"--batch", "diary"}, Mode::Batch, "diary", ""},
        {{"diary", "--watch"}, Mode::Watch, "diary", ""},
        {{"--init"}, Mode::Init, nullptr, ""},
        {{"-C", "d"}, Mode::Window, "d", ""},
        {{"-Cd", "--batch"}, Mode::Batch, "d", ""},
        {{"--directory", "d"}, Mode::Window, "d", ""},
        {{"--directory=d"}, Mode::Window, "d", ""},
        {{"-C", ""}, Mode::Window, "", ""},  // an empty name is refused when it is resolved
        {{"--", "--batch"}, Mode::Window, "--batch", ""},
        {{"\x93\xfa\x8bL"}, Mode::Window, "\x93\xfa\x8bL", ""},
        {{"--batch", "--batch"}, Mode::Batch, nullptr, ""},
        {{"--new-month", "diary"}, Mode::NewMonth, "diary", ""},
        {{"--rebuild-all", "--no-publish"}, Mode::RebuildAll, nullptr, ""},
        {{"--new-month", "--rebuild-all"}, Mode::NewMonth, nullptr, "cannot be combined"},
        {{"-C"}, Mode::Window, nullptr, "missing folder"},
        {{"a", "b"}, Mode::Window, "b", "more than one folder"},
        {{"-C", "a", "b"}, Mode::Window, "b", "more than one folder"},
        {{"--batch", "--watch"}, Mode::Batch, nullptr, "cannot be combined"},
        {{"--bogus"}, Mode::Window, nullptr, "unknown option: --bogus"},
        {{"-\x93"}, Mode::Window, nullptr, "unknown option: -\\x93"},
        {{"--allow"}, Mode::Allow, nullptr, ""},
        {{"--allow", "-C", "d"}, Mode::Allow, "d", ""},
        {{"--allow", "--batch"}, Mode::Allow, nullptr, "cannot be combined"},
        {{"--quiet", "--batch"}, Mode::Batch, nullptr, ""},
        {{"-q", "--watch", "d"}, Mode::Watch, "d", ""},
        {{"--quiet"}, Mode::Window, nullptr, "--quiet goes with --batch, --watch, --serve"},
        {{"-q", "--serve"}, Mode::Serve, nullptr, ""},
        {{"-q", "--new-month"}, Mode::NewMonth, nullptr, ""},
        {{"--rebuild-all", "--quiet"}, Mode::RebuildAll, nullptr, ""},
        {{"-q", "--init", "d"}, Mode::Init, "d", "--quiet goes with"},
        {{"--quiet", "--check"}, Mode::Check, nullptr, "--quiet goes with"},
        {{"--quiet", "--allow"}, Mode::Allow, nullptr, "--quiet goes with"},
        {{"--bogus", "--help"}, Mode::Help, nullptr, ""},  // help is given whatever else is wrong
        {{"-v", "--batch"}, Mode::Version, nullptr, ""},
        {{"--serve", "diary"}, Mode::Serve, "diary", ""},
        {{"--serve", "--watch"}, Mode::Serve, nullptr, "cannot be combined"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments)
            shown += std::string(argument) + " ";
        // Names a failing row by its arguments, each followed by a space, since the rows carry no
        // names of their own.
        SCOPED_TRACE(shown);
        const CommandLine line = parse(c.arguments);
        // The expected quiet flag comes from the arguments rather than from a column: any
        // "--quiet" or "-q" means true, so {"-q", "--serve"} expects quiet and {"--serve"} does
        // not.
        const bool quiet = std::any_of(c.arguments.begin(), c.arguments.end(), [](std::string_view argument) {
            return argument == "--quiet" || argument == "-q";
        });
        // A problem row stops here. The substring search lets the message carry more, such as the
        // escaped bytes after "unknown option: ".
        if (*c.problem != '\0') {
            EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
            continue;
        }
        EXPECT_EQ(line.problem, "");
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.quiet, quiet);
        // Presence is compared apart from the text, so {"-C", ""} must give a folder that is there
        // but empty, not none.
        EXPECT_EQ(line.folder.has_value(), c.folder != nullptr);
        // The extra check keeps a row that already failed on presence from reading an empty
        // optional.
        if (c.folder != nullptr && line.folder) {
            EXPECT_EQ(*line.folder, c.folder);
        }
    }
}

// Same shape as above, for --port: 0 in the table means no port, and problem rows again check only
// part of the message, here the quoted text that was refused.
TEST(CommandLine, PortOnlyWithServeAndInRange)
{
    struct Case {
        std::vector<const char*> arguments;
        int port;             // 0: none
        const char* problem;  // a part of the problem, "" for none
    } cases[] = {
        {{"--serve"}, 0, ""},
        {{"--serve", "--port", "8080"}, 8080, ""},
        {{"--port", "1", "--serve", "d"}, 1, ""},
        {{"--serve", "--port=65535"}, 65535, ""},
        {{"--serve", "--port", "08000"}, 8000, ""},
        {{"--serve", "--port"}, 0, "missing port number after --port"},
        {{"--serve", "--port="}, 0, "the port must be a number from 1 to 65535, not ''"},
        {{"--serve", "--port", "http"}, 0, "not 'http'"},
        {{"--serve", "--port", "0"}, 0, "not '0'"},
        {{"--serve", "--port", "65536"}, 0, "not '65536'"},
        {{"--serve", "--port", "99999999999"}, 0, "not '99999999999'"},
        {{"--serve", "--port", "-1"}, 0, "not '-1'"},
        {{"--serve", "--port", "+80"}, 0, "not '+80'"},
        {{"--serve", "--port", " 80"}, 0, "not ' 80'"},
        {{"--port", "8000"}, 0, "--port goes with --serve only"},
        {{"--watch", "--port", "8000"}, 0, "--port goes with --serve only"},
        {{"--port", "8000", "--help"}, 8000, ""},  // help whatever else is wrong
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments)
            shown += std::string(argument) + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = parse(c.arguments);
        if (*c.problem != '\0') {
            EXPECT_NE(line.problem.find(c.problem), std::string::npos) << line.problem;
            continue;
        }
        EXPECT_EQ(line.problem, "");
        // value_or(0) turns an absent port into 0 to match the table; a given 0 is a problem row
        // above, so the two never meet here.
        EXPECT_EQ(line.port.value_or(0), c.port);
    }
}

// Valid UTF-8, four-byte sequences included, passes through; any other byte, control bytes and NUL
// among them, is written as \x with two upper-case hex digits.
TEST(PrintableBytes, KeepsUtf8AndEscapesTheRest)
{
    struct Case {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"diary/日記", "diary/日記"},
        {"\x93\xfa\x8bL", "\\x93\\xFA\\x8BL"},       // 日記 in Shift_JIS
        {"a\nb\x1b", "a\\x0Ab\\x1B"},                // control bytes never reach a terminal
        {"\xc0\xaf", "\\xC0\\xAF"},                  // an overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},         // a surrogate
        {"\xe6\x97", "\\xE6\\x97"},                  // cut short
        {"\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!"},  // four bytes
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) {
        // The trace shows the expected text, itself escaped, so a failure stays readable in the
        // log.
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(escapedText(c.bytes), c.shown);
    }
}
