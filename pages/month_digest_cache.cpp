/*
 * Keeps the digest of a kept month's diary on disk between runs. digestKey builds a one-line key
 * from the diary's file status, the reading rules, the encoding's name and the program's release.
 * storeDigest writes a header (a magic line, the key and a 16-hex-digit checksum) followed by the
 * body from encodeDigest. loadDigest takes an entry only when its size bound, header, key and
 * checksum all agree, then decodeDigest parses the body. The body is a run of netstring items
 * whose counts and numbers are bounded while they are read, so a damaged body yields nothing.
 */
#include "month_digest_cache.h"

#include "page_set.h"
#include "system_calls.h"
#include "text_encoding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// loadDigest refuses any entry that does not begin with this exact line, so changing its text
// makes every older entry unusable.
constexpr std::string_view kMagic = "mirelta month digest 1\n";

// How much larger than its diary an entry may be: the text grows in UTF-8 (at most 3 bytes for
// 2 of code page 932) and each day and paragraph adds a few numbers.
constexpr std::uintmax_t kGrowth = 8;
// An entry may be at most eight times its diary's size plus this slack. A 10000-byte diary allows
// 80000 + 65536 = 145536 bytes, and loadDigest refuses anything larger before reading it.
constexpr std::uintmax_t kSlack = 64 * 1024;

// A checksum of the body, eight bytes at a time (a damaged entry, not a forged one, is what it
// guards against).
std::uint64_t checksumOf(std::string_view bytes)
{
    // The size is folded into the start value because the zero-padded tail word cannot tell "ab"
    // from "ab" followed by a zero byte, while their sizes differ.
    std::uint64_t hash = 14695981039346656037ull ^ bytes.size();
    const auto mix = [&](std::uint64_t word) {
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 29;
    };
    std::size_t pos = 0;
    // Whole eight-byte words are copied out with memcpy, so the data needs no alignment, and each
    // word takes the machine's byte order.
    for (; pos + 8 <= bytes.size(); pos += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + pos, 8);
        mix(word);
    }
    // The 0 to 7 leftover bytes fill the front of a zeroed word, which is mixed in even when no
    // bytes are left over.
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + pos, bytes.size() - pos);
    mix(tail);
    return hash;
}

std::string entryName(PageMonth month)
{
    char name[32];
    // The year is written as four digits and the month as two, so {2026, 10} gives 202610.digest.
    // The year % 10000 keeps the name within its buffer.
    std::snprintf(name, sizeof name, "%04d%02d.digest", month.year % 10000, month.month);
    return name;
}

// Items as netstrings: the length, ':', the bytes, ','.
// An item: its length in digits, ':', its bytes and ','.
void put(std::string& out, std::string_view item)
{
    char length[24];
    // One byte is held back from to_chars, so the ':' always fits after the digits. For example,
    // "abc" becomes 3:abc,.
    char* end = std::to_chars(length, length + sizeof length - 1, item.size()).ptr;
    *end++ = ':';
    out.append(length, end).append(item) += ',';
}

void put(std::string& out, std::uint64_t number)
{
    char digits[24];
    // A number is stored as the item of its decimal digits, so 42 becomes 2:42,.
    put(out, std::string_view(
                 digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)));
}

class Items {
public:
    explicit Items(std::string_view body) : rest_(body) {}

    bool next(std::string_view& item)
    {
        std::size_t length = 0;
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), length);
        const std::size_t digits = static_cast<std::size_t>(end - rest_.data());
        // The length may have 1 to 12 digits and must be followed by ':'. The bytes after the ':'
        // must outnumber the length, so that the ',' exists. For 3:abc, the six bytes leave 4
        // after the colon, more than 3, and the comma sits at index 5. On failure, nothing is
        // taken from the rest.
        if (error != std::errc() || digits == 0 || digits > 12 || digits >= rest_.size() || rest_[digits] != ':' ||
            rest_.size() - digits - 1 <= length || rest_[digits + 1 + length] != ',')
            return false;
        item = rest_.substr(digits + 1, length);
        rest_.remove_prefix(digits + 2 + length);
        return true;
    }
    // A number up to `most`: counts are bounded by the bytes left, each item taking 3 at least.
    bool next(std::uint64_t& number, std::uint64_t most)
    {
        std::string_view item;
        // At most 19 digits are taken, and the whole item must be digits. An empty item or one
        // like 1x fails, and from_chars refuses a value that overflows.
        if (!next(item) || item.empty() || item.size() > 19)
            return false;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), number);
        return error == std::errc() && end == item.data() + item.size() && number <= most;
    }
    // Every item takes at least three bytes (0:,), so a count can be no more than a third of the
    // bytes left. With 30 bytes left, a count of 11 fails.
    bool count(std::uint64_t& number) { return next(number, rest_.size() / 3); }
    bool next(std::string& text)
    {
        std::string_view item;
        if (!next(item))
            return false;
        text.assign(item);
        return true;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// A plain folder (not a link to one), made when missing; 0 or the errno.
int plainFolder(const std::filesystem::path& folder, bool make)
{
    struct stat info {};
    // lstat is used rather than stat, so a symbolic link to a folder gives ENOTDIR and is not
    // followed.
    if (::lstat(folder.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    // An lstat failure other than a missing path, or a missing path when nothing is to be made, is
    // returned as its errno.
    if (errno != ENOENT || !make)
        return errno;
    // After mkdir succeeds, or when the folder already exists (EEXIST), the path is checked again
    // without making it, so whatever now stands there must itself be a plain folder.
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST ? plainFolder(folder, false) : errno;
}

}  // namespace

std::filesystem::path digestCacheFolder(const std::filesystem::path& folder)
{
    return folder / "archive" / ".cache";
}

std::optional<DigestKey> digestKey(const DiaryReading& reading, PageMonth month, const std::filesystem::path& diary)
{
    struct stat info {};
    // stat follows links for the diary itself. A diary that is not a regular file gets no key, and
    // then nothing is cached for it.
    if (::stat(diary.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const FieldReader::Rules& rules = reading.rules;
    char text[256];
    // The key holds the month, the size, the modification and change times to the nanosecond, the
    // inode number and the three reading rules as digits. An edit that keeps the size and puts the
    // modification time back still changes the change time.
    std::snprintf(text, sizeof text, "%04d%02d %jd %jd.%09ld %jd.%09ld %ju %d%d%d", month.year % 10000, month.month,
                  static_cast<std::intmax_t>(info.st_size), static_cast<std::intmax_t>(info.st_mtim.tv_sec),
                  info.st_mtim.tv_nsec, static_cast<std::intmax_t>(info.st_ctim.tv_sec), info.st_ctim.tv_nsec,
                  static_cast<std::uintmax_t>(info.st_ino), rules.skipByteOrderMark, rules.verbatimLines,
                  static_cast<int>(rules.proveBytes));
    DigestKey key;
    // The encoding's name and the program's release are appended, so an entry made by another
    // release or under another encoding never matches.
    key.text = std::string(text) + " " + std::string(reading.text->name()) + " " + MIRELTA_DIGEST_PROGRAM;
    // Line breaks become spaces because loadDigest reads the key as the text up to the first
    // newline.
    for (char& c : key.text)
        if (c == '\n' || c == '\r')
            c = ' ';
    key.diarySize = static_cast<std::uintmax_t>(info.st_size);
    return key;
}

std::optional<MonthDigest> loadDigest(const std::filesystem::path& cache, PageMonth month, const DigestKey& key)
{
    // A cache path that is missing, a link or not a folder gives no digest, and reading never
    // makes the folder.
    if (plainFolder(cache, false) != 0)
        return std::nullopt;
    UniqueFd fd;
    // O_NOFOLLOW refuses an entry that is a link, and O_NONBLOCK keeps the open of a FIFO from
    // waiting. The fstat below then refuses anything but a regular file.
    if (sys::openFile(cache / entryName(month), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0, fd) != 0)
        return std::nullopt;
    struct stat info {};
    const std::uintmax_t most = key.diarySize * kGrowth + kSlack;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > most)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(info.st_size);
    // The buffer is left uninitialised because readFully fills it, and a short read is refused.
    const std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(size);
    std::size_t got = 0;
    if (sys::readFully(fd.get(), bytes.get(), size, got) != 0 || got != size)
        return std::nullopt;

    std::string_view rest(bytes.get(), size);
    if (!rest.starts_with(kMagic))
        return std::nullopt;
    rest.remove_prefix(kMagic.size());
    const std::size_t keyEnd = rest.find('\n');
    // The key line must equal, whole, the key this run computed for the diary.
    if (keyEnd == std::string_view::npos || rest.substr(0, keyEnd) != key.text)
        return std::nullopt;
    rest.remove_prefix(keyEnd + 1);
    const std::size_t sumEnd = rest.find('\n');
    std::uint64_t sum = 0;
    // The checksum line must be exactly 16 hexadecimal digits and a newline, and from_chars must
    // consume all 16 of them.
    if (sumEnd != 16 || std::from_chars(rest.data(), rest.data() + 16, sum, 16).ptr != rest.data() + 16)
        return std::nullopt;
    rest.remove_prefix(17);
    // The checksum covers only the body after the header lines.
    if (checksumOf(rest) != sum)
        return std::nullopt;
    return decodeDigest(rest);
}

int storeDigest(const std::filesystem::path& cache, PageMonth month, const DigestKey& key, const MonthDigest& digest)
{
    // The cache folder is made when missing. Any error, such as a file standing where the folder
    // goes, is returned before anything is written.
    if (const int error = plainFolder(cache, true))
        return error;
    const std::string body = encodeDigest(digest);
    char sum[24];
    // The sum is written as 16 zero-padded lowercase hexadecimal digits and a newline, the form
    // loadDigest reads back.
    std::snprintf(sum, sizeof sum, "%016llx\n", static_cast<unsigned long long>(checksumOf(body)));
    const std::string head = std::string(kMagic) + key.text + "\n" + sum;

    // Written beside its place and renamed over it: a reader sees the old entry or the new one.
    const std::filesystem::path final = cache / entryName(month);
    if (fileHoldsBytes(final, {head, body}))
        return 0;  // already in place: a run that makes everything again leaves it (and its time)
    // The temporary file has a dot name inside the cache folder, so the rename stays within that
    // folder. O_EXCL with O_NOFOLLOW refuses any file or link already at that name.
    const std::filesystem::path temporary = cache / ("." + entryName(month) + sys::hiddenSuffix("tmp"));
    UniqueFd fd;
    if (const int error = sys::openFile(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644, fd))
        return error;
    int error = sys::writeFully(fd.get(), head.data(), head.size());
    if (error == 0)
        error = sys::writeFully(fd.get(), body.data(), body.size());
    // The descriptor is closed before the rename, and before any removal of the temporary file.
    fd.reset();
    if (error == 0)
        error = sys::renamePath(temporary, final);
    // On any failure, the temporary file is removed and the entry under the final name is left
    // untouched.
    if (error != 0)
        sys::removePath(temporary);
    return error;
}

std::string encodeDigest(const MonthDigest& digest)
{
    std::string out;
    // The reserve is an estimate: each day's strings plus 64 bytes for lengths and counts, each
    // paragraph plus 8, and 64 per tagged day. A low guess costs only a reallocation.
    std::size_t room = 64 + 64 * digest.tagged.size();  // the days' text, and a guess for the rest
    for (const SearchDay& day : digest.days) {
        room += day.date.size() + day.heading.size() + day.page.size() + 64;
        for (const std::string& paragraph : day.paragraphs)
            room += paragraph.size() + 8;
    }
    out.reserve(room);
    // The items go in this order: the day count, then per day its date, heading, page, paragraph
    // count and paragraphs. Then come the tagged-day count and, per tagged day, its year, month,
    // day and paragraph count, and per paragraph its number, first line, tag count and tags.
    // decodeDigest reads them in exactly this order.
    put(out, digest.days.size());
    for (const SearchDay& day : digest.days) {
        put(out, day.date);
        put(out, day.heading);
        put(out, day.page);
        put(out, day.paragraphs.size());
        for (const std::string& paragraph : day.paragraphs)
            put(out, paragraph);
    }
    put(out, digest.tagged.size());
    for (const TagDay& day : digest.tagged) {
        put(out, static_cast<std::uint64_t>(day.month.year));
        put(out, static_cast<std::uint64_t>(day.month.month));
        put(out, static_cast<std::uint64_t>(day.day));
        put(out, day.tagged.size());
        for (const TaggedParagraph& paragraph : day.tagged) {
            put(out, static_cast<std::uint64_t>(paragraph.number));
            put(out, paragraph.firstLine);
            put(out, paragraph.tags.size());
            for (const std::string& tag : paragraph.tags)
                put(out, tag);
        }
    }
    return out;
}

std::optional<MonthDigest> decodeDigest(std::string_view body)
{
    Items items(body);
    MonthDigest digest;
    std::uint64_t days = 0;
    if (!items.count(days))
        return std::nullopt;
    // Grown as the items are read, so that a count larger than the items there holds no memory.
    for (std::uint64_t i = 0; i < days; ++i) {
        SearchDay& day = digest.days.emplace_back();
        std::uint64_t paragraphs = 0;
        if (!items.next(day.date) || !items.next(day.heading) || !items.next(day.page) || !items.count(paragraphs))
            return std::nullopt;
        // The reservation is capped at 64, so an untrue count reserves little, and the vector
        // grows only as items arrive.
        day.paragraphs.reserve(std::min<std::uint64_t>(paragraphs, 64));
        for (std::uint64_t j = 0; j < paragraphs; ++j)
            if (!items.next(day.paragraphs.emplace_back()))
                return std::nullopt;
    }
    std::uint64_t tagged = 0;
    if (!items.count(tagged))
        return std::nullopt;
    for (std::uint64_t i = 0; i < tagged; ++i) {
        TagDay& day = digest.tagged.emplace_back();
        std::uint64_t year = 0, month = 0, date = 0, paragraphs = 0;
        // The year must be 1 to 9999, the month 1 to 12 and the day 1 to 31. A tagged day with no
        // paragraphs is refused, as is a paragraph with no tags below.
        if (!items.next(year, 9999) || !items.next(month, 12) || !items.next(date, 31) || !items.count(paragraphs) ||
            year < 1 || month < 1 || date < 1 || paragraphs == 0)
            return std::nullopt;
        day.month = {static_cast<int>(year), static_cast<int>(month)};
        day.day = static_cast<int>(date);
        for (std::uint64_t j = 0; j < paragraphs; ++j) {
            TaggedParagraph& paragraph = day.tagged.emplace_back();
            std::uint64_t number = 0, tags = 0;
            // Paragraph numbers are capped at 2 to the 30th power, so the cast to int cannot
            // overflow.
            if (!items.next(number, 1u << 30) || !items.next(paragraph.firstLine) || !items.count(tags) || tags == 0)
                return std::nullopt;
            paragraph.number = static_cast<int>(number);
            for (std::uint64_t k = 0; k < tags; ++k)
                if (!items.next(paragraph.tags.emplace_back()))
                    return std::nullopt;
        }
    }
    // Any bytes left after the last item cause the whole body to be refused.
    if (!items.atEnd())
        return std::nullopt;
    return digest;
}
