#pragma once
// A command's output cut into lines as it comes: each line is handed on as soon as its end arrives,
// without its line end (LF or CR LF), decoded as UTF-8. A line longer than a bound is cut there and
// marked with the number of bytes left out, so that one endless line holds no more than the bound.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>

class OutputLines {
public:
    using Line = std::function<void(const QString& line)>;

    // Lines go to `line`; at most `longest` bytes of each are kept.
    explicit OutputLines(Line line, qsizetype longest = 4096);

    // The next piece of output, of any size.
    void feed(QByteArrayView bytes);
    // The output has ended: a last line without a line end is handed on.
    void finish();

private:
    void endLine();

    Line line_;
    qsizetype longest_;
    QByteArray kept_;
    std::int64_t cut_ = 0;  // bytes of the current line left out
};
