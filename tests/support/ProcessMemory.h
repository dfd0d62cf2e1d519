#pragma once

// This process's memory as Linux reports it, for tests and benchmarks that bound or measure a
// step's peak: a /proc/self/status field in kB, and resetting the peak (VmHWM) to the current
// resident size after giving freed heap back. And the processor time it has used, which a bound on
// a step's work can hold on a loaded machine, where the time on the clock cannot.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <malloc.h>
#include <time.h>

namespace vek::test {

// Whether the address sanitizer's allocator serves this process. It keeps freed memory in a
// quarantine and hands resident memory out again in its own order, so how far one step raises the
// peak resident size says nothing about what the step costs under the program's own allocator.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizerAllocator = true;
#else
inline constexpr bool kSanitizerAllocator = false;
#endif
#else
inline constexpr bool kSanitizerAllocator = false;
#endif

// "VmHWM:" (peak resident), "VmRSS:" (resident now), ...; -1 when unreadable.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

inline void resetPeakMemory()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Processor time this process has used so far, all its threads together, in milliseconds.
inline double cpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}

} // namespace vek::test
