/*
 * Splits a byte stream into lines at each newline and hands each one, decoded from UTF-8, to the
 * `line` callback. `feed` can take any chunking, since a partial line waits in `kept_` and `cut_`
 * until its newline or `finish`. Bytes past `longest_` are dropped and counted, and the line gets
 * a notice of how many.
 */
#include "output_lines.h"

#include "window_text.h"

#include <cstring>

namespace {

// The length of `bytes` without a UTF-8 sequence that the cut left incomplete at its end.
qsizetype wholeCharacters(const QByteArray& bytes)
{
    qsizetype end = bytes.size();
    qsizetype start = end;
    // Steps back over at most four trailing continuation bytes to reach a possible lead byte.
    while (start > 0 && end - start < 4 && (uchar(bytes[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return end;
    const uchar lead = uchar(bytes[start - 1]);
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Example: a tail of E2 82 has a three-byte lead but only two bytes, so the cut starts at E2.
    return end - (start - 1) < length ? start - 1 : end;
}

}  // namespace

OutputLines::OutputLines(Line line, qsizetype longest) : line_(std::move(line)), longest_(longest) {}

void OutputLines::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const void* found = std::memchr(bytes.data(), '\n', size_t(bytes.size()));
        const qsizetype length = found ? static_cast<const char*>(found) - bytes.data() : bytes.size();
        const qsizetype room = std::max<qsizetype>(0, longest_ - kept_.size());
        kept_.append(bytes.first(std::min(room, length)));
        // Counts dropped bytes across calls, so one long line spanning several chunks gets one
        // total.
        cut_ += std::max<qsizetype>(0, length - room);
        if (!found)
            return;
        endLine();
        bytes = bytes.sliced(length + 1);
    }
}

void OutputLines::finish()
{
    // Emits a last line with no newline; an empty remainder with nothing dropped gives no line.
    if (!kept_.isEmpty() || cut_ > 0)
        endLine();
}

void OutputLines::endLine()
{
    // A carriage return is stripped only from an uncut line, because a cut line's last kept byte
    // is not its real end.
    if (cut_ == 0 && kept_.endsWith('\r'))
        kept_.chop(1);
    QString text;
    if (cut_ == 0) {
        text = QString::fromUtf8(kept_);
    } else {
        text = QString::fromUtf8(kept_.first(wholeCharacters(kept_)));
        // The reported count includes the partial character bytes trimmed above.
        text += windowText("OutputLines", "… (%1 more bytes)").arg(cut_ + kept_.size() - wholeCharacters(kept_));
    }
    kept_.clear();
    cut_ = 0;
    line_(text);
}
