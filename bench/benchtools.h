#pragma once

#include <QString>

#include <algorithm>
#include <vector>

/// What the benchmarks share: the middle of their figures and a word for the shell.
namespace velmora::bench {

/// The median of `values`; -1 when there are none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// `text` as one word of a POSIX shell's command line, whatever it holds.
inline QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace velmora::bench
