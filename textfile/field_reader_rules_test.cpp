// The reader's rules beyond the field rules: byte order marks, UTF-8 only, verbatim lines.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <vector>

#include "cp932.h"
#include "field_reader.h"
#include "file_error.h"
#include "test_files.h"

namespace {

using Fields = std::vector<std::string>;
using FieldReaderRules = ScratchFolder;

// The fields of `bytes` read under `rules`, from memory and from a file; both must agree.
Fields readAll(const std::string& bytes, FieldReader::Rules rules, const std::filesystem::path& folder)
{
    Fields results[2];
    for (int fromFile = 0; fromFile < 2; ++fromFile) {
        FieldReader reader;
        reader.setRules(rules);
        if (fromFile) {
            std::ofstream(folder / "test.txt", std::ios::binary) << bytes;
            reader.open(folder / "test.txt", "test.txt");
        } else {
            reader.openBytes(bytes, "test.txt");
        }
        while (!reader.atEnd())
            results[fromFile].emplace_back(reader.readField());
    }
    EXPECT_EQ(results[0], results[1]);
    return results[1];
}

TEST_F(FieldReaderRules, VerbatimLines)
{
    const FieldReader::Rules verbatim{.verbatimLines = true};
    struct Row {
        std::string in;
        Fields out;
    } rows[] = {
        {"", {}},
        {"本は1,980円だった\r\n", {"本は1,980円だった"}},
        {"<a href=\"map?ll=35.68,139.76\">here</a>\r\n", {"<a href=\"map?ll=35.68,139.76\">here</a>"}},
        {"\"Hello\" she said.\r\n", {"\"Hello\" she said."}},
        {"<pre>\r\n    indented\r\n\tand tabbed\r\n</pre>\r\n", {"<pre>", "    indented", "\tand tabbed", "</pre>"}},
        {"a\r\n\r\nb", {"a", "", "b"}},  // an empty line is an empty field
        {"  \r\n", {"  "}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"\"open,\r\n", {"\"open,"}},
        {"\x95\x5C,\x83\x5C\r\n", {"\x95\x5C,\x83\x5C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(readAll(row.in, verbatim, folder_), row.out);
    }
}

TEST_F(FieldReaderRules, VerbatimLinesAcrossBufferBoundaries)
{
    // A CR LF split between chunks, and lines longer than a chunk, commas and all.
    Fields expected;
    std::string bytes;
    for (std::size_t size : {262143u, 1u, 700000u, 0u, 3u}) {
        expected.push_back(std::string(size, ',') + " x");
        bytes += expected.back() + "\r\n";
    }
    EXPECT_EQ(readAll(bytes, {.verbatimLines = true}, folder_), expected);
}

TEST_F(FieldReaderRules, ByteOrderMarkIsSkippedOnlyAtTheStart)
{
    const std::string mark = "\xEF\xBB\xBF";
    struct Row {
        std::string in;
        bool skip;
        Fields out;
    } rows[] = {
        {mark + "<date>\r\n", true, {"<date>"}},
        {mark + "<date>\r\n", false, {mark + "<date>"}},
        {mark, true, {}},
        {"a\r\n" + mark + "b\r\n", true, {"a", mark + "b"}},
        {mark + "  \"a,b\"\r\n", true, {"a,b"}},
        {"\xEF\xBB", true, {"\xEF\xBB"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(readAll(row.in, {.skipByteOrderMark = row.skip}, folder_), row.out);
    }

    // Also after going back to the start.
    FieldReader reader;
    reader.setRules({.skipByteOrderMark = true});
    reader.openBytes(mark + "a,b", "x");
    reader.readField();
    reader.rewind();
    EXPECT_EQ(reader.readField(), "a");
}

// The reader proves a field's bytes only when a check of the field alone finds them valid, also
// when the bytes around it are bad and when fields cross buffer boundaries; and a diary that is
// valid throughout needs no check of its own for any plain field.
TEST_F(FieldReaderRules, ProvenFieldsAreValid)
{
    using Bytes = FieldReader::Rules::Bytes;
    struct Row {
        Bytes bytes;
        std::size_t (*firstInvalid)(std::string_view);
        std::vector<std::string> valid;  // characters
        std::vector<std::string> bad;    // bytes that are no character, or start one cut short
    } rows[] = {
        {Bytes::Cp932,
         cp932::firstInvalid,
         {"a", " ", "\x95\x5C", "\xB1", "\x82\xA0", "\x81\x40"},
         {"\x82", "\x80", "\xA0", "\xFD"}},
        {Bytes::Utf8,
         utf8::firstInvalid,
         {"a", " ", "日", "é", "\xF0\x9F\x98\x80"},
         {"\xE6\x97", "\xFF", "\x80", "\xC0\xAF"}},
    };
    const std::vector<std::string> delimiters = {",", "\r\n", "\n", "\r", "\"", ", "};
    const std::size_t oldChunk = FieldReader::chunkSize();
    std::mt19937 random(7);
    for (const Row& row : rows) {
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(round);
            const bool allValid = round % 3 == 0;
            std::string text;
            while (text.size() < 400) {
                const unsigned pick = random() % 10;
                const auto& from = pick < 6 || allValid ? row.valid : pick < 8 ? delimiters : row.bad;
                text += allValid && pick >= 6 && pick < 8 ? delimiters[random() % 4] : from[random() % from.size()];
            }
            std::ofstream(folder_ / "test.txt", std::ios::binary) << text;
            // Small chunks put fields across buffer boundaries; in one chunk every plain field of
            // a valid text is proven.
            for (const std::size_t chunk : {std::size_t{64}, oldChunk}) {
                FieldReader::setChunkSize(chunk);
                for (const bool verbatim : {false, true}) {
                    FieldReader reader;
                    reader.setRules({.verbatimLines = verbatim, .proveBytes = row.bytes});
                    reader.open(folder_ / "test.txt", "test.txt");
                    while (!reader.atEnd()) {
                        const std::string field(reader.readField());
                        const bool plain = !reader.fieldContinues() && reader.quotes() == 0;
                        if (reader.fieldProven())
                            EXPECT_EQ(row.firstInvalid(field), field.size()) << field;
                        else if (allValid && plain && chunk == oldChunk)
                            ADD_FAILURE() << "not proven: " << field;
                    }
                }
            }
        }
    }
    FieldReader::setChunkSize(oldChunk);
}

TEST(FieldReaderUtf8, FieldThatIsNotUtf8NamesItsLine)
{
    struct Row {
        std::string in;
        long line;  // 0: reads through
    } rows[] = {
        {"日本,語\r\n😀\r\n", 0},
        {"ok\r\nok,\x93\xFA\r\n", 2},
        {"ok\r\n\r\n\"a\xE6\x97\",b", 3},
        {"\xC0\xAF\r\n", 1},  // an overlong form
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        FieldReader reader;
        reader.setRules({.requireUtf8 = true});
        reader.openBytes(row.in, "tuki.txt");
        try {
            while (!reader.atEnd())
                reader.readField();
            EXPECT_EQ(row.line, 0);
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FailureKind::NotUtf8);
            EXPECT_EQ(error.file(), "tuki.txt");
            EXPECT_EQ(error.line(), row.line);
            EXPECT_NE(std::string(error.what()).find("tuki.txt line " + std::to_string(row.line)), std::string::npos);
        }
    }
}

}  // namespace

namespace {

// The fields of `bytes` with each field's parts joined, read under `rules` with at most
// `maxHeld` bytes held at once.
Fields readJoined(const std::string& bytes, FieldReader::Rules rules, std::size_t maxHeld)
{
    FieldReader reader;
    reader.setRules(rules);
    reader.setMaxHeldBytes(maxHeld);
    reader.openBytes(bytes, "test.txt");
    Fields fields;
    while (!reader.atEnd()) {
        std::string field(reader.readField());
        while (reader.fieldContinues())
            field += reader.readFieldPart();
        fields.push_back(field);
    }
    return fields;
}

TEST(FieldReaderParts, RulesHoldForFieldsInParts)
{
    const std::string text = "日本語の、とても長い行です, \"そのまま\"";
    for (std::size_t maxHeld : {1u, 2u, 4u, 7u, 1000u}) {
        SCOPED_TRACE(maxHeld);
        // A line comes whole in parts, and a character split between parts is still UTF-8.
        EXPECT_EQ(readJoined(text + "\r\n\r\n" + text, {.requireUtf8 = true, .verbatimLines = true}, maxHeld),
                  (Fields{text, "", text}));
        EXPECT_EQ(readJoined(text + "\r\n", {.requireUtf8 = true}, maxHeld),
                  (Fields{"日本語の、とても長い行です", "そのまま"}));
        // A byte that is not UTF-8 fails in whichever part it comes.
        EXPECT_THROW(readJoined("ok\r\n" + text + "\xFF" + text, {.requireUtf8 = true, .verbatimLines = true}, maxHeld),
                     FileError);
        // So does a character cut short at the end of a field.
        EXPECT_THROW(readJoined(text + "\xE6\x97\r\n", {.requireUtf8 = true, .verbatimLines = true}, maxHeld),
                     FileError);
    }
}

}  // namespace
