/*
 * Answers which scans this processor runs, asking the CPU about AVX2 only once per process through
 * function-local statics.
 */
#include "byte_scan.h"

bool byteScanAvailable(ByteScan scan)
{
#if defined(__x86_64__)
    if (scan == ByteScan::Avx2) {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
#endif
    return scan == ByteScan::Baseline;
}

ByteScan fastestByteScan()
{
    static const ByteScan fastest = byteScanAvailable(ByteScan::Avx2) ? ByteScan::Avx2 : ByteScan::Baseline;
    return fastest;
}
