#pragma once

#include "formats/mediadescription.h"
#include "formats/requestcheck.h"
#include "formats/sampleestimator.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

/// What the window knows of its sources before converting them: each source's
/// description, read in the background by one prober at a time (the first
/// DescribedSources of a queue, so that a thousand files never start a thousand
/// probers), and the estimate of the first source's output in the chosen format,
/// worked out at once for bitrate-bound formats and measured on samples in the
/// background for quality-bound ones. The window only shows what it says.
class SourceInsight : public QObject
{
    Q_OBJECT

public:
    /// How many sources of a queue are described.
    static constexpr int DescribedSources = 20;
    /// A measure starts once the choices have stayed the same this long, so that
    /// running through the format list starts no converter.
    static constexpr int MeasureDelayMs = 400;

    explicit SourceInsight(QObject *parent = nullptr);

    /// The converter that measures quality-bound formats; none is started when it is not there.
    void setConverterFile(const QString &file) { m_converterFile = file; }
    /// The prober's program, "ffprobe" by default.
    void setProberProgram(const QString &program) { m_reader.setProgram(program); }

    /// New sources: what was being read or measured for the old ones is abandoned.
    void setSources(const QStringList &sources);
    /// The format choices the estimate is for; a change abandons a measure in progress.
    void setChoices(const velmora::FormatChoices &choices);
    /// While a conversion runs no measure competes with it; descriptions go on.
    void setPaused(bool paused);

    /// The first source's description once read; null before.
    const velmora::MediaDescription *firstDescription() const;
    /// The description of `source`, one of the sources, once read; null before, and
    /// for a source past the first DescribedSources.
    const velmora::MediaDescription *descriptionOf(const QString &source) const;

    /// One short line on the first source for the panel: its summary, "Leyendo…"
    /// while it is read, empty without sources.
    QString summary() const;
    /// The whole description for the source box's tooltip, for a single source only.
    QStringList toolTipLines() const;
    /// The description for the details box: of a single source its lines; of several,
    /// each described file's path followed by its lines, and how many were left out.
    QStringList detailLines() const;
    /// The estimate for the panel: "≈ 48 MB · unos 2 min", "calculando…", or empty.
    QString estimate() const { return m_estimate; }

    /// What refuses converting the first source with `choices`, from its description;
    /// none while it is not known.
    velmora::RequestProblem check(const velmora::FormatChoices &choices) const;

signals:
    /// A description arrived, or the sources changed.
    void descriptionChanged();
    void estimateChanged();

private:
    void readNext();
    void described(const velmora::MediaDescription &description);
    void updateEstimate();
    void measure();
    void measured(const velmora::MeasuredEstimate &result);
    void setEstimate(const QString &text);

    struct Measure
    {
        QString file;
        velmora::FormatChoices choices;
        velmora::MeasuredEstimate result;
    };

    QStringList m_sources;
    QList<std::optional<velmora::MediaDescription>> m_descriptions;
    velmora::FormatChoices m_choices;
    bool m_paused = false;
    QString m_estimate;
    QString m_converterFile;
    velmora::MediaReader m_reader;
    velmora::SampleEstimator m_estimator;
    QTimer m_measureDelay;
    /// Measures already made, the latest last: a format chosen again, or the same one
    /// after a conversion, is not measured again.
    QList<Measure> m_measures;
};
