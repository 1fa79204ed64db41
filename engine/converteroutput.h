#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// What one line of converter output says, as far as the job cares.
struct ConverterLine
{
    enum class Kind {
        Text,            ///< ordinary text, kept in the output tail
        Status,          ///< the converter's human-readable status line, kept in the tail
        MachineReadable, ///< a "@velmora" line or a raw progress key=value line, never shown
    };
    Kind kind = Kind::Text;
    std::optional<qint64> durationUs;  ///< the source's duration; -1 when the converter cannot know it
    std::optional<qint64> convertedUs; ///< media time written so far
    std::optional<qint64> writtenBytes; ///< bytes of the output written so far
    bool ended = false;                ///< the converter says it has converted everything
    std::optional<QString> reason;     ///< the one line that names why the converter failed
    QString copied;                    ///< "video" or "audio": a stream of that kind was copied as it was
    std::optional<std::pair<qint64, qint64>> ceiling; ///< the picture's most bits a second, and its buffer's bits

    bool operator==(const ConverterLine &) const = default;
};

/// Reads one complete line (without its line end) of a converter's output. It knows the
/// converter front's own lines ("@velmora duration|progress|end|reason ..."), FFmpeg's
/// status line in the style of FFmpeg 5 ("frame= ... size= 256kB time=00:00:04.00 ...")
/// and FFmpeg 7 ("size= 256KiB time=00:00:04.00 ...", "time=N/A"), FFmpeg's
/// "Duration: 00:00:30.00, start: ..." line and the key=value lines of FFmpeg's
/// machine-readable progress ("out_time_us=4000000", "progress=end").
ConverterLine ParseConverterLine(QByteArrayView line);

/// Everything the job learns from the output of one conversion, fed in chunks cut anywhere.
/// Lines end at '\r' or '\n'; an unfinished last line counts once the output has ended.
/// Memory stays bounded however much the converter writes.
class ConverterOutput
{
public:
    /// How many lines of ordinary output are kept.
    static constexpr qsizetype TailLines = 30;
    /// Longest line kept; a longer one keeps its tail.
    static constexpr qsizetype MaxLineLength = 4096;

    void feed(const char *data, qsizetype size);
    /// The output has ended: an unfinished last line becomes a line.
    void finish();
    void clear();

    /// The source's duration in microseconds, -1 when the converter said it cannot be
    /// known, and -1 too while nothing was said.
    qint64 durationUs() const { return m_durationUs; }
    bool durationKnown() const { return m_durationSeen; }
    /// Media time converted so far, in microseconds; never goes back. Once the converter
    /// says it has converted everything, the whole duration when that is known.
    qint64 convertedUs() const;
    /// Bytes of the output written so far, -1 while the converter has not said.
    qint64 writtenBytes() const { return m_writtenBytes; }
    /// The converter has said it has converted everything.
    bool ended() const { return m_ended; }

    /// Whether duration, converted time or the end changed since the last call.
    bool takeProgressChange();

    /// The last lines of ordinary output, oldest first, without blank and machine-readable
    /// lines. A status line that follows a status line replaces it, as on a terminal,
    /// so that a long conversion's status does not push the other lines out.
    QStringList tail() const;
    /// The cause of a failure: the converter's reason line when it gave one, else its
    /// last line of ordinary output, else empty.
    QString failureReason() const;
    /// The kinds of stream ("video", "audio") the converter copied without re-encoding.
    QStringList copied() const { return m_copied; }
    /// The most the picture's encoder may spend: bits a second on average, and the bits of
    /// its rate-control buffer; 0 and 0 when the converter set no ceiling.
    std::pair<qint64, qint64> videoCeiling() const { return m_ceiling; }

private:
    void takeLine(QByteArrayView line);

    QByteArray m_partial;
    QList<QByteArray> m_tail;
    bool m_lastIsStatus = false;
    QString m_reason;
    QStringList m_copied;
    std::pair<qint64, qint64> m_ceiling{0, 0};
    qint64 m_durationUs = -1;
    bool m_durationSeen = false;
    // The converter front's own duration line outranks FFmpeg's text, which may name the
    // duration of other inputs and outputs after the first.
    bool m_durationFromFront = false;
    qint64 m_convertedUs = 0;
    qint64 m_writtenBytes = -1;
    bool m_ended = false;
    bool m_changed = false;
};
