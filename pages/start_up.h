#pragma once
// The start-up: the year and month of the diary, from the second field of mirelta.txt.

struct RunContext;

// Sets crlf, year, month and key from mirelta.txt and appends the start-up status message.
// Throws FileError when mirelta.txt is missing or holds fewer than two fields.
void startUp(RunContext& context);

// The same reading of year and month, without the status message (each run starts with it).
void readYearMonth(RunContext& context);
