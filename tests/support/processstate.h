#pragma once

#include <QtGlobal>

/// Whether process pid no longer runs: it is gone, or a zombie that nobody
/// has reaped yet (an orphan's end as its parent sees it).
bool ProcessHasEnded(qint64 pid);
