#pragma once
// The start-up: the year and month of the diary, from the second field of mirelta.txt.

struct RunContext;

// Sets the diary's year and month from mirelta.txt and appends the start-up status message.
// Throws FileError when mirelta.txt is missing or holds fewer than two fields.
void startUp(RunContext& context);

// The same reading of year and month, without the status message, as each run starts: the
// diary is opened here and left open at its start, so that the conversion reads the very
// file the page was named from.
void readYearMonth(RunContext& context);
