#pragma once
// The ways the byte checks of code page 932 and UTF-8 text can scan, all with the same results:
// the one every processor the program is built for runs, and one for processors with AVX2. The
// checks take the fastest the processor runs (looked up once); tests and benchmarks name one.

enum class ByteScan { Baseline, Avx2 };

bool byteScanAvailable(ByteScan scan);
ByteScan fastestByteScan();
