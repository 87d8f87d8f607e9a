#include "command_line.h"

#include "display_text.h"
#include "folder_path.h"

#include <string_view>

namespace {

struct ModeOption {
    std::string_view name;
    Mode mode;
};

constexpr ModeOption kModes[] = {
    {"--batch", Mode::Batch},        {"--watch", Mode::Watch},
    {"--serve", Mode::Serve},        {"--init", Mode::Init},
    {"--check", Mode::Check},        {"--allow", Mode::Allow},
    {"--help", Mode::Help},          {"-h", Mode::Help},
    {"--version", Mode::Version},    {"-v", Mode::Version},
    {"--new-month", Mode::NewMonth}, {"--rebuild-all", Mode::RebuildAll},
};

// The number of --port N: 1 to 65535, in decimal digits only; nothing when it is none.
std::optional<int> portNumber(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int port = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        port = port * 10 + (digit - '0');
    }
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    bool modeGiven = false;
    bool wantsHelp = false;
    bool wantsVersion = false;
    bool optionsEnded = false;
    const auto setFolder = [&](std::string_view folder) {
        if (line.folder && line.problem.empty())
            line.problem = "more than one folder given";
        line.folder = std::string(folder);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            setFolder(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-C" || argument == "--directory") {
            if (i + 1 == argc) {
                line.problem = "missing folder after " + std::string(argument);
                break;
            }
            setFolder(argv[++i]);
            continue;
        }
        if (argument == "--port" || argument.starts_with("--port=")) {
            std::string_view number;
            if (argument.starts_with("--port=")) {
                number = argument.substr(7);
            } else if (i + 1 == argc) {
                if (line.problem.empty())
                    line.problem = "missing port number after --port";
                break;
            } else {
                number = argv[++i];
            }
            line.port = portNumber(number);
            if (!line.port && line.problem.empty())
                line.problem = "the port must be a number from 1 to 65535, not '" + escapedText(number) + "'";
            continue;
        }
        if (argument.starts_with("--directory=")) {
            setFolder(argument.substr(12));
            continue;
        }
        if (argument == "--no-publish" || argument == "--no-wait" || argument == "--quiet" || argument == "-q") {
            (argument == "--no-publish" ? line.noPublish : argument == "--no-wait" ? line.noWait : line.quiet) = true;
            continue;
        }
        if (argument.starts_with("-C")) {
            setFolder(argument.substr(2));
            continue;
        }
        bool known = false;
        for (const ModeOption& option : kModes) {
            if (argument != option.name)
                continue;
            known = true;
            if (option.mode == Mode::Help) {
                wantsHelp = true;
            } else if (option.mode == Mode::Version) {
                wantsVersion = true;
            } else if (modeGiven && line.mode != option.mode) {
                if (line.problem.empty())
                    line.problem =
                        "--batch, --watch, --serve, --init, --check, --allow, --new-month and --rebuild-all "
                        "cannot be combined";
            } else {
                line.mode = option.mode;
                modeGiven = true;
            }
        }
        if (!known && line.problem.empty())
            line.problem = "unknown option: " + escapedText(argument);
    }
    if (line.quiet && line.mode != Mode::Batch && line.mode != Mode::Watch && line.problem.empty())
        line.problem = "--quiet goes with --batch or --watch";
    if (line.port && line.mode != Mode::Serve && line.problem.empty())
        line.problem = "--port goes with --serve only";
    if (wantsHelp || wantsVersion) {
        line.mode = wantsHelp ? Mode::Help : Mode::Version;
        line.problem.clear();
    }
    return line;
}

std::string helpText()
{
    return R"(Usage: mirelta [OPTION] [DIR]
Writes the month page and index.html from the diary mirelta.txt in DIR.
DIR is a folder or the diary file itself; -C DIR and --directory DIR say the same.

  (no option)  open the window; without DIR it works on the current folder when that
               holds mirelta.txt, else on the folder it last worked on, else it asks
  --batch      no window: one run, each status message printed to standard output
  --watch      no window: one run now and another after each save of an input file
               until ended with Ctrl+C; after each good run the time it took and
               the files written, a blank line between runs
  --serve      no window: as --watch, and serve the pages at http://127.0.0.1:8000/
               (or the next free port; the address is printed after the first
               run); open pages reload after each good run and show the problems
               of a failed one; only this computer can reach them
  --port N     with --serve: serve on port N only, fail when it is taken
  --init       write a new diary folder (UTF-8) in DIR, which may not exist yet;
               refuses when any of its files is already there
  --check      check the diary and list its problems as FILE:LINE:COLUMN: ...;
               writes nothing
  --allow      show the settings of DIR's mirelta.toml that reach outside DIR
               (publish, an output folder outside it) and agree to them; --batch
               and --watch refuse to run them until agreed, and again when they change
  --new-month  start a new month: one run of the finished month, then the diary is
               kept as archive/YYYYMM.txt and a new mirelta.txt begins with today's
               date; days of later months move to the new diary; all or nothing
  --rebuild-all  run every archive/YYYYMM.txt and mirelta.txt again with today's
               templates and settings; all their pages are replaced together or none
  --no-publish do not run the publish command of mirelta.toml after a run (then
               it needs no agreement)
  --no-wait    with --batch, --new-month, --rebuild-all: fail at once when another
               run works in the folder,
               instead of waiting for it
  -q, --quiet  with --batch or --watch: print only problems and, after a run, the
               files written, one path a line
  -h, --help     show this text
  -v, --version  show the version

Files read in DIR:    mirelta.txt (the diary), header_tuki.txt, footer_tuki.txt,
                      header_index.txt, footer_index.txt, tuki.txt (month list),
                      mirelta.toml (folder settings, optional),
                      archive/YYYYMM.txt (kept month diaries: --new-month, --rebuild-all),
                      YYYYMM_1.html (this and last month's page, read back for the index)
Files written:        YYYYMM_1.html (this month's page), index.html and, when
                      mirelta.toml names a site, atom.xml; in DIR, or in the
                      folder that the setting output names
Window settings:      ~/.config/mirelta/mirelta.conf (last folder, rebuild on save)
Agreements:           ~/.config/mirelta/agreed.toml (written by --allow; under
                      $XDG_CONFIG_HOME/mirelta when that is set)

The publish command runs in DIR in a process group of its own: a signal that ends
mirelta is passed to it, and what is left of it 5 seconds later is killed.

Exit status:
  0    done (--watch, --serve: never; --init: folder written; --check: no error;
       --allow: agreed, or nothing to agree to)
  1    a run failed; the message names the file and, where known, the line
       (--batch, --watch, --serve: settings that reach outside DIR are not agreed to;
       --allow: mirelta.toml or the agreement file cannot be read or written;
       --check: the diary has an error; --new-month: not yet a new month,
       or archive/YYYYMM.txt already holds another diary;
       --init: a file already exists or cannot be written;
       --watch, --serve: the folder was removed or moved away;
       --serve: the port is taken)
  2    wrong usage: unknown option, missing folder, empty folder name, no display,
       a port that is no number from 1 to 65535, --port without --serve
  130  ended by SIGINT (Ctrl+C); 143 by SIGTERM; 129 by SIGHUP; the old pages are kept
       (or, when the publish command was running, the new pages, written already)
)";
}
