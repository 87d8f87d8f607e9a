#pragma once
// mirelta --check [DIR]: checks the diary of DIR (or of the current folder; DIR may also name
// mirelta.txt itself) and prints each problem as "mirelta.txt:LINE:COLUMN: error|warning:
// message" on standard output, in file order, then a summary line. Writes no file.

// `arguments` are those after --check. Exit status: 0 without errors, 1 with one (also when the
// diary or the settings cannot be read), 2 on wrong usage.
int runCheckCommand(int count, char** arguments);
