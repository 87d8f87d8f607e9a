/*
 * Adds text to the area through a cursor at the document's end. While a command's output is shown,
 * `prefix_`, `kept_`, `shown_` and `dropped_` count its lines, `oldest_` marks the oldest one and
 * `count_` the counting line. `beginOutput` must come before `appendOutput`. `endOutput` resets
 * all of these, so later output starts a fresh count.
 */
#include "status_log.h"

#include "window_text.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

StatusLog::StatusLog(QPlainTextEdit* area) : area_(area)
{
    // An undo history of the log would grow with every message.
    area_->setUndoRedoEnabled(false);
}

void StatusLog::append(const QString& message)
{
    QTextCursor end(area_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(message + '\n');
}

QString StatusLog::text() const
{
    // toPlainText separates lines with LF only.
    QString log = area_->toPlainText();
    return log.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

void StatusLog::clear()
{
    // Ends the output first, so `oldest_` and `count_` do not point into text that is removed.
    endOutput();
    area_->clear();
}

void StatusLog::beginOutput(const QString& prefix, int kept)
{
    endOutput();
    prefix_ = prefix;
    kept_ = kept;
}

void StatusLog::appendOutput(const QString& line)
{
    QTextCursor end(area_->document());
    end.movePosition(QTextCursor::End);
    const int start = end.position();
    end.insertText(prefix_ + line + '\n');
    // The first output line fixes `oldest_`; a QTextCursor moves with edits made elsewhere in the
    // document.
    if (shown_++ == 0) {
        oldest_ = QTextCursor(area_->document());
        oldest_.setPosition(start);
    }
    // With `kept` 1000, the 1001st line makes `shown_` 1001, and one line is dropped to bring it
    // back to 1000.
    if (shown_ > kept_)
        dropOldestOutputLine();
}

void StatusLog::dropOldestOutputLine()
{
    // Messages of the program's own that came in between stay where they are.
    while (!oldest_.block().text().startsWith(prefix_) && oldest_.block().next().isValid())
        oldest_.movePosition(QTextCursor::NextBlock);
    QTextCursor line = oldest_;
    // Selects from the line's start to the next block's start, so the line end goes too.
    line.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    line.removeSelectedText();
    --shown_;
    ++dropped_;
    const QString counted = prefix_ + windowText("StatusLog", "… (%1 more lines)").arg(dropped_);
    if (!count_.isValid()) {
        QTextCursor(oldest_).insertText(counted + '\n');  // the oldest line moves on past it
        count_ = oldest_.block().previous();
        return;
    }
    QTextCursor countLine(count_);
    // Replaces only the counting line's text and keeps its block, so `count_` stays valid.
    countLine.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    countLine.insertText(counted);
}

void StatusLog::endOutput()
{
    prefix_.clear();
    kept_ = 0;
    shown_ = 0;
    dropped_ = 0;
    oldest_ = QTextCursor();
    count_ = QTextBlock();
}
