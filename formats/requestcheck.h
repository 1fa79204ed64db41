#pragma once

#include "mediadescription.h"
#include "requestassembly.h"

#include <QString>

namespace velmora {

/// Why a request cannot work on a source, found from the source's description
/// before any converter starts.
struct RequestProblem
{
    enum class Kind {
        None,            ///< nothing known stands in the way
        NoStreams,       ///< the source has neither picture nor sound
        NoSound,         ///< the format writes sound only, and the source has none
        NoPicture,       ///< the format writes video, and the source has no picture
        TooLong,         ///< a size-limited format cannot hold the source at a watchable rate
        UnknownDuration, ///< a size-limited format needs the duration, which the source does not tell
        CannotCopy,      ///< a copying format's container cannot hold one of the streams
        TurnedCopy,      ///< a copying format's container cannot record the picture's turn
        Other,           ///< the converter's plan refuses it for another reason; `detail` says which
    };

    Kind kind = Kind::None;
    /// The stream that stands in the way (CannotCopy, TurnedCopy), or null.
    const StreamDescription *stream = nullptr;
    /// The converter's own English words for it, for the details; empty for None.
    QString detail;

    bool isProblem() const { return kind != Kind::None; }
};

/// What stands in the way of converting `source` with `choices`, as far as the
/// description tells: the same plan the converter makes for today's formats, and
/// for the others a sound-only container asked of a source without sound. A source
/// that is not described gives None, and so does anything the converter alone can
/// tell. `source` must outlive the result, whose `stream` points into it.
RequestProblem CheckRequest(const WindowChoices &choices, const MediaDescription &source);

/// Whether CheckRequest can find anything in the way of `choices` on some source: false
/// for a format that only the converter judges, which a caller need not describe sources for.
bool RequestCheckApplies(const WindowChoices &choices);

/// Whether a file with `extension` (".mp3", any case) holds sound only.
bool IsSoundOnlyExtension(const QString &extension);

} // namespace velmora
