#include "processorshare.h"

#include <QByteArray>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The smallest CPU quota on the way from group up to the root of the hierarchy mounted at
/// root; quotaAt reads one folder's. A container sees its own group as the root, where the
/// path it is told does not exist: going up finds the quota all the same.
template<typename QuotaAt>
std::optional<int> smallestQuota(const QString &root, const QByteArray &group, QuotaAt quotaAt)
{
    std::optional<int> smallest;
    QString folder = root + QString::fromUtf8(group);
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    for (;;) {
        if (const auto quota = quotaAt(folder))
            smallest = std::min(*quota, smallest.value_or(*quota));
        if (folder.size() <= root.size())
            return smallest;
        folder.truncate(std::max(root.size(), folder.lastIndexOf(QLatin1Char('/'))));
    }
}

/// The CPU quota of this process's control group, cgroup v2's or, on a system that still
/// mounts it, v1's CPU controller's.
std::optional<int> cgroupQuota()
{
    const QString base = QStringLiteral("/sys/fs/cgroup");
    for (const QByteArray &line : readFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        // "ID:CONTROLLERS:PATH"; the path may itself hold colons.
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const QByteArray path = line.mid(fields.at(0).size() + fields.at(1).size() + 2);
        if (fields.at(0) == "0" && fields.at(1).isEmpty()) {
            if (QFile::exists(base + QStringLiteral("/cgroup.controllers"))) {
                return smallestQuota(base, path, [](const QString &folder) {
                    return CpuMaxProcessors(readFile(folder + QStringLiteral("/cpu.max")));
                });
            }
        } else if (fields.at(1).split(',').contains("cpu")) {
            return smallestQuota(base + QLatin1Char('/') + QString::fromUtf8(fields.at(1)), path,
                                 [](const QString &folder) {
                                     return CpuMaxProcessors(readFile(folder + QStringLiteral("/cpu.cfs_quota_us")).trimmed()
                                                             + ' ' + readFile(folder + QStringLiteral("/cpu.cfs_period_us")));
                                 });
        }
    }
    return std::nullopt;
}

} // namespace

int UsableProcessors()
{
    // Qt counts the processors of the affinity mask.
    const int allowed = std::max(1, QThread::idealThreadCount());
    return std::clamp(cgroupQuota().value_or(allowed), 1, allowed);
}

std::optional<int> CpuMaxProcessors(QByteArrayView cpuMax)
{
    const QList<QByteArray> words = cpuMax.toByteArray().simplified().split(' ');
    if (words.size() != 2)
        return std::nullopt;
    bool quotaOk = false;
    bool periodOk = false;
    const qint64 quota = words.at(0).toLongLong(&quotaOk);
    const qint64 period = words.at(1).toLongLong(&periodOk);
    if (!quotaOk || !periodOk || quota <= 0 || period <= 0)
        return std::nullopt;
    return int(std::min<qint64>((quota + period - 1) / period, 1 << 20));
}

int ThreadsPerConverter(int processors, int sideBySide)
{
    if (sideBySide <= 1)
        return 0;
    return std::max(1, processors / sideBySide);
}

} // namespace velmora
