#pragma once

#include <QByteArrayView>

#include <optional>

namespace velmora {

/// The processors this process may keep busy: those its affinity mask allows, fewer
/// when the CPU quota of its control group (cgroup v2 "cpu.max", its own group's or a
/// parent's) allows fewer, as a container or a scheduler's allotment sets it. At least 1.
int UsableProcessors();

/// The processors a cgroup v2 "cpu.max" text ("QUOTA PERIOD") allows, rounded up; nothing
/// for "max" (no quota) or a text that is not one.
std::optional<int> CpuMaxProcessors(QByteArrayView cpuMax);

/// The threads each of sideBySide converters is allowed over `processors`: an even share,
/// at least 1; 0 when a converter runs alone, so that FFmpeg uses every processor as it
/// chooses.
int ThreadsPerConverter(int processors, int sideBySide);

} // namespace velmora
