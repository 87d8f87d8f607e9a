/*
 * Decides whether a diary folder is read as UTF-8 or as code page 932, from the setting, the diary
 * source's bytes, the charsets its month and index header templates declare, and the bytes of its
 * other input files. MetaScanner reads each template in pieces and records the charset of each
 * <meta> tag outside comments, with its line and column. lookAtText classifies a file by its byte
 * order mark and by whether it is valid UTF-8. decideFolderEncoding gathers the declarations
 * first, then chooseEncoding tries the explicit setting, the diary source, agreeing declarations
 * and the remaining input files, in that order.
 */
#include "folder_encoding.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "file_error.h"
#include "input_file.h"
#include "page_lines.h"
#include "utf8.h"

namespace {

// Both scanning passes read this much at a time. A larger file arrives in several pieces, so
// MetaScanner and utf8::Checker keep their state across pieces.
constexpr std::size_t kPiece = 64 * 1024;

bool startsWithUtf16Mark(std::string_view head)
{
    return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

[[noreturn]] void refuseUtf16()
{
    throw FileError(FailureKind::Utf16Text, std::string(page::kDiarySource), 1);
}

char lower(char c)
{
    // Lowers ASCII letters only. Bytes above 0x7F pass unchanged, so multibyte characters are not
    // altered.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

const TextEncoding* namedEncoding(std::string_view charset)
{
    // Expects a lower-case name, as MetaScanner lowers tags. Any name not listed gives nullptr,
    // which agreedEncoding skips.
    if (charset == "utf-8")
        return &utf8Encoding();
    for (const std::string_view name : {"shift_jis", "windows-31j", "cp932", "x-sjis"})
        if (charset == name)
            return &cp932Encoding();
    return nullptr;
}

// The charset a <meta> tag (in lower case, from "<meta" up to its ">") declares, or "";
// `contentType` tells whether it came from an http-equiv content type.
std::string charsetOfMeta(std::string_view tag, bool& contentType)
{
    contentType = false;
    std::string charset, httpEquiv, content;
    std::size_t i = 5;  // after "<meta"
    while (i < tag.size()) {
        // Attributes parse much like HTML: a name, optional spaces, then "=" and a quoted or bare
        // value.
        while (i < tag.size() && (isSpace(tag[i]) || tag[i] == '/'))
            ++i;
        const std::size_t nameStart = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/')
            ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && isSpace(tag[i]))
            ++i;
        std::string_view value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && isSpace(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                // When the quote never closes, end is tag.size(). The value then runs to the end
                // of the tag, and i lands past it, so the loop stops.
                const std::size_t end = std::min(tag.find(quote, i), tag.size());
                value = tag.substr(i, end - i);
                i = end + 1;
            } else {
                const std::size_t start = i;
                while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '>')
                    ++i;
                value = tag.substr(start, i - start);
            }
        }
        if (name.empty()) {
            ++i;  // a stray "=" or ">"
            continue;
        }
        // A later attribute of the same name overwrites an earlier one.
        if (name == "charset")
            charset = trimmed(value);
        else if (name == "http-equiv")
            httpEquiv = trimmed(value);
        else if (name == "content")
            content = value;
    }
    // A charset attribute wins, and content is read only for http-equiv="content-type". For
    // example, content="text/html; charset='shift_jis'; x" gives shift_jis: the text after the 8
    // characters of "charset=" is cut at ";", trimmed and stripped of its matching quotes.
    if (!charset.empty() || httpEquiv != "content-type")
        return charset;
    const std::size_t at = content.find("charset=");
    if (at == std::string::npos)
        return {};
    contentType = true;
    std::string_view value = std::string_view(content).substr(at + 8);
    value = value.substr(0, value.find(';'));
    value = trimmed(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Finds the <meta> tags of a template fed to it in pieces; comments are passed over. A tag is
// kept in lower case up to a bound, since a template may hold anything.
class MetaScanner {
public:
    // found belongs to the caller. The scanner appends to it, and finish rewrites only the entries
    // from firstFound_ on.
    MetaScanner(std::string name, std::vector<DeclaredCharset>& found) : name_(std::move(name)), found_(found) {}

    void feed(std::string_view bytes)
    {
        // The whole piece goes to the checker, so finish can judge the template as a whole.
        utf8_.feed(bytes);
        for (const char c : bytes) {
            if (c == '\n')
                ++line_;
            switch (state_) {
                case State::Text:
                    if (c == '<') {
                        state_ = State::Tag;
                        tag_ = "<";
                        tagLine_ = line_;
                        // countColumn runs after the switch, so the column counters still exclude
                        // '<'. Adding 1 gives the column of '<' itself.
                        tagColumnUtf8_ = columnUtf8_ + 1;
                        tagColumnCp932_ = columnCp932_ + 1;
                    }
                    break;
                case State::Tag:
                    if (c == '>') {
                        finishTag();
                        state_ = State::Text;
                    } else if (tag_.size() >= kMaxTag) {
                        state_ = State::Text;  // no <meta> is this long
                    } else {
                        tag_ += lower(c);
                        // Comment state begins as soon as the tag reads "<!--", so a ">" inside
                        // the comment does not end it.
                        if (tag_ == "<!--") {
                            state_ = State::Comment;
                            commentEnd_ = 0;
                        }
                    }
                    break;
                case State::Comment:
                    // commentEnd_ counts the run of dashes just seen. In "x -->", the two dashes
                    // bring it to 2, and the ">" returns to text.
                    if (c == '>' && commentEnd_ >= 2)
                        state_ = State::Text;
                    commentEnd_ = c == '-' ? commentEnd_ + 1 : 0;
                    break;
            }
            countColumn(static_cast<unsigned char>(c));
        }
    }

    // Whether the template is not UTF-8 is known only at its end, so a tag's column is
    // counted both ways and the right one kept here.
    void finish()
    {
        // Unless the checker reports the template as complete UTF-8, each tag this scanner found
        // takes its code page 932 column instead. The entries are matched by order from
        // firstFound_.
        if (!utf8_.complete())
            for (std::size_t i = 0; i < cp932Columns_.size(); ++i)
                found_[firstFound_ + i].column = cp932Columns_[i];
    }

private:
    enum class State { Text, Tag, Comment };
    static constexpr std::size_t kMaxTag = 4096;

    void finishTag()
    {
        // Only "<meta" followed by a space or "/" counts, so "<metadata" and a bare "<meta>" are
        // skipped.
        if (!tag_.starts_with("<meta") || tag_.size() == 5 || !(isSpace(tag_[5]) || tag_[5] == '/'))
            return;
        bool contentType = false;
        std::string charset = charsetOfMeta(tag_, contentType);
        if (charset.empty())
            return;
        // An unknown charset is still recorded, with a null encoding, which agreedEncoding passes
        // over.
        const TextEncoding* encoding = namedEncoding(charset);
        found_.push_back({name_, tagLine_, std::move(charset), encoding, tagColumnUtf8_, contentType});
        // cp932Columns_ stays parallel to the entries this scanner appended.
        cp932Columns_.push_back(tagColumnCp932_);
    }

    // Characters before the next byte on its line, counted as UTF-8 and as code page 932.
    void countColumn(unsigned char c)
    {
        if (c == '\n') {
            columnUtf8_ = columnCp932_ = 0;
            cp932Trail_ = false;
            return;
        }
        // A UTF-8 continuation byte (10xxxxxx) adds no column.
        if ((c & 0xC0) != 0x80)
            ++columnUtf8_;
        // In code page 932, a lead byte in 0x81–0x9F or 0xE0–0xFC takes the next byte as its
        // trail. For the bytes 0xE0 0x41 '<', the '<' is therefore at column 2 in code page 932
        // but at column 3 in UTF-8.
        if (cp932Trail_) {
            cp932Trail_ = false;
        } else {
            ++columnCp932_;
            cp932Trail_ = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        }
    }

    std::string name_;
    std::vector<DeclaredCharset>& found_;
    // found_ is declared first and so bound first, which makes this the count before any of this
    // scanner's tags.
    std::size_t firstFound_ = found_.size();
    std::vector<long> cp932Columns_;
    utf8::Checker utf8_;
    long columnUtf8_ = 0;
    long columnCp932_ = 0;
    bool cp932Trail_ = false;
    long tagColumnUtf8_ = 1;
    long tagColumnCp932_ = 1;
    State state_ = State::Text;
    std::string tag_;
    long line_ = 1;
    long tagLine_ = 0;
    int commentEnd_ = 0;
};

// The one encoding that the declarations name, or nullptr when they name none or disagree.
const TextEncoding* agreedEncoding(const std::vector<DeclaredCharset>& declared)
{
    const TextEncoding* agreed = nullptr;
    for (const DeclaredCharset& charset : declared) {
        if (charset.encoding == nullptr)
            continue;
        // Declarations of utf-8 and of shift_jis, for example, disagree. The result is then
        // nullptr, and the files' bytes decide.
        if (agreed != nullptr && agreed != charset.encoding)
            return nullptr;
        agreed = charset.encoding;
    }
    return agreed;
}

}  // namespace

// Reads one template piece by piece and returns its declared charsets in the order their tags
// appear.
std::vector<DeclaredCharset> declaredCharsets(const std::filesystem::path& path, const std::string& name)
{
    std::vector<DeclaredCharset> found;
    MetaScanner scanner(name, found);
    InputFile file(path, name);
    std::array<char, kPiece> buffer;
    while (const std::size_t got = file.read(buffer.data(), buffer.size()))
        scanner.feed(std::string_view(buffer.data(), got));
    scanner.finish();
    return found;
}

TextLooks lookAtText(const std::filesystem::path& path, const std::string& name)
{
    InputFile file(path, name);
    std::array<char, kPiece> buffer;
    utf8::Checker check;
    bool first = true;
    for (;;) {
        std::size_t got = file.read(buffer.data(), buffer.size());
        if (first) {
            // A piece of a regular file holds its first bytes, all of them when it is short.
            first = false;
            const std::string_view head(buffer.data(), got);
            // A UTF-8 byte order mark decides at once, without checking the rest of the file.
            if (head.starts_with("\xEF\xBB\xBF"))
                return TextLooks::Utf8;
            if (startsWithUtf16Mark(head))
                return TextLooks::Utf16Mark;
        }
        // At the end of the file, a file holding only ASCII bytes, an empty one included, is
        // Ascii.
        if (got == 0) {
            if (!check.complete())
                return TextLooks::NotUtf8;  // a sequence cut short at the end
            return check.sawNonAscii() ? TextLooks::Utf8 : TextLooks::Ascii;
        }
        // The first invalid piece ends the scan as NotUtf8.
        if (!check.feed(std::string_view(buffer.data(), got)))
            return TextLooks::NotUtf8;
    }
}

namespace {

const TextEncoding& chooseEncoding(const std::filesystem::path& folder, EncodingSetting setting,
                                   const std::vector<DeclaredCharset>& declared)
{
    const std::string diaryName(page::kDiarySource);
    switch (setting) {
        // An explicit setting skips detection. With Utf8, only the diary's first two bytes are
        // read, so a UTF-16 diary is still refused.
        case EncodingSetting::Cp932:
            return cp932Encoding();
        case EncodingSetting::Utf8:
            if (startsWithUtf16Mark(readFileHead(folder / diaryName, diaryName, 2)))
                refuseUtf16();
            return utf8Encoding();
        case EncodingSetting::Auto:
            break;
    }
    // With Auto, the diary's own bytes decide unless they are plain ASCII.
    switch (lookAtText(folder / diaryName, diaryName)) {
        case TextLooks::Utf8:
            return utf8Encoding();
        case TextLooks::NotUtf8:
            return cp932Encoding();
        case TextLooks::Utf16Mark:
            refuseUtf16();
        case TextLooks::Ascii:
            break;
    }
    // What the templates say they are counts before what their bytes look like: a template of
    // ASCII only that declares UTF-8 is meant to be UTF-8.
    if (const TextEncoding* agreed = agreedEncoding(declared))
        return *agreed;
    bool utf8Seen = false;
    // Starting at the second input file, any file that is not UTF-8 or carries a UTF-16 mark
    // selects code page 932. If every file is ASCII, utf8Seen stays false and code page 932 is
    // chosen.
    for (std::size_t i = 1; i < page::kInputFiles.size(); ++i) {
        const std::string name(page::kInputFiles[i]);
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder / name, error))
            continue;  // the run reports it when it gets there
        const TextLooks looks = lookAtText(folder / name, name);
        if (looks == TextLooks::NotUtf8 || looks == TextLooks::Utf16Mark)
            return cp932Encoding();
        utf8Seen = utf8Seen || looks == TextLooks::Utf8;
    }
    return utf8Seen ? utf8Encoding() : cp932Encoding();
}

}  // namespace

EncodingDecision decideFolderEncoding(const std::filesystem::path& folder, EncodingSetting setting)
{
    EncodingDecision decision;
    // The month header's declarations come before the index header's in decision.declared.
    for (const std::string_view header : {page::kMonthHeader, page::kIndexHeader}) {
        const std::string name(header);
        std::error_code error;
        if (!std::filesystem::is_regular_file(folder / name, error))
            continue;  // the run reports it when it gets there
        std::vector<DeclaredCharset> found = declaredCharsets(folder / name, name);
        decision.declared.insert(decision.declared.end(), std::make_move_iterator(found.begin()),
                                 std::make_move_iterator(found.end()));
    }
    decision.encoding = &chooseEncoding(folder, setting, decision.declared);
    return decision;
}

// The same decision, without the declarations.
const TextEncoding& folderEncoding(const std::filesystem::path& folder, EncodingSetting setting)
{
    return *decideFolderEncoding(folder, setting).encoding;
}

const TextEncoding& pageEncoding(const std::filesystem::path& path, const std::string& name,
                                 const TextEncoding& ifAscii)
{
    // A page decides by its own bytes. ASCII takes ifAscii, while invalid UTF-8 or a UTF-16 mark
    // falls to code page 932 without being refused.
    switch (lookAtText(path, name)) {
        case TextLooks::Utf8:
            return utf8Encoding();
        case TextLooks::Ascii:
            return ifAscii;
        case TextLooks::NotUtf8:
        case TextLooks::Utf16Mark:
            break;
    }
    return cp932Encoding();
}
