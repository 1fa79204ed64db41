#pragma once

#include "mediadescription.h"
#include "requestassembly.h"

#include <QString>

namespace velmora {

/// What an output will weigh, worked out from the format's bitrates and the source's
/// description alone, without encoding anything.
struct OutputEstimate
{
    enum class Basis {
        Bitrates,     ///< (video bitrate + audio bitrate) × duration
        SizeLimit,    ///< what a size-limited recipe spends, never above its limit
        Copy,         ///< the streams are copied: about the source's size
        NeedsSamples, ///< quality-bound: only encoding samples of the source can tell
        None,         ///< no estimate; `reason` says why
    };

    Basis basis = Basis::None;
    /// Bytes; negative when there is no estimate.
    qint64 bytes = -1;
    /// The bitrates the arithmetic used, in bits per second (0: no such stream written).
    qint64 videoBitrate = 0;
    qint64 audioBitrate = 0;
    /// Why there is no estimate, in English for the command line; empty otherwise.
    QString reason;

    bool hasSize() const { return bytes >= 0; }
};

/// The estimate for converting `source` with `choices` (a preset's name in
/// `choices.format`, or "Formato Personalizado" with the custom panels' values).
/// Pure arithmetic: bitrate-bound formats give (video + audio) × duration; the
/// size-limited presets give what their recipe would spend, at most their limit;
/// the copying presets give the source's size; quality-bound formats (today's
/// H.264/H.265/VP9/AV1, lossless sound, "Misma Calidad") give NeedsSamples, or None
/// with the reason where the request cannot work on the source (CheckRequest).
OutputEstimate EstimateOutput(const WindowChoices &choices, const MediaDescription &source);

} // namespace velmora
