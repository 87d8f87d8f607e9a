// The gate sees the settings a run read under its lock, before anything is made, and the run
// acts on exactly those: a mirelta.toml changed after the reading changes nothing of this run.

#include "run_gate.h"

#include <cstdlib>

#include "file_error.h"
#include "run_folder.h"
#include "thrown_error.h"

namespace {

namespace fs = std::filesystem;

class RunGateTest : public RunFolder {
protected:
    void SetUp() override
    {
        outside_ = fs::weakly_canonical(folder_.parent_path() / (folder_.filename().string() + ".outside"));
        other_ = fs::weakly_canonical(folder_.parent_path() / (folder_.filename().string() + ".other"));
        putTemplates();
        putDiary(kDecember8to12);
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        fs::remove_all(outside_);
        fs::remove_all(other_);
        unsetenv("XDG_CONFIG_HOME");
    }
    void putSettings(const fs::path& output, const std::string& publish)
    {
        put("mirelta.toml", "output = \"" + output.string() + "\"\npublish = \"" + publish + "\"\n");
    }
    fs::path outside_, other_;
};

TEST_F(RunGateTest, RunActsOnTheSettingsItsGateJudged)
{
    putSettings(outside_, "touch judged");
    // Between the judgement and the writing, the settings change to another folder and command.
    gate.onAdmit = [this](const ReachingSettings&) { putSettings(other_, "touch changed"); };
    const RunResult result = run();
    ASSERT_EQ(gate.judged.size(), 1u);
    EXPECT_EQ(gate.judged[0].output, outside_.native());
    EXPECT_EQ(gate.judged[0].publish, "touch judged");
    EXPECT_EQ(result.output, outside_);
    EXPECT_EQ(result.publish, "touch judged");
    EXPECT_EQ(result.reaching, gate.judged[0]);
    EXPECT_TRUE(fs::exists(outside_ / "index.html"));
    EXPECT_FALSE(fs::exists(other_));
}

TEST_F(RunGateTest, WhatTheGateIsShown)
{
    struct Row {
        const char* name;
        std::string settings;
        bool publish;               // the run's option (false: --no-publish)
        bool judged;                // whether the gate is asked at all
        std::string publishJudged;  // the command it sees
        bool outputJudged;          // whether it sees the output outside
    } rows[] = {
        {"nothing reaches", "output = \"public\"\n", true, false, "", false},
        {"a command", "publish = \"make\"\n", true, true, "make", false},
        {"a command left out", "publish = \"make\"\n", false, false, "", false},
        {"an output outside", "output = \"" + outside_.string() + "\"\n", true, true, "", true},
        {"both, command left out", "publish = \"make\"\noutput = \"" + outside_.string() + "\"\n", false, true, "",
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put("mirelta.toml", row.settings);
        AdmittingGate seen;
        RunOptions options;
        options.gate = &seen;
        options.publish = row.publish;
        const RunResult result = runGeneration(folder_, state, host, scratch, options);
        ASSERT_EQ(seen.judged.size(), row.judged ? 1u : 0u);
        EXPECT_EQ(result.publish, row.publishJudged);
        if (row.judged) {
            EXPECT_EQ(seen.judged[0].publish, row.publishJudged);
            EXPECT_EQ(seen.judged[0].output.empty(), !row.outputJudged);
        }
    }
}

TEST_F(RunGateTest, RefusedRunMakesAndWritesNothing)
{
    putSettings(outside_ / "site", "touch x");
    const std::string before = listing();
    struct Refusing final : RunGate {
        void admit(const ReachingSettings&) override { throw RunRefused("not now"); }
    } refusing;
    RunOptions options;
    options.gate = &refusing;
    EXPECT_THROW(runGeneration(folder_, state, host, scratch, options), RunRefused);
    EXPECT_FALSE(fs::exists(outside_));
    EXPECT_EQ(listing(), before);
}

// Without a gate of the caller's, the agreements recorded with --allow decide.
TEST_F(RunGateTest, DefaultGateIsTheRecordedAgreements)
{
    putSettings(outside_, "");
    const auto refusal = thrownError<RunRefused>([&] { runGeneration(folder_, state, host, scratch); });
    ASSERT_TRUE(refusal);
    EXPECT_NE(std::string(refusal->what()).find("mirelta --allow"), std::string::npos) << refusal->what();
    EXPECT_NE(std::string(refusal->what()).find(outside_.string()), std::string::npos) << refusal->what();
    EXPECT_FALSE(fs::exists(outside_));
    recordAgreement(reachingSettings(folder_, "", outside_), agreementFile());
    runGeneration(folder_, state, host, scratch);
    EXPECT_TRUE(fs::exists(outside_ / "index.html"));
}

TEST_F(RunGateTest, AskingGateAsksOnlyWhatIsNotAgreedAndRecordsYes)
{
    putSettings(outside_, "touch x");
    int asked = 0;
    bool answer = false;
    AskingGate asking([&](const ReachingSettings& reaching) {
        ++asked;
        EXPECT_EQ(reaching.publish, "touch x");
        return answer;
    });
    RunOptions options;
    options.gate = &asking;
    const auto refusal = thrownError<RunRefused>([&] { runGeneration(folder_, state, host, scratch, options); });
    ASSERT_TRUE(refusal);
    EXPECT_NE(std::string(refusal->what()).find("許可しなかった"), std::string::npos) << refusal->what();
    EXPECT_FALSE(fs::exists(outside_));
    answer = true;
    runGeneration(folder_, state, host, scratch, options);
    runGeneration(folder_, state, host, scratch, options);  // agreed now: not asked again
    EXPECT_EQ(asked, 2);
    // Without its command the run is covered by the agreement to the folder and output.
    options.publish = false;
    runGeneration(folder_, state, host, scratch, options);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(AgreementStore::load(agreementFile()).agreed(reachingSettings(folder_, "touch x", outside_)));
}

}  // namespace
