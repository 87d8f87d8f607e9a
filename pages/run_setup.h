#pragma once
// Puts a folder's settings into a run: the settings read from mirelta.toml, the folder the pages
// go to, the encoding of the folder's text and the rules its inputs are read by. Failures throw
// FileError naming the file (or folder) at fault.

#include "diary_problems.h"
#include "field_reader.h"
#include "folder_encoding.h"

#include <vector>

struct RunContext;
class TextEncoding;

// Reads mirelta.toml, sets the output folder, decides the encoding (kept in the run state),
// reports the charsetWarnings of the header templates to the context's reporter and gives the
// diary and input readers the folder's rules.
void applyFolderSettings(RunContext& context);

// A warning at each charset the header templates declare that is not the encoding `decision`
// chose (CharsetDiffers), or that is not the one a declaration before it names
// (CharsetsDisagree), in file order, each naming its template and what to write instead; with
// `setting` auto, also what makes the diary's bytes decide the other way.
std::vector<DiaryProblem> charsetWarnings(const EncodingDecision& decision, EncodingSetting setting);

// The rules for the diary and the templates of the run's folder.
FieldReader::Rules inputRules(const RunContext& context);
// The rules for reading back a page written in `pageText`.
FieldReader::Rules pageRules(const RunContext& context, const TextEncoding& pageText);
// The reader's byte proof for text in `text`.
FieldReader::Rules::Bytes proveBytesOf(const TextEncoding& text);

// Creates the output folder (and the folders above it) when it is missing. Throws FileError
// (WriteFailed, AccessRefused or NotAFile) naming the folder as the settings give it.
void makeOutputFolder(const RunContext& context);
