#pragma once

#include "mediadescription.h"
#include "requestassembly.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velmora {

/// A measured estimate: what the output will weigh and how long its conversion will take.
struct MeasuredEstimate
{
    /// Bytes and seconds; negative when the measure failed (`reason` says why).
    qint64 bytes = -1;
    double seconds = -1;
    /// How many samples were encoded, and how many seconds of the source they held.
    int samples = 0;
    double sampledSeconds = 0;
    QString reason;

    bool isValid() const { return bytes >= 0; }
};

/// Measures a quality-bound format on the source itself: three short stretches (1, 2 and 3 s) spread
/// over it (the whole source when it is short) are cut without re-encoding and converted
/// with the same options, by the same converter, into a temporary folder; their size and
/// their encoding time per second of source are extrapolated to the whole duration. Runs in
/// the background; a new start() or cancel() abandons a measure in progress.
class SampleEstimator : public QObject
{
    Q_OBJECT

public:
    static constexpr double SampleSeconds = 2;
    static constexpr int SampleCount = 3;

    explicit SampleEstimator(QObject *parent = nullptr);
    ~SampleEstimator() override;

    /// Starts measuring `choices` on `source` (described) with the converter program
    /// `converterFile`; finished() follows.
    void start(const WindowChoices &choices, const MediaDescription &source, const QString &converterFile);
    void cancel();
    bool isRunning() const { return m_process != nullptr; }

    /// Where the samples start for a source of `duration` seconds: evenly spread, each
    /// in the middle of its share; a single 0 when the source is too short to sample.
    static QList<double> SampleStarts(double duration);

    /// How long sample number `index` is, in seconds of the source.
    static double SampleLength(int index);

    /// One converted sample: how much of the source it held, and how long it took.
    struct SampleTiming
    {
        double sourceSeconds = 0;
        double encodeSeconds = 0;
    };
    /// The conversion time of `duration` seconds of source, from the samples' timings:
    /// the converter's start-up (paid once) plus its speed, when the samples tell them
    /// apart; else in proportion. Negative without timings.
    static double ConversionTime(const QList<SampleTiming> &timings, double duration);

    /// Measures and waits, for the command line.
    static MeasuredEstimate MeasureBlocking(const WindowChoices &choices, const MediaDescription &source,
                                            const QString &converterFile);

signals:
    void finished(const velmora::MeasuredEstimate &estimate);

private:
    void nextStep();
    void cutDone();
    void convertSample(double duration);
    void convertDone();
    void fail(const QString &reason);
    void run(const QString &program, const QStringList &arguments, void (SampleEstimator::*then)());

    WindowChoices m_choices;
    MediaDescription m_source;
    QString m_converter;
    QList<double> m_starts;
    int m_current = 0;
    QString m_samplePath;
    double m_sampleDuration = 0;
    MeasuredEstimate m_result;
    QList<SampleTiming> m_timings;
    qint64 m_encodedBytes = 0;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_process;
    QElapsedTimer m_clock;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::MeasuredEstimate)
