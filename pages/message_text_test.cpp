#include "message_text.h"

#include "diary_check.h"
#include "file_error.h"
#include "folder_agreement.h"
#include "folder_settings.h"
#include "test_folder.h"
#include "ts_catalogue.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The messages of every test of the page logic are the Japanese ones of the program's catalogue,
// as a Japanese user sees them; the tests here turn to English where they say so.
std::string japanese(const char* context, const char* source)
{
    static const auto catalogue = testing_catalogue::readCatalogue(MIRELTA_JA_TS);
    const auto found = catalogue.find({context, source});
    return found == catalogue.end() ? std::string() : found->second;
}

// The catalogue is read at the start, before any test hands its work to an unprivileged child,
// which may not be allowed to read the source tree.
const bool kJapaneseForEveryTest = (japanese("", ""), page::setMessageTranslator(&japanese), true);

// English for the life of the object, then Japanese again.
class InEnglish {
public:
    InEnglish() { page::setMessageTranslator(nullptr); }
    ~InEnglish() { page::setMessageTranslator(&japanese); }
    InEnglish(const InEnglish&) = delete;
    InEnglish& operator=(const InEnglish&) = delete;
};

TEST(MessageText, FillsNumberedPlacesInOrderOfTheirNumbers)
{
    struct Row {
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* filled;
    } rows[] = {
        {"%1 in %2", {"a", "b"}, "a in b"},
        {"%2 に %1", {"a", "b"}, "b に a"},
        {"「%1」と「%1」", {"x"}, "「x」と「x」"},
        {"%1 and %3", {"a"}, "a and %3"},  // no argument: the place stays as it is
        {"%1", {"%2", "no"}, "%2"},        // an argument is not filled again
        {"100% and %", {"a"}, "100% and %"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(page::filledMessage(row.text, row.args), row.filled) << row.text;
}

TEST(MessageText, WithoutTranslationTheEnglishIsShown)
{
    EXPECT_EQ(page::translatedMessage("DiaryCheck", "no such message"), "no such message");
    InEnglish english;
    EXPECT_EQ(page::translatedMessage("Run", "Note: %1"), "Note: %1");
}

class CheckInEnglish : public WorkFolder {
protected:
    std::vector<std::string> check(const std::vector<std::string>& diary)
    {
        putTemplates();
        put("mirelta.txt", sjLines(diary));
        CollectingReporter reporter;
        checkDiary(folder_, reporter);
        std::vector<std::string> lines;
        for (const DiaryProblem& problem : reporter.problems)
            lines.push_back(formatProblem(problem, "mirelta.txt"));
        return lines;
    }
};

// The same faults as in Japanese (DiaryCheck.EachProblemWithItsPlace), named in English with the
// character, its place and the fix.
TEST_F(CheckInEnglish, DatesAndWeekdaysExplainTheirFault)
{
    InEnglish english;
    struct Row {
        std::vector<std::string> diary;
        std::string diagnostic;
    } rows[] = {
        {{"<date>", "2026112８日"},
         "mirelta.txt:2:8: error: the date \"2026112８日\" is not right: characters 1-8 are the eight digits of year, "
         "month and day (e.g. 20261203水). Write the full-width digit \"８\" at character 8 as the half-width \"8\""},
        {{"<date>", "202612"},
         "mirelta.txt:2:7: error: the date \"202612\" is not right: characters 1-8 are the eight digits of year, "
         "month and day (e.g. 20261203水). Character 7 is missing: there are only 6 digits"},
        {{"<date>", "20250229土"},
         "mirelta.txt:2:7: error: the date \"20250229土\" is not right: 2025-02 has no day 29: use 01-28"},
        {{"<date>", "20270111Mon"},
         "mirelta.txt:2:11: warning: the weekday \"Mon\" does not match the date: 2027-01-11 is \"月\". Write the "
         "weekday as the one kanji \"月\" (full-width, not in Latin letters or half-width kana)"},
        {{"<date>", "20270111"}, "mirelta.txt:2:9: warning: the weekday is missing: write \"月\" after the date"},
        {{"<date>", "20261203木", "<date>", "20261201火"},
         "mirelta.txt:4:1: warning: a day before the previous one (2026-12-03, line 2): write the days oldest first"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diagnostic);
        EXPECT_EQ(check(row.diary), std::vector<std::string>{row.diagnostic});
    }
}

// The settings' and the agreement file's problems in English keep the kind of failure, the file
// and the line (the same rows are checked in Japanese by FolderSettingsText and AgreementStoreText).
TEST(SettingsInEnglish, ProblemsKeepTheirKindFileAndLine)
{
    InEnglish english;
    struct Row {
        std::function<void()> read;
        std::string file;
        long line;
        std::string detail;
    } rows[] = {
        {[] { parseFolderSettings("encoding = \"auto\"\n\nlines = \"field\"\n"); }, "mirelta.toml", 3,
         "lines: write \"fields\" or \"verbatim\""},
        {[] { parseFolderSettings("[index]\nlatest = 0\n"); }, "mirelta.toml", 2,
         "index.latest: 0 is out of range: write a whole number from 1 to 100"},
        {[] { parseFolderSettings("[feed]\nx = 1\n"); }, "mirelta.toml", 2,
         "feed.x: unknown key: the keys here are file"},
        {[] { parseFolderSettings("strict =\n"); }, "mirelta.toml", 1, "not readable as TOML: "},
        {[] { parseFolderSettings(std::string(64 * 1024 + 1, '#')); }, "mirelta.toml", 0,
         "larger than 64 KiB: a settings file holds at most 64 KiB (65536 bytes)"},
        {[] { AgreementStore::parse("[[folder]]\npath = \"/a\"\npublish_hex = \"2fz\"\n", "agreed.toml"); },
         "agreed.toml", 3, "publish_hex: write hexadecimal digits, two for each byte"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.detail);
        try {
            row.read();
            ADD_FAILURE() << "read without a problem";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FailureKind::BadSetting);
            EXPECT_EQ(error.file(), row.file);
            EXPECT_EQ(error.line(), row.line);
            EXPECT_EQ(error.detail().substr(0, row.detail.size()), row.detail);
        }
    }
}

TEST(AgreementInEnglish, TheQuestionNamesTheSettingsAndAsks)
{
    ReachingSettings reaching;
    reaching.folder = "/home/a/diary";
    reaching.publish = "rsync -a . host:www";
    reaching.output = "/srv/www";
    {
        InEnglish english;
        EXPECT_EQ(agreementQuestion(reaching),
                  "The settings publish and output of mirelta.toml reach outside this folder.\n"
                  "  publish: rsync -a . host:www\n  output: /srv/www\n"
                  "Check them. Run with these settings?");
    }
    EXPECT_EQ(agreementQuestion(reaching),
              "mirelta.toml の publish と output はこのフォルダの外に届きます。\n"
              "  publish: rsync -a . host:www\n  output: /srv/www\n"
              "内容を確かめてください。この設定で実行しますか？");
}

}  // namespace
