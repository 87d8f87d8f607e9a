#include "field_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "file_error.h"
#include "test_files.h"
#include "thrown_error.h"

namespace {

// The fields of `bytes`, read from memory, or from a file in `folder` when one is given.
std::vector<std::string> readAll(std::string bytes, const std::filesystem::path& folder = {})
{
    FieldReader reader;
    if (folder.empty()) {
        reader.openBytes(std::move(bytes), "test.txt");
    } else {
        std::ofstream(folder / "test.txt", std::ios::binary) << bytes;
        reader.open(folder / "test.txt", "test.txt");
    }
    std::vector<std::string> fields;
    while (!reader.atEnd())
        fields.emplace_back(reader.readField());
    return fields;
}

using Fields = std::vector<std::string>;
using FieldReaderFile = ScratchFolder;

// Files are read in chunks of `bytes` while it lives.
class ChunkSize {
public:
    explicit ChunkSize(std::size_t bytes) { FieldReader::setChunkSize(bytes); }
    ~ChunkSize() { FieldReader::setChunkSize(ReadAhead::kChunkSize); }
};

// Each field as its parts, with the line it was read on, reading at most `maxHeld` at once.
struct PartedField {
    std::vector<std::string> parts;
    long line;
    bool operator==(const PartedField&) const = default;
};

std::vector<PartedField> readParts(FieldReader& reader, std::size_t maxHeld)
{
    reader.setMaxHeldBytes(maxHeld);
    std::vector<PartedField> fields;
    while (!reader.atEnd()) {
        PartedField field{{std::string(reader.readField())}, 0};
        while (reader.fieldContinues())
            field.parts.emplace_back(reader.readFieldPart());
        EXPECT_TRUE(reader.readFieldPart().empty());
        field.line = reader.line();
        fields.push_back(field);
    }
    return fields;
}

TEST_F(FieldReaderFile, FieldRules)
{
    struct Row {
        std::string in;
        Fields out;
    } rows[] = {
        {"", {}},
        {"a,b\r\n", {"a", "b"}},
        {"a,b", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},   // an empty line is one empty field
        {" \r\n<hr>\r\n", {"", "<hr>"}},  // a line of blanks reads as one empty field
        {"   lead, trail  \r\n", {"lead", "trail  "}},
        {"\ttab\r\n", {"\ttab"}},
        {"a,", {"a"}},        // a final delimiter gives no further field
        {"a,  ", {"a", ""}},  // but blanks after it do
        {",", {""}},
        {"\"a,b\",c\r\n", {"a,b", "c"}},
        {"\"a\"b\"c,d", {"ab\"c", "d"}},
        {"\"open to the end\r\nx", {"open to the end", "x"}},
        {"  \"q\"  ,z", {"q  ", "z"}},
        {"<a href=\"next.html\">next</a>\r\n", {"<a href=\"next.html\">next</a>"}},
        {"\x95\x5C,\x83\x5C\r\n", {"\x95\x5C", "\x83\x5C"}},
        {"\x81,\r\n", {"\x81", ""}},  // delimiters are found on the bytes
        {"\xFF\xFE\x80\r\n", {"\xFF\xFE\x80"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(readAll(row.in), row.out);
        // Chunk boundaries anywhere, down to one byte a chunk (and no headroom).
        for (std::size_t chunk :
             {ReadAhead::kChunkSize, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{8}}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk));
            const ChunkSize size(chunk);
            EXPECT_EQ(readAll(row.in, folder_), row.out);
        }
    }
}

TEST_F(FieldReaderFile, LongFieldsComeInParts)
{
    using Parts = std::vector<PartedField>;
    struct Row {
        std::string in;
        std::size_t maxHeld;
        Parts out;
    } rows[] = {
        {"abc,de\r\n", 3, {{{"abc"}, 1}, {{"de"}, 1}}},  // exactly the limit: one part
        {"abcdefg\r\nh", 3, {{{"abc", "def", "g"}, 1}, {{"h"}, 2}}},
        {"abcdef\r\n", 3, {{{"abc", "def"}, 1}}},
        {"  abcd  ,x", 2, {{{"ab", "cd", "  "}, 1}, {{"x"}, 1}}},
        {"\"a,bc\"d,e", 2, {{{"a,", "bc", "d"}, 1}, {{"e"}, 1}}},  // the quotes are not held
        {"\"ab\"\r\n", 2, {{{"ab"}, 1}}},
        {"\"abc\r\nx", 1, {{{"a", "b", "c"}, 1}, {{"x"}, 2}}},  // open quote runs to the line end
        {"a\rbcd\nef", 1, {{{"a"}, 1}, {{"b", "c", "d"}, 2}, {{"e", "f"}, 3}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in + " held " + std::to_string(row.maxHeld));
        FieldReader fromBytes;
        fromBytes.openBytes(row.in, "test.txt");
        EXPECT_EQ(readParts(fromBytes, row.maxHeld), row.out);
        put("test.txt", row.in);
        for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{64}}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk));
            const ChunkSize size(chunk);
            FieldReader fromFile;
            fromFile.open(folder_ / "test.txt", "test.txt");
            EXPECT_EQ(readParts(fromFile, row.maxHeld), row.out);
        }
    }
}

TEST_F(FieldReaderFile, LongFieldsAcrossChunksKeepTheirBytesAndLines)
{
    // Fields far longer than a chunk and than what is held, read whole as parts or skipped.
    std::string bytes;
    Fields expected;
    for (std::size_t size : {5000u, 1u, 4096u, 4097u, 0u, 12345u}) {
        std::string field;
        for (std::size_t i = 0; i < size; ++i)
            field += static_cast<char>('a' + i % 26);
        expected.push_back(field);
        bytes += "\"" + field + "\"\r\n" + field + "\n";
    }
    put("long.txt", bytes);
    const ChunkSize size(1000);
    FieldReader reader;
    reader.open(folder_ / "long.txt", "long.txt");
    reader.setMaxHeldBytes(4096);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        std::string joined(reader.readField());
        while (reader.fieldContinues())
            joined += reader.readFieldPart();
        EXPECT_EQ(joined, expected[i]);
        EXPECT_EQ(reader.line(), static_cast<long>(2 * i + 1));
        reader.readField();  // the same again, its rest skipped by the next read
        EXPECT_EQ(reader.line(), static_cast<long>(2 * i + 2));
    }
    EXPECT_TRUE(reader.atEnd());
}

TEST(FieldReader, WholeFieldLongerThanHeldNamesFileAndLine)
{
    FieldReader reader;
    reader.openBytes("short\r\n0123456789\r\n", "mirelta.txt");
    reader.setMaxHeldBytes(9);
    EXPECT_EQ(reader.readWholeField(), "short");
    const auto error = thrownError([&] { reader.readWholeField(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::FieldTooLong);
    EXPECT_EQ(error->file(), "mirelta.txt");
    EXPECT_EQ(error->line(), 2);
}

TEST_F(FieldReaderFile, WhatIsNotAPlainFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(::mkfifo((folder_ / "fifo.txt").c_str(), 0600), 0);
    struct Row {
        std::filesystem::path path;
    } rows[] = {{folder_ / "fifo.txt"}, {"/dev/null"}, {"/dev/zero"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        FieldReader reader;
        const auto error = thrownError([&] {
            // a FIFO without a writer would block here
            reader.open(row.path, "input.txt");
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::NotAFile);
        EXPECT_EQ(error->file(), "input.txt");
    }
}

TEST_F(FieldReaderFile, FileThatChangesWhileReadFails)
{
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    struct Row {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"truncated", [&] { std::filesystem::resize_file(folder_ / "diary.txt", 100); }},
        {"grown", [&] { std::ofstream(folder_ / "diary.txt", std::ios::app | std::ios::binary) << "more\r\n"; }},
        {"replaced by a shorter one", [&] { std::ofstream(folder_ / "diary.txt", std::ios::binary) << "x\r\n"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        put("diary.txt", bytes);
        const ChunkSize size(64);
        FieldReader reader;
        reader.open(folder_ / "diary.txt", "diary.txt");
        reader.readField();
        row.change();
        const auto error = thrownError([&] {
            while (!reader.atEnd())
                reader.readField();
        });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), FailureKind::ReadFailed);
        EXPECT_EQ(error->file(), "diary.txt");
        EXPECT_NE(std::string(error->what()).find("changed while it was read"), std::string::npos) << error->what();
    }
}

TEST(FieldReader, DayHeaderReadsBackWhole)
{
    const std::string header =
        "<h4><a name=\"1999-12-04\">1999\x94\x4E"
        "12\x8C\x8E"
        "04\x93\xFA</a>\x81\x69\x93\x79\x81\x6A</h4>";
    const Fields fields = readAll(header + "\r\n");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0], header);
    EXPECT_EQ(fields[0][12], '"');
    EXPECT_EQ(fields[0].substr(21, 2), "04");
}

TEST(FieldReader, ReadingPastTheEndNamesFileAndLine)
{
    FieldReader reader;
    reader.openBytes("a\r\nb\r\n", "mirelta.txt");
    reader.readField();
    reader.readField();
    ASSERT_TRUE(reader.atEnd());
    const auto error = thrownError([&] { reader.readField(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), FailureKind::ReadPastEnd);
    EXPECT_EQ(error->file(), "mirelta.txt");
    EXPECT_EQ(error->line(), 3);
    EXPECT_STREQ(error->what(), "read past the end of the file: mirelta.txt line 3");
}

TEST(FieldReader, CountsLinesOfAllThreeEnds)
{
    FieldReader reader;
    reader.openBytes("a\r\nb\nc\rd,e", "x");
    std::vector<long> lines;
    while (!reader.atEnd()) {
        reader.readField();
        lines.push_back(reader.line());
    }
    EXPECT_EQ(lines, (std::vector<long>{1, 2, 3, 4, 4}));
}

// How each field stood in its line: blanks skipped, quotes dropped, ended at a comma.
TEST(FieldReader, TellsHowAFieldWasDelimited)
{
    struct Row {
        std::string in;
        std::string shapes;  // per field: blanks, quotes, then "," when a comma ended it
    } rows[] = {
        {"a,b\r\n", "00, 00"},      {"  a , b", "20, 10"}, {"\"a,b\",c\r\n", "02, 00"}, {"\"open\r\nx", "01 00"},
        {" \"q\"r,\r\n", "13, 00"}, {"\"q\"\r\n", "02"},   {"   \r\n", "30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        FieldReader reader;
        reader.openBytes(row.in, "test.txt");
        std::string shapes;
        while (!reader.atEnd()) {
            reader.readField();
            shapes += (shapes.empty() ? "" : " ") + std::to_string(reader.blanksSkipped()) +
                      std::to_string(reader.quotes()) + (reader.endedAtComma() ? "," : "");
        }
        EXPECT_EQ(shapes, row.shapes);
    }
}

// The end of a field is looked for many bytes at a time: every length up to a few steps, ended
// by each delimiter, in field rules and in verbatim lines, where a comma is part of the line.
TEST(FieldReader, FindsTheEndOfFieldsOfEveryLength)
{
    const char* const ends[] = {",", "\r\n", "\n", "\r"};
    for (const bool verbatim : {false, true}) {
        SCOPED_TRACE(verbatim ? "verbatim lines" : "fields");
        std::string bytes;
        std::vector<std::string> expected;
        std::vector<long> expectedLines;
        long line = 1;
        for (std::size_t size = 0; size <= 100; ++size) {
            const std::string end = ends[size % 4];
            std::string text(size, 'x');
            for (std::size_t i = 0; i < size; ++i)
                text[i] = static_cast<char>('a' + (i * 7 + size) % 26);
            bytes += text + end;
            if (verbatim && end == ",") {
                // The comma and the next field stay on this line.
                std::string rest(size + 1, 'y');
                bytes += rest + "\r\n";
                expected.push_back(text + "," + rest);
            } else {
                expected.push_back(text);
            }
            expectedLines.push_back(line);
            line += end == "," && !verbatim ? 0 : 1;
        }
        FieldReader reader;
        FieldReader::Rules rules;
        rules.verbatimLines = verbatim;
        reader.setRules(rules);
        reader.openBytes(bytes, "x.txt");
        std::vector<std::string> fields;
        std::vector<long> lines;
        while (!reader.atEnd()) {
            fields.emplace_back(reader.readField());
            lines.push_back(reader.line());
        }
        EXPECT_EQ(fields, expected);
        EXPECT_EQ(lines, expectedLines);
    }
}

// Many short fields and lines after one another, as a diary of short lines has them: most are
// read from the ends found 64 bytes at once, which must give what a field-by-field reading gives
// for every kind of field start and line end (a lone LF after another, a lone CR, a blank, a
// quote), in memory and from files read in chunks that cut them anywhere.
TEST_F(FieldReaderFile, ShortFieldsAndLinesOfEveryShape)
{
    struct Expected {
        std::string text;
        long line;
        std::string shape;  // blanks, quotes, then "," when a comma ended it
        bool operator==(const Expected&) const = default;
    };
    std::mt19937 random(11);
    const char* const ends[] = {",", "\r\n", "\n", "\r"};
    for (const bool verbatim : {false, true}) {
        SCOPED_TRACE(verbatim ? "verbatim lines" : "fields");
        std::string bytes;
        std::vector<Expected> expected;
        long line = 1;
        std::string verbatimLine;
        bool afterCr = false;
        while (bytes.size() < 30'000) {
            std::string text(random() % 7, 'x');
            for (char& c : text)
                c = static_cast<char>('a' + random() % 26);
            // After a lone CR, a line that starts with LF would make the two one line end.
            const char* end = ends[random() % 4];
            if (afterCr && text.empty() && end[0] == '\n')
                text = "z";
            std::string written = text;
            std::string shape = "00";
            if (!verbatim && random() % 8 == 0) {
                written = "  " + text;
                shape = "20";
            } else if (!verbatim && random() % 8 == 0) {
                written = "\"" + text + ",q\"";
                text += ",q";
                shape = "02";
            } else if (!verbatim && random() % 16 == 0) {
                written = " \"" + text + ",q\"";
                text += ",q";
                shape = "12";
            }
            bytes += written + end;
            afterCr = std::string(end) == "\r";
            if (verbatim) {
                verbatimLine += written;
                if (std::string(end) == ",") {
                    verbatimLine += ",";
                    continue;
                }
                expected.push_back({verbatimLine, line++, "00"});
                verbatimLine.clear();
                continue;
            }
            const bool comma = std::string(end) == ",";
            expected.push_back({text, line, shape + (comma ? "," : "")});
            line += comma ? 0 : 1;
        }
        bytes += verbatimLine.empty() ? "last\r\n" : "\r\n";
        expected.push_back({verbatimLine.empty() ? "last" : verbatimLine, line, "00"});
        put("short.txt", bytes);
        for (const std::size_t chunk : {0u, 97u, 256u, 4096u}) {
            SCOPED_TRACE(chunk);
            const ChunkSize chunkSize(chunk > 0 ? chunk : ReadAhead::kChunkSize);
            FieldReader reader;
            FieldReader::Rules rules;
            rules.verbatimLines = verbatim;
            rules.proveBytes = FieldReader::Rules::Bytes::Cp932;
            reader.setRules(rules);
            if (chunk == 0)
                reader.openBytes(bytes, "short.txt");
            else
                reader.open(folder_ / "short.txt", "short.txt");
            std::vector<Expected> fields;
            while (!reader.atEnd()) {
                std::string text(reader.readField());
                fields.push_back({std::move(text), reader.line(),
                                  std::to_string(reader.blanksSkipped()) + std::to_string(reader.quotes()) +
                                      (reader.endedAtComma() ? "," : "")});
            }
            ASSERT_EQ(fields.size(), expected.size());
            for (std::size_t i = 0; i < fields.size(); ++i)
                ASSERT_EQ(fields[i], expected[i])
                    << "field " << i << ": " << fields[i].text << " / " << fields[i].line << " / " << fields[i].shape;
        }
    }
}

TEST_F(FieldReaderFile, StreamsFieldsAcrossBufferBoundaries)
{
    // Fields of every length around the 256 KiB buffer, with a CR LF split over a boundary.
    std::string bytes;
    Fields expected;
    for (std::size_t size : {1u, 262142u, 3u, 262143u, 100000u, 0u, 500000u}) {
        expected.push_back(std::string(size, 'x'));
        bytes += expected.back() + "\r\n";
    }
    put("big.txt", bytes);
    FieldReader reader;
    reader.open(folder_ / "big.txt", "big.txt");
    Fields fields;
    while (!reader.atEnd())
        fields.emplace_back(reader.readField());
    EXPECT_EQ(fields, expected);
}

// Many short fields a line, as commas make them: the ends found for 64 bytes at once must not
// outlive the bytes they were found in when the next chunk comes (small chunks, so that they
// come often and cut every field and line end).
TEST_F(FieldReaderFile, ShortFieldsAcrossChunksEndWhereTheirBytesDo)
{
    std::string bytes;
    Fields expected;
    for (std::size_t i = 0; bytes.size() < 20'000; ++i) {
        std::string text((i * 37) % 71, 'a');
        for (std::size_t j = 0; j < text.size(); ++j)
            text[j] = static_cast<char>('a' + (i + j * 5) % 26);
        expected.push_back(text);
        bytes += text + (i % 3 == 2 ? "\r\n" : ",");
    }
    put("short.txt", bytes);
    for (const std::size_t chunk : {61u, 64u, 100u, 257u}) {
        SCOPED_TRACE(chunk);
        const ChunkSize chunkSize(chunk);
        FieldReader reader;
        reader.open(folder_ / "short.txt", "short.txt");
        Fields fields;
        while (!reader.atEnd())
            fields.emplace_back(reader.readField());
        EXPECT_EQ(fields, expected);
    }
}

TEST_F(FieldReaderFile, FileReadsLikeBytes)
{
    // Random text made of delimiters, blanks, quotes and letters, with some very long lines,
    // read from a file (in chunks) and from memory, must give the same fields and lines.
    std::mt19937 random(7);
    const std::string alphabet = ",,\r\n\r\n  \"\"abcdef\x95\x5C";
    std::string bytes;
    while (bytes.size() < 3'000'000) {
        if (random() % 30000 == 0)
            bytes += std::string(70'000 + random() % 300'000, 'L');
        bytes += alphabet[random() % alphabet.size()];
    }
    put("random.txt", bytes);
    FieldReader fromFile;
    FieldReader fromBytes;
    fromFile.open(folder_ / "random.txt", "random.txt");
    fromBytes.openBytes(bytes, "random.txt");
    long fields = 0;
    while (!fromBytes.atEnd()) {
        ASSERT_FALSE(fromFile.atEnd()) << "field " << fields;
        const std::string expected(fromBytes.readField());
        ASSERT_EQ(fromFile.readField(), expected) << "field " << fields;
        ASSERT_EQ(fromFile.line(), fromBytes.line());
        ++fields;
    }
    EXPECT_TRUE(fromFile.atEnd());
    EXPECT_GT(fields, 100000);
}

TEST_F(FieldReaderFile, OpenFailuresNameTheFile)
{
    std::filesystem::create_directory(folder_ / "folder.txt");
    struct Row {
        const char* name;
        FailureKind kind;
    } rows[] = {{"missing.txt", FailureKind::FileNotFound}, {"folder.txt", FailureKind::NotAFile}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FieldReader reader;
        const auto error = thrownError([&] { reader.open(folder_ / row.name, row.name); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->file(), row.name);
        EXPECT_NE(std::string(error->what()).find(row.name), std::string::npos);
    }
}

}  // namespace

// Lines passed over as bytes must be exactly the lines whose fields hold neither text: the fields
// read after each pass are the ones a field by field reading finds next, on the same lines, the
// fields passed over are counted, and no field that holds a text is passed over. Texts stand in
// every place: whole fields, inside longer ones, quoted (also split by the quote), after blanks,
// across chunk ends, and in lines longer than a chunk.
TEST_F(FieldReaderFile, PassesOverOnlyLinesWithoutTheTexts)
{
    const char* const pieces[] = {"27", "2", "7",  "<h4>",   "<h",   "4>", "<hr>", "abc",  "x",   ",",
                                  ",",  " ", "\"", "\"2\"7", "\r\n", "\n", "\r",   "\r\n", "\r\n"};
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < 40'000) {
        // Most lines hold neither text, so that runs of them are passed over.
        const bool plain = random() % 4 != 0;
        const std::size_t count = random() % 12 == 0 ? 150 : random() % 6;
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view piece = pieces[random() % std::size(pieces)];
            if (plain && (piece.find_first_of("27<\"\r\n") != std::string_view::npos))
                piece = random() % 2 ? "ab" : ",";
            bytes += piece;
        }
        bytes += random() % 3 ? "\r\n" : random() % 2 ? "\n" : "\r";
    }
    put("lines.txt", bytes);
    for (const bool verbatim : {false, true}) {
        FieldReader::Rules rules;
        rules.verbatimLines = verbatim;
        for (const std::size_t chunk : {0u, 61u, 97u, 4096u}) {
            SCOPED_TRACE(std::string(verbatim ? "verbatim, " : "fields, ") + std::to_string(chunk));
            const ChunkSize chunkSize(chunk > 0 ? chunk : ReadAhead::kChunkSize);
            const auto opened = [&](FieldReader& reader) {
                reader.setRules(rules);
                if (chunk == 0)
                    reader.openBytes(bytes, "lines.txt");
                else
                    reader.open(folder_ / "lines.txt", "lines.txt");
            };
            FieldReader whole;
            opened(whole);
            std::vector<std::pair<std::string, long>> expected;
            while (!whole.atEnd()) {
                std::string field(whole.readField());
                expected.emplace_back(std::move(field), whole.line());
            }
            FieldReader skipping;
            opened(skipping);
            std::size_t next = 0;
            std::size_t passed = 0;
            for (;;) {
                const std::size_t fields = skipping.skipLinesWithout("27", "<h4>");
                for (std::size_t i = next; i < next + fields && i < expected.size(); ++i) {
                    const std::string& field = expected[i].first;
                    ASSERT_TRUE(field.find("27") == std::string::npos && field.find("<h4>") == std::string::npos)
                        << "field " << i << " passed over: " << field;
                }
                next += fields;
                passed += fields;
                if (skipping.atEnd())
                    break;
                ASSERT_LT(next, expected.size());
                const std::string_view field = skipping.readField();
                ASSERT_EQ(field, expected[next].first) << "field " << next;
                ASSERT_EQ(skipping.line(), expected[next].second) << "field " << next;
                ++next;
            }
            EXPECT_EQ(next, expected.size());
            EXPECT_GT(passed, expected.size() / 4);
        }
    }
}

// Lines taken at once as bytes must be exactly the fields a field by field reading finds next,
// each a line of its own ended by CR LF, on the same lines: no line that the field rules split at
// a comma, strip of blanks or unquote, none that ends otherwise or is cut by a chunk's end, none
// longer than may be held, and none that starts with one of the texts.
TEST_F(FieldReaderFile, TakesAtOnceOnlyLinesThatAreOneFieldEach)
{
    const char* const pieces[] = {"ab", "ab",      "x",    "<hr>", "<h4>", "<h", "<end>", "<e",   ",",   " ",
                                  "\"", "\"a,b\"", "\r\n", "\r\n", "\r\n", "\n", "\r",    "\r\n", "\r\n"};
    std::mt19937 random(5);
    std::string bytes;
    while (bytes.size() < 40'000) {
        // Most lines are plain, so that runs of them are taken.
        const bool plain = random() % 4 != 0;
        const std::size_t count = random() % 12 == 0 ? 40 : random() % 4;
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view piece = pieces[random() % std::size(pieces)];
            if (plain && piece.find_first_of(",\" \r\n") != std::string_view::npos)
                piece = "cd";
            bytes += piece;
        }
        bytes += random() % 5 ? "\r\n" : random() % 2 ? "\n" : "\r";
    }
    put("lines.txt", bytes);
    for (const bool verbatim : {false, true}) {
        FieldReader::Rules rules;
        rules.verbatimLines = verbatim;
        for (const std::size_t chunk : {0u, 61u, 97u, 4096u}) {
            SCOPED_TRACE(std::string(verbatim ? "verbatim, " : "fields, ") + std::to_string(chunk));
            const ChunkSize chunkSize(chunk > 0 ? chunk : ReadAhead::kChunkSize);
            const auto opened = [&](FieldReader& reader) {
                reader.setRules(rules);
                reader.setMaxHeldBytes(50);
                if (chunk == 0)
                    reader.openBytes(bytes, "lines.txt");
                else
                    reader.open(folder_ / "lines.txt", "lines.txt");
            };
            FieldReader whole;
            opened(whole);
            struct Expected {
                std::string text;  // its first part when it continues
                long line;
                bool ownLine;  // the field is a whole line
            };
            std::vector<Expected> expected;
            for (bool lineStart = true; !whole.atEnd();) {
                std::string field(whole.readField());
                const bool ownLine = lineStart && !whole.fieldContinues() && !whole.endedAtComma() &&
                                     whole.blanksSkipped() == 0 && whole.quotes() == 0;
                expected.push_back({std::move(field), whole.line(), ownLine});
                while (whole.fieldContinues())
                    whole.readFieldPart();
                lineStart = !whole.endedAtComma();
            }
            FieldReader taking;
            opened(taking);
            std::size_t next = 0;
            std::size_t taken = 0;
            while (!taking.atEnd()) {
                const std::string_view lines = taking.readPlainLines("<h4>", "<end>");
                for (std::size_t at = 0; at < lines.size(); ++next, ++taken) {
                    const std::size_t end = lines.find("\r\n", at);
                    ASSERT_NE(end, std::string_view::npos);
                    ASSERT_LT(next, expected.size());
                    const std::string_view line = lines.substr(at, end - at);
                    ASSERT_TRUE(expected[next].ownLine) << "field " << next;
                    ASSERT_EQ(line, expected[next].text) << "field " << next;
                    ASSERT_FALSE(line.starts_with("<h4>") || line.starts_with("<end>")) << "field " << next;
                    at = end + 2;
                }
                if (!lines.empty()) {
                    ASSERT_EQ(taking.line(), expected[next - 1].line) << "field " << next - 1;
                    continue;
                }
                ASSERT_LT(next, expected.size());
                ASSERT_EQ(taking.readField(), expected[next].text) << "field " << next;
                ASSERT_EQ(taking.line(), expected[next].line) << "field " << next;
                ++next;
            }
            EXPECT_EQ(next, expected.size());
            EXPECT_GT(taken, expected.size() / 4);
        }
    }
}

// A reader sent on to a line's start, near or far, reads from there what a reader that read every
// field before it does: the same fields on the same lines, from a file in chunks of any size and
// from memory. A reader that read up to a line's start tells that line's offset.
TEST_F(FieldReaderFile, SkipsToALineStartAsIfItHadReadThere)
{
    std::string bytes;
    std::vector<std::pair<std::uint64_t, long>> lineStarts;  // offset, line
    std::mt19937 random(11);
    for (long line = 1; line <= 3000; ++line) {
        lineStarts.emplace_back(bytes.size(), line);
        bytes += std::string(random() % 40, 'a' + static_cast<char>(line % 26));
        bytes += random() % 4 == 0 ? ",b\r\n" : "\r\n";
    }
    put("lines.txt", bytes);
    const auto fieldsFrom = [](FieldReader& reader) {
        std::vector<std::pair<std::string, long>> fields;
        while (!reader.atEnd()) {
            const std::string field(reader.readField());
            fields.emplace_back(field, reader.line());
        }
        return fields;
    };
    for (const std::size_t chunk : {61, 4096, 256 * 1024}) {
        const ChunkSize size(chunk);
        for (const std::size_t at : {1, 2, 70, 1500, 2999}) {
            for (const bool fromMemory : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "chunk " << chunk << ", line " << at + 1 << (fromMemory ? ", from memory" : ""));
                const auto [offset, line] = lineStarts[at];
                FieldReader skipping;
                FieldReader reading;
                for (FieldReader* reader : {&skipping, &reading}) {
                    if (fromMemory)
                        reader->openBytes(bytes, "lines.txt");
                    else
                        reader->open(folder_ / "lines.txt", "lines.txt");
                }
                // The skipping reader reads a few fields first, the other every field before the line.
                for (int field = 0; field < 3; ++field)
                    skipping.readField();
                while (reading.offset() < offset)
                    reading.readField();
                ASSERT_EQ(reading.offset(), offset);
                ASSERT_TRUE(reading.atLineStart());
                if (skipping.offset() <= offset)
                    skipping.skipTo(offset, line);
                else
                    continue;
                EXPECT_EQ(skipping.nextLine(), reading.nextLine());
                EXPECT_EQ(fieldsFrom(skipping), fieldsFrom(reading));
            }
        }
    }
}
