/*
 * Gives each test a folder under the system's temporary directory, named from its suite, its test
 * and the process id. The fixture's constructor makes the folder and its destructor removes it.
 * put and get move whole files in binary mode, so CRLF bytes pass unchanged.
 */
#pragma once
// A scratch folder for one test, removed afterwards, and whole-file helpers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

class ScratchFolder : public ::testing::Test {
protected:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() / (std::string("mirelta_test.") + info->test_suite_name() +
                                                            "." + info->name() + "." + std::to_string(::getpid()));
        // Anything already under this name is cleared first, so every test starts with an empty
        // folder.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~ScratchFolder() override { std::filesystem::remove_all(folder_); }

    void put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) const
    {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Names in the folder, sorted.
    std::string listing() const
    {
        // A set sorts the names, so the listing does not depend on the directory's order.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.insert(entry.path().filename().string());
        std::string text;
        for (const auto& name : names)
            text += name + "\n";
        return text;
    }

    std::filesystem::path folder_;
};
