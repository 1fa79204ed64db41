#pragma once

#include "conversionqueue.h"

#include <QList>

namespace velmora {

/// One call of ConversionQueue::moveWaiting().
struct QueueMove
{
    int from = -1;
    int to = -1;

    bool operator==(const QueueMove &) const = default;
};

enum class MoveDirection { Up, Down };

/// The moves, to be made in this order, that take the waiting files among `rows` one
/// place up or down among the waiting files, the only ones whose order means anything:
/// each run of them changes places with the waiting file just before (after) it, so that
/// a block of chosen files moves as one, and a run already first (last) stays. Rows of
/// other files are ignored. None when nothing would move, which is when a "move" button
/// is of no use. Linear in the number of files.
QList<QueueMove> PlanMoves(const QList<QueueFile> &files, const QList<int> &rows, MoveDirection direction);

} // namespace velmora
