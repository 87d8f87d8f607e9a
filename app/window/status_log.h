#pragma once
// The status log in its text area: each message is added at the end followed by a line end, so a
// long log grows in linear time and what a person typed at the end stays on the message's line.
// A command's output is shown as it comes, only its last lines kept, under a line that counts the rest.

#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class QPlainTextEdit;

class StatusLog {
public:
    explicit StatusLog(QPlainTextEdit* area);

    // Adds `message` and a line end at the end of the area's text.
    void append(const QString& message);
    // The area's text, each line ending in CR LF as the program keeps it.
    QString text() const;
    // Empties the area.
    void clear();

    // From now on, lines of a command's output: each shown as `prefix` + line, and of these only
    // the last `kept` stay, after a line "`prefix`… (N more lines)" (in the user's language) where
    // N counts the ones taken out.
    void beginOutput(const QString& prefix, int kept);
    void appendOutput(const QString& line);
    // The command has ended; messages that follow are not counted as its output.
    void endOutput();

private:
    void dropOldestOutputLine();

    QPlainTextEdit* area_;
    QString prefix_;
    int kept_ = 0;
    int shown_ = 0;       // output lines in the area
    long dropped_ = 0;    // output lines taken out again
    QTextCursor oldest_;  // at the start of the oldest output line still shown
    QTextBlock count_;    // the counting line, once there is one
};
