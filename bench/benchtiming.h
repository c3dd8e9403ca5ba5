#pragma once

// How every benchmark measures: run times (best and median of several runs), processor time
// and memory, read the same way by all of them so that their figures compare.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

namespace BenchTiming {

// Best and median of several runs, in milliseconds.
struct Timing
{
    double best = 0;
    double median = 0;
};

// Runs work runs times; prepare (may be empty) runs before each and is not timed.
inline Timing measure(int runs, const std::function<void()> &prepare,
                      const std::function<void()> &work)
{
    std::vector<qint64> ns;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        ns.push_back(timer.nsecsElapsed());
    }
    if (ns.empty())
        return {};
    std::sort(ns.begin(), ns.end());
    return { double(ns.front()) / 1e6, double(ns[ns.size() / 2]) / 1e6 };
}

// The best of runs runs of work in milliseconds; work that returns its own time in
// milliseconds (for what it does before the part measured) gives that instead of the whole run's.
template<typename F>
qint64 bestOf(int runs, F &&work)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int round = 0; round < runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        if constexpr (std::is_same_v<decltype(work()), qint64>) {
            best = std::min(best, work());
        } else {
            work();
            best = std::min(best, timer.elapsed());
        }
    }
    return best;
}

// value / baseline; 0 where the baseline is missing.
inline double ratio(double value, double baseline)
{
    return baseline > 0 ? value / baseline : 0;
}

// The first number of a "Name: value" line of a /proc file (kB for the memory lines of
// status and smaps_rollup); 0 where it cannot be read.
inline qint64 procField(const QString &file, const char *name)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (QByteArray line = in.readLine(); !line.isEmpty(); line = in.readLine()) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Resident memory (VmRSS) of this process in kB.
inline qint64 residentKb()
{
    return procField(QStringLiteral("/proc/self/status"), "VmRSS:");
}

// Threads of this process.
inline int threadCount()
{
    return int(procField(QStringLiteral("/proc/self/status"), "Threads:"));
}

// Processor time (user + system) of this process in seconds.
inline double processCpuSeconds()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time (user + system) of any process in seconds; -1 where it is gone.
inline double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name in brackets may hold spaces; the fields after it are numbered from 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

} // namespace BenchTiming
