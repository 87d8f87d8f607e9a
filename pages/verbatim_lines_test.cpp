// The lines setting over whole runs: with "verbatim" each line of every input is one line of
// the pages, kept byte for byte; with "fields" (the default) the field rules apply.

#include "file_error.h"
#include "run_folder.h"
#include "thrown_error.h"

namespace {

const std::vector<std::string> kContent = {
    "本は1,980円だった",
    "<a href=\"https://maps.example.org/?ll=35.68,139.76\">会場</a>",
    "\"Hello\" she said.",
    "<pre>",
    "    字下げした行",
    "</pre>",
    "",
};

class VerbatimLines : public RunFolder {
protected:
    // A UTF-8 folder with the content lines on one day and a template line with a comma.
    void putFolder(const std::string& settings)
    {
        putTemplates();
        put("tuki.txt", "<a href=\"199911_1.html\">11月</a>, <a href=\"199912_1.html\">12月</a>\r\n");
        std::string diary = "<date>\r\n19991201水\r\n<par>\r\n";
        for (const std::string& line : kContent)
            diary += line + "\r\n";
        put("mirelta.txt", diary);
        put("mirelta.toml", settings);
    }
    // Whether `page` holds `lines` one after the other, each a whole line.
    static bool holdsLines(const std::string& page, const std::vector<std::string>& lines)
    {
        std::string block = "\r\n";
        for (const std::string& line : lines)
            block += line + "\r\n";
        return page.find(block) != std::string::npos;
    }
};

TEST_F(VerbatimLines, EachLineIsOneLineOfThePages)
{
    putFolder("lines = \"verbatim\"\n");
    run();
    const std::string month = get("199912_1.html");
    const std::string index = get("index.html");
    EXPECT_TRUE(holdsLines(month, kContent)) << month;
    EXPECT_TRUE(holdsLines(index, kContent)) << index;  // read back from the month page the same way
    const std::vector<std::string> list = {"<a href=\"199911_1.html\">11月</a>, <a href=\"199912_1.html\">12月</a>"};
    EXPECT_TRUE(holdsLines(index, list)) << index;
}

TEST_F(VerbatimLines, FieldsSplitAsBefore)
{
    for (const std::string settings : {"", "lines = \"fields\"\n"}) {
        SCOPED_TRACE(settings);
        putFolder(settings);
        run();
        const std::string month = get("199912_1.html");
        EXPECT_TRUE(holdsLines(month, {"本は1", "980円だった"})) << month;
        EXPECT_TRUE(holdsLines(month, {"Hello she said.", "<pre>", "字下げした行"})) << month;
    }
}

TEST_F(VerbatimLines, BadSettingFailsTheRunBeforeAnyPage)
{
    for (const std::string settings : {"lines = \"verbatim \"\n", "lines = true\n", "output = \"\"\n"}) {
        SCOPED_TRACE(settings);
        putFolder(settings);
        const auto error = thrownError([&] { run(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::BadSetting);
        EXPECT_EQ(error->file(), "mirelta.toml");
        EXPECT_EQ(error->line(), 1);
        EXPECT_FALSE(std::filesystem::exists(folder_ / "index.html"));
    }
}

}  // namespace
