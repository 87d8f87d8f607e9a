// libFuzzer: the field reader gives the same fields and lines from a file, read ahead in
// (small, in this build) chunks, as from memory, and the same again when long fields come in
// small parts, and when lines are taken at once where they can be; the first input byte decides
// where the first chunk boundary falls, how small the parts are and whether lines are read
// verbatim.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cp932.h"
#include "field_reader.h"
#include "read_ahead.h"

namespace {

std::filesystem::path scratchFile()
{
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("field_reader_fuzz." + std::to_string(::getpid()));
    return path;
}

void expect(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A first line of filler puts the first boundary between two chunks `data[0]` bytes (at
    // most) into the rest.
    const std::size_t into = std::min<std::size_t>(data[0], ReadAhead::kChunkSize - 2);
    std::string bytes(ReadAhead::kChunkSize - 2 - into, 'x');
    bytes += "\r\n";
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc) << bytes;

    FieldReader fromBytes;
    FieldReader fromFile;
    FieldReader inParts;
    FieldReader takingLines;
    // Half the inputs are read as verbatim lines.
    const FieldReader::Rules rules{.verbatimLines = (data[0] & 0x40) != 0};
    fromBytes.setRules(rules);
    fromFile.setRules(rules);
    inParts.setRules(rules);
    takingLines.setRules(rules);
    fromBytes.openBytes(bytes, "fuzz");
    fromFile.open(scratchFile(), "fuzz");
    inParts.setMaxHeldBytes(1 + data[0] % 13);
    inParts.open(scratchFile(), "fuzz");
    takingLines.open(scratchFile(), "fuzz");
    std::string taken;  // lines taken at once whose fields the others have not read yet
    while (!fromBytes.atEnd()) {
        expect(!fromFile.atEnd());
        expect(!inParts.atEnd());
        const std::string field(fromBytes.readField());
        expect(fromFile.readField() == field);
        expect(fromFile.line() == fromBytes.line());
        std::string joined(inParts.readField());
        expect(joined.size() <= inParts.maxHeldBytes());
        expect(inParts.fieldContinues() == (field.size() > inParts.maxHeldBytes()));
        while (inParts.fieldContinues()) {
            const std::string_view part = inParts.readFieldPart();
            expect(part.size() <= inParts.maxHeldBytes());
            joined += part;
        }
        expect(inParts.readFieldPart().empty());
        expect(joined == field);
        expect(inParts.line() == fromBytes.line());
        expect(field.find_first_of("\r\n") == std::string::npos);
        if (taken.empty() && !takingLines.atEnd())
            taken = takingLines.readPlainLines("<h4>", "<end>");
        if (!taken.empty()) {
            // Each line taken is a field of its own, ended by CR LF.
            const std::size_t end = taken.find("\r\n");
            expect(end != std::string::npos && taken.compare(0, end, field) == 0);
            expect(!field.starts_with("<h4>") && !field.starts_with("<end>"));
            taken.erase(0, end + 2);
            expect(!taken.empty() || takingLines.line() == fromBytes.line());
        } else {
            expect(takingLines.readField() == field);
            expect(takingLines.line() == fromBytes.line());
        }
        for (std::size_t n : {1u, 2u, 4u, 23u}) {
            if (field.size() > 4096)
                break;  // the filler line
            const std::size_t count = cp932::charCount(field);
            expect(cp932::charCount(cp932::firstChars(field, n)) == std::min(n, count));
            expect(cp932::charCount(cp932::lastChars(field, n)) == std::min(n, count));
        }
    }
    expect(fromFile.atEnd());
    expect(inParts.atEnd());
    expect(taken.empty() && takingLines.atEnd());
    return 0;
}
