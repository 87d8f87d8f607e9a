/*
 * Turns the program's arguments into a CommandLine (mode, folder, port, flags and the first
 * problem met) and builds the help text. Arguments are read left to right. Anything not starting
 * with '-', a lone '-', and everything after '--' is taken as a folder. Only the first problem is
 * kept, and the checks after the loop, which tie --quiet and --port to their modes, add one only
 * when none was found before. --help and --version win over everything: they set the mode and
 * clear any problem.
 */
#include "command_line.h"

#include "display_text.h"
#include "folder_path.h"
#include "message_catalogue.h"

#include <string_view>

#include <QtGlobal>

namespace {

// Pairs an option as typed with the mode it selects.
struct ModeOption {
    std::string_view name;
    Mode mode;
};

// Help and Version each appear in long and short form. The loop below handles them apart from the
// other modes, so they can be given along with any mode.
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
    // More than five characters cannot be a port. This bound also keeps the value at most 99999,
    // so the loop below cannot overflow an int.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int port = 0;
    for (const char digit : text) {
        // Signs, spaces and any other characters refuse the whole text, so '+80' and ' 80' are not
        // ports.
        if (digit < '0' || digit > '9')
            return std::nullopt;
        port = port * 10 + (digit - '0');
    }
    // Leading zeros are accepted ('00080' gives 80); '0' and '70000' are refused here.
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// The modes that print what their runs read and write, which --quiet cuts down to the files written.
bool printsProgress(Mode mode)
{
    // Any other mode, such as Init, Check or Allow, prints no progress, so --quiet with it becomes
    // a problem after the loop.
    return mode == Mode::Batch || mode == Mode::Watch || mode == Mode::Serve || mode == Mode::NewMonth ||
           mode == Mode::RebuildAll;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    bool modeGiven = false;
    bool wantsHelp = false;
    bool wantsVersion = false;
    bool optionsEnded = false;
    // A second folder records the problem once but still replaces the folder, so the last one
    // given is kept.
    const auto setFolder = [&](std::string_view folder) {
        if (line.folder && line.problem.empty())
            line.problem = translate("CommandLine", "more than one folder given");
        line.folder = std::string(folder);
    };
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // After '--', even '-x' is a folder name; a lone '-' is one at any point.
        if (optionsEnded || argument == "-" || !argument.starts_with('-')) {
            setFolder(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "-C" || argument == "--directory") {
            // '-C' or '--directory' as the last argument: parsing ends here, since no folder
            // follows.
            if (i + 1 == argc) {
                line.problem = filled(translate("CommandLine", "missing folder after %1"), {argument});
                break;
            }
            // The next argument is taken as the folder even when it starts with '-'.
            setFolder(argv[++i]);
            continue;
        }
        // Matched before the '-C' prefix test and the mode table, so '--port=...' never reaches
        // them.
        if (argument == "--port" || argument.starts_with("--port=")) {
            std::string_view number;
            if (argument.starts_with("--port=")) {
                // 7 is the length of '--port='. '--port=8080' leaves '8080'; '--port=' leaves an
                // empty text, which portNumber refuses.
                number = argument.substr(7);
            } else if (i + 1 == argc) {
                if (line.problem.empty())
                    line.problem = translate("CommandLine", "missing port number after --port");
                break;
            } else {
                // The next argument is taken whatever it looks like, so '--port --batch' reports
                // '--batch' as a bad port.
                number = argv[++i];
            }
            // A bad number leaves port empty. A later good --port sets it again, but the earlier
            // problem stays.
            line.port = portNumber(number);
            if (!line.port && line.problem.empty())
                line.problem = filled(translate("CommandLine", "the port must be a number from 1 to 65535, not '%1'"),
                                      {escapedText(number)});
            continue;
        }
        if (argument.starts_with("--directory=")) {
            // 12 is the length of '--directory='. '--directory=site' gives 'site'; '--directory='
            // gives an empty folder name.
            setFolder(argument.substr(12));
            continue;
        }
        if (argument == "--no-publish" || argument == "--no-wait" || argument == "--quiet" || argument == "-q") {
            (argument == "--no-publish" ? line.noPublish : argument == "--no-wait" ? line.noWait : line.quiet) = true;
            continue;
        }
        // Tested after all long options, so '-Csite' gives the folder 'site', while a bare '-C'
        // was already handled above.
        if (argument.starts_with("-C")) {
            setFolder(argument.substr(2));
            continue;
        }
        bool known = false;
        // Every entry is compared, and since each name appears once, at most one matches.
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
                    line.problem = translate("CommandLine",
                                             "--batch, --watch, --serve, --init, --check, --allow, --new-month "
                                             "and --rebuild-all cannot be combined");
            } else {
                line.mode = option.mode;
                modeGiven = true;
            }
        }
        // Anything left unmatched, such as '-x' or '--batchy', is reported as unknown.
        if (!known && line.problem.empty())
            line.problem = filled(translate("CommandLine", "unknown option: %1"), {escapedText(argument)});
    }
    // Checked after the loop because --quiet may come before its mode: '-q --batch' is accepted.
    if (line.quiet && !printsProgress(line.mode) && line.problem.empty())
        line.problem =
            translate("CommandLine", "--quiet goes with --batch, --watch, --serve, --new-month or --rebuild-all");
    // Likewise after the loop, so '--port 8080 --serve' is accepted in either order.
    if (line.port && line.mode != Mode::Serve && line.problem.empty())
        line.problem = translate("CommandLine", "--port goes with --serve only");
    // Help wins when both are given. Clearing the problem means '--help --bogus' still shows the
    // help.
    if (wantsHelp || wantsVersion) {
        line.mode = wantsHelp ? Mode::Help : Mode::Version;
        line.problem.clear();
    }
    return line;
}

namespace {

// QT_TRANSLATE_NOOP marks it for the catalogue.
constexpr const char* kHelp =
    QT_TRANSLATE_NOOP("CommandLine",
                      "Usage: mirelta [OPTION] [DIR]\n"
                      "Writes the month page and index.html from the diary mirelta.txt in DIR.\n"
                      "DIR is a folder or the diary file itself; -C DIR and --directory DIR say the same.\n"
                      "\n"
                      "  (no option)    open the window; without DIR it works on the current folder when\n"
                      "                 that holds mirelta.txt, else on the folder it last worked on,\n"
                      "                 else it asks\n"
                      "  --batch        no window: one run; prints the diary read, the files written\n"
                      "                 and the time it took\n"
                      "  --watch        no window: one run now and another after each save of an input\n"
                      "                 file, until ended with Ctrl+C; each run begins with the time of\n"
                      "                 day, a blank line between runs\n"
                      "  --serve        no window: as --watch, and serve the pages at\n"
                      "                 http://127.0.0.1:8000/ (or the next free port; the address is\n"
                      "                 printed after the first run); open pages reload after each good\n"
                      "                 run and show the problems of a failed one; only this computer\n"
                      "                 can reach them\n"
                      "  --port N       with --serve: serve on port N only, fail when it is taken\n"
                      "  --init         write a new diary folder (UTF-8) in DIR, which may not exist\n"
                      "                 yet; refuses when any of its files is already there\n"
                      "  --check        check the diary and list its problems as FILE:LINE:COLUMN: ...;\n"
                      "                 writes nothing\n"
                      "  --allow        show the settings of DIR's mirelta.toml that reach outside DIR\n"
                      "                 (publish, an output folder outside it) and agree to them; the\n"
                      "                 runs refuse them until agreed, and again when they change\n"
                      "  --new-month    start a new month: one run of the finished month, then the\n"
                      "                 diary is kept as archive/YYYYMM.txt and a new mirelta.txt begins\n"
                      "                 with today's date; days of later months move to the new diary;\n"
                      "                 all or nothing\n"
                      "  --rebuild-all  run every archive/YYYYMM.txt and mirelta.txt again with\n"
                      "                 today's templates and settings; all their pages are replaced\n"
                      "                 together or none\n"
                      "  --no-publish   do not run the publish command of mirelta.toml after a run\n"
                      "                 (then it needs no agreement)\n"
                      "  --no-wait      with --batch, --watch, --serve, --new-month, --rebuild-all:\n"
                      "                 fail at once when another run works in the folder, instead of\n"
                      "                 waiting for it\n"
                      "  -q, --quiet    with --batch, --watch, --serve, --new-month, --rebuild-all:\n"
                      "                 print only problems and, after a run, the files written, one\n"
                      "                 path a line (--serve: and the address)\n"
                      "  -h, --help     show this text\n"
                      "  -v, --version  show the version\n"
                      "\n"
                      "Files read in DIR:    mirelta.txt (the diary), header_tuki.txt, footer_tuki.txt,\n"
                      "                      header_index.txt, footer_index.txt, tuki.txt (month list),\n"
                      "                      mirelta.toml (folder settings, optional),\n"
                      "                      archive/YYYYMM.txt (kept month diaries: --new-month,\n"
                      "                      --rebuild-all), YYYYMM_1.html (this and last month's page,\n"
                      "                      read back for the index)\n"
                      "Files written:        YYYYMM_1.html (this month's page), index.html; when\n"
                      "                      mirelta.toml names a site, atom.xml and sitemap.xml; with\n"
                      "                      [search] on, the search index (search*.js); in DIR, or in\n"
                      "                      the folder that the setting output names\n"
                      "Window settings:      ~/.config/mirelta/mirelta.conf (last folder, rebuild on save)\n"
                      "Agreements:           ~/.config/mirelta/agreed.toml (written by --allow; under\n"
                      "                      $XDG_CONFIG_HOME/mirelta when that is set)\n"
                      "\n"
                      "The messages are in Japanese when the locale (LC_ALL, LC_MESSAGES or LANG) is\n"
                      "Japanese, in English otherwise; the window's status lines and the pages are\n"
                      "always Japanese.\n"
                      "\n"
                      "The publish command runs in DIR in a process group of its own: a signal that\n"
                      "ends mirelta is passed to it, and what is left of it 5 seconds later is killed.\n"
                      "\n"
                      "Exit status:\n"
                      "  0    done (--watch, --serve: never; --init: folder written; --check: no\n"
                      "       error; --allow: agreed, or nothing to agree to)\n"
                      "  1    a run failed; the message names the file and, where known, the line\n"
                      "       (--batch, --watch, --serve, --new-month, --rebuild-all: settings that\n"
                      "       reach outside DIR are not agreed to; --allow: mirelta.toml or the\n"
                      "       agreement file cannot be read or written; --check: the diary has an\n"
                      "       error; --new-month: not yet a new month, or archive/YYYYMM.txt already\n"
                      "       holds another diary; --init: a file already exists or cannot be\n"
                      "       written; --watch, --serve: the folder was removed or moved away;\n"
                      "       --serve: the port is taken)\n"
                      "  2    wrong usage: unknown option, missing folder, empty folder name, no\n"
                      "       display, a port that is no number from 1 to 65535, --port without\n"
                      "       --serve, --quiet with a command that prints no progress\n"
                      "  130  ended by SIGINT (Ctrl+C); 143 by SIGTERM; 129 by SIGHUP; the old pages\n"
                      "       are kept (or, when the publish command was running, the new pages,\n"
                      "       written already)\n");

}  // namespace

// The whole text is looked up under the same context it was marked with, so a translation replaces
// it as one piece.
std::string helpText()
{
    // One message, so that a translation can lay out its own columns.
    return translate("CommandLine", kHelp);
}
