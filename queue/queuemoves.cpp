#include "queuemoves.h"

#include <algorithm>
#include <vector>

namespace velmora {

QList<QueueMove> PlanMoves(const QList<QueueFile> &files, const QList<int> &rows, MoveDirection direction)
{
    // The waiting files' places, and which of them were chosen.
    std::vector<int> waiting;
    for (int i = 0; i < files.size(); ++i) {
        if (files.at(i).state == FileState::Waiting)
            waiting.push_back(i);
    }
    std::vector<bool> chosen(waiting.size(), false);
    for (const int row : rows) {
        const auto found = std::lower_bound(waiting.cbegin(), waiting.cend(), row);
        if (found != waiting.cend() && *found == row)
            chosen[std::size_t(found - waiting.cbegin())] = true;
    }

    // Moving the one unchosen file past a whole run takes a single move; no move changes
    // the places of another run's neighbours, so they need no adjusting.
    QList<QueueMove> moves;
    const std::size_t count = waiting.size();
    for (std::size_t first = 0; first < count;) {
        if (!chosen[first]) {
            ++first;
            continue;
        }
        std::size_t last = first;
        while (last + 1 < count && chosen[last + 1])
            ++last;
        if (direction == MoveDirection::Up && first > 0)
            moves.append({waiting[first - 1], waiting[last]});
        else if (direction == MoveDirection::Down && last + 1 < count)
            moves.append({waiting[last + 1], waiting[first]});
        first = last + 1;
    }
    return moves;
}

} // namespace velmora
