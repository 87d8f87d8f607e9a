#pragma once
// Opening the window: which folder it works on, and what happens when its start-up fails.
// Given no folder, the window takes the current folder when it holds mirelta.txt, else the one it
// last worked on, else asks. A failure in a folder the person picked offers another pick.

#include <filesystem>
#include <optional>

class Form1;
class QTranslator;
struct RunOptions;

// Runs the start-up in the chosen folder; false when the window is not to open, with the
// program's exit status in `status` (0 when the person cancelled, 1 after a failure).
bool openFirstFolder(Form1& form, const std::optional<std::filesystem::path>& given, int& status);

// Loads Qt's own Japanese texts (standard buttons, the folder chooser) into the application;
// the translator installed, or nullptr when Qt's translations are not installed.
QTranslator* installQtTranslations();

// Opens the window and runs it, each run with `options`; the exit status of the program.
int runWindow(const std::optional<std::filesystem::path>& given, const RunOptions& options);
