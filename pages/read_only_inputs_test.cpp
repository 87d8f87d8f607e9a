#include "generation_run.h"

#include "file_error.h"
#include "run_folder.h"
#include "thrown_error.h"

namespace {

using ReadOnlyInputs = RunFolder;

// A feed named like the diary would replace the diary: the settings refuse the name (the page set
// refuses such a page too, as its own tests show), the run fails and writes nothing.
TEST_F(ReadOnlyInputs, FeedNamedLikeAnInputFailsTheRunBeforeAnythingIsWritten)
{
    for (const char* input : {"mirelta.txt", "mirelta.toml", "tuki.txt"}) {
        SCOPED_TRACE(input);
        putTemplates();
        putDiary(kDecember8to12);
        const std::string settings =
            std::string("[site]\nurl = \"https://example.org/diary/\"\n[feed]\nfile = \"") + input + "\"\n";
        put("mirelta.toml", settings);
        const std::string diary = get("mirelta.txt");
        const std::string before = listing();
        const auto error = thrownError([&] { run(); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::BadSetting);
        EXPECT_EQ(error->file(), "mirelta.toml");
        EXPECT_EQ(error->line(), 4);
        EXPECT_EQ(listing(), before);
        EXPECT_EQ(get("mirelta.txt"), diary);
        EXPECT_EQ(get("mirelta.toml"), settings);
    }
}

}  // namespace
