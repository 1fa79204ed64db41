#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

#include <malloc.h>
#include <unistd.h>

/// What this process holds now, for the memory benchmarks.
namespace MemoryUse {

/// Bytes malloc has handed out and not taken back.
inline qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

/// Resident set size in bytes, or -1 when /proc cannot tell.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

} // namespace MemoryUse
