#pragma once
// The main window: the status log, the generate and end buttons, and the two scratch areas in
// which the latest days are collected. It runs the start-up when loaded and a generation run
// on each press of "edit html"; the runs themselves live in the pages library.

#include "diary_problems.h"
#include "run_host.h"
#include "publish_step.h"
#include "run_state.h"

#include <QWidget>

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class Form1 : public QWidget, public RunHost {
    Q_OBJECT

public:
    explicit Form1(std::filesystem::path folder, QWidget* parent = nullptr);

    // Runs the start-up; gives back the failure's message when it failed.
    std::optional<QString> Form_Load();

    // The status log as the program keeps it: each message followed by CR LF.
    QString statusLog() const;
    bool isRunning() const { return running_; }
    // Processes window events at every event point instead of at most every 10 ms (for tests).
    void processEventsAtEveryPoint() { everyPoint_ = true; }

    void appendStatus(std::string_view message) override;
    void eventPoint(ScratchTexts& scratch) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void re_mirelta_Click();
    void end_Click();

private:
    void createControls();
    QLabel* createLabel(const char* name, const QString& caption, const QRect& twips);
    QPlainTextEdit* createTextArea(const char* name, const QRect& twips, bool wrap);
    void showScratch(const ScratchTexts& scratch);
    void takeEdits(ScratchTexts& scratch);
    void showFailure(const QString& message);
    void showWarnings(const std::vector<DiaryProblem>& warnings);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QPlainTextEdit* Text4 = nullptr;
    QPushButton* re_mirelta = nullptr;
    QPushButton* end = nullptr;

    std::filesystem::path folder_;
    RunState state_;
    ScratchTexts scratch_;
    bool running_ = false;
    bool endRequested_ = false;
    unsigned long shownVersion_ = ~0ul;
    unsigned eventPointCount_ = 0;
    bool everyPoint_ = false;
    std::chrono::steady_clock::time_point lastEvents_{};
    PublishStep publish_;  // last, so that a command still running is waited for first
};

// Opens the window on `folder` and runs it; the exit status of the program.
int runWindow(const std::filesystem::path& folder);
