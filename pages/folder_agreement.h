#pragma once
// The user's agreement to a folder's settings that reach outside it: a publish command, and an
// output folder that resolves outside the working folder. They act only when the user agreed to
// exactly these values for this folder (`mirelta --allow DIR`, or the window's question); the
// agreements are kept in one file of the user's (agreementFile()). Failures throw FileError.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What of a folder's settings reaches outside it. Paths are resolved, absolute, as bytes.
struct ReachingSettings {
    std::string folder;   // the working folder, resolved
    std::string publish;  // the command run after each run; empty when none
    std::string output;   // the output folder, resolved, when it lies outside `folder`; else empty
    // The files of the working folder that `publish` runs (a script, a makefile), one a line as
    // "NAME sha256:HEX", so that an agreement covers their content too; empty when none.
    std::string scripts;

    // Whether anything reaches outside, so that the user has to agree.
    bool any() const { return !publish.empty() || !output.empty(); }
    bool operator==(const ReachingSettings&) const = default;
};

// The reaching settings of `workFolder` with the publish command `publish` and the output folder
// `outputFolder` (FolderSettings::outputFolder; relative paths start at the current folder). Links
// that exist are followed: a link inside the folder to a folder outside counts as outside. The
// regular files inside the folder that `publish` runs (`./publish.sh`, `sh deploy.sh`, the
// Makefile of `make`) are its scripts, each with its digest; the files it only reads or sends
// are not. Throws FileError when a part of either path cannot be
// examined (a loop of links, a folder not searchable) or a script cannot be read.
ReachingSettings reachingSettings(const std::filesystem::path& workFolder, const std::string& publish,
                                  const std::filesystem::path& outputFolder);

// The agreement file: $XDG_CONFIG_HOME/mirelta/agreed.toml, or ~/.config/mirelta/agreed.toml when
// XDG_CONFIG_HOME is unset, empty or relative. Throws FileError (FileNotFound) when HOME is not set
// either. The two-argument form takes the variables' values (nullptr for unset).
std::filesystem::path agreementFile();
std::filesystem::path agreementFile(const char* xdgConfigHome, const char* home);

// Largest agreement file read; a larger one is refused rather than held in memory. Its keys are
// guarded as mirelta.toml's are (parseTomlDocument).
inline constexpr std::size_t kAgreementFileLimit = 1024 * 1024;

// The agreements of one user: at most one entry per folder.
class AgreementStore {
public:
    // Parses the text of an agreement file; `fileName` names it in errors. Throws FileError
    // (BadSetting) with the line for text that is not TOML or not an agreement file.
    static AgreementStore parse(std::string_view text, const std::string& fileName);
    // Reads `file`; a missing file holds no agreements. Throws FileError naming the file: NotAFile,
    // ReadFailed (also when larger than kAgreementFileLimit), BadSetting with the line.
    static AgreementStore load(const std::filesystem::path& file);

    // True when nothing reaches outside, or an entry holds exactly this folder, command, scripts
    // and output.
    bool agreed(const ReachingSettings& reaching) const;
    // Whether a run that acts on `reaching` may go on: agreed(), or, for a run without its command
    // (empty `reaching.publish`), an entry of the same folder and output whatever command it names.
    bool covers(const ReachingSettings& reaching) const;
    // Replaces the entry of `reaching.folder` with `reaching` (removes it when nothing reaches).
    void record(const ReachingSettings& reaching);
    // The agreement file's text, entries in the order recorded.
    std::string text() const;
    // Writes text() to `file` through a temporary file, synced and renamed (creating the folder).
    // Throws FileError (WriteFailed, AccessRefused) and leaves the old file as it was.
    void save(const std::filesystem::path& file) const;

    const std::vector<ReachingSettings>& entries() const { return entries_; }

private:
    std::vector<ReachingSettings> entries_;
};

// Whether `reaching` may act: AgreementStore::load(file).agreed(reaching); the file is not read
// when nothing reaches outside.
bool agreedByUser(const ReachingSettings& reaching, const std::filesystem::path& file);
// Loads `file`, records `reaching` and saves it atomically, holding the lock of the file's folder
// from the reading to the renaming, so that two recordings at once both stay. A link `file` is
// written through (its target replaced), and temporaries that an interrupted writing left beside
// it are removed. Throws FileError as load and save do.
void recordAgreement(const ReachingSettings& reaching, const std::filesystem::path& file);

// The lines that show what reaches outside, each "  publish: COMMAND" or "  output: FOLDER", with
// control characters and bytes that are not UTF-8 escaped (\xNN), so a folder from someone else
// cannot hide a part of its command from the reader. Empty when nothing reaches.
std::string reachingLines(const ReachingSettings& reaching);
// The refusal of a batch, watch or serve run without the agreement (UTF-8, no final line end):
// what reaches outside, reachingLines and the command `mirelta --allow DIR` to agree, DIR being
// `folderShown` (as the user named the folder), quoted for the shell when needed.
std::string agreementMessage(const ReachingSettings& reaching, const std::string& folderShown);
// What `mirelta --allow` prints after recording (or, when nothing reaches, that there is nothing
// to agree to). UTF-8, no final line end.
std::string allowedMessage(const ReachingSettings& reaching);
// The window's question before a run that needs the agreement (UTF-8, no final line end).
std::string agreementQuestion(const ReachingSettings& reaching);
