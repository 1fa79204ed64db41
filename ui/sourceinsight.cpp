/*
 * Describes the first few chosen files and estimates the output size for the first one.
 * Descriptions are read one at a time: readNext() asks for the first file still without one, and
 * described() stores the answer and asks for the next. A change of files, choices or pause leads
 * to updateEstimate(), which stops running work and then takes the cheapest answer it can: a
 * calculated size, a kept measure, or a new measure after a delay. Results are matched to files by
 * order, not by path, so outdated work must be cancelled first.
 */
#include "sourceinsight.h"

#include "estimatetext.h"
#include "sourcedescriptiontext.h"

#include "formats/outputestimate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using velmora::MediaDescription;
using velmora::OutputEstimate;

namespace {

// Measures remembered for choices the user may return to; the seventeenth pushes out the oldest.
constexpr qsizetype MeasuresKept = 16;

} // namespace

SourceInsight::SourceInsight(QObject *parent)
    : QObject(parent)
{
    m_measureDelay.setSingleShot(true);
    m_measureDelay.setInterval(MeasureDelayMs);
    connect(&m_measureDelay, &QTimer::timeout, this, &SourceInsight::measure);
    connect(&m_reader, &velmora::MediaReader::finished, this, &SourceInsight::described);
    connect(&m_estimator, &velmora::SampleEstimator::finished, this, &SourceInsight::measured);
}

void SourceInsight::setSources(const QStringList &sources)
{
    // Cancelled before the list changes: described() does not compare paths and would put an old
    // file's answer in the first empty place of the new list.
    m_reader.cancel();
    m_sources = sources;
    m_descriptions.clear();
    // One empty place for each file to be described; files past DescribedSources get none and are
    // not read.
    m_descriptions.resize(std::min<qsizetype>(sources.size(), DescribedSources));
    readNext();
    emit descriptionChanged();
    updateEstimate();
}

void SourceInsight::readNext()
{
    for (qsizetype i = 0; i < m_descriptions.size(); ++i) {
        if (!m_descriptions.at(i)) {
            m_reader.read(m_sources.at(i));
            return;
        }
    }
}

void SourceInsight::described(const MediaDescription &description)
{
    // The first empty place belongs to the file that readNext() asked for, as places fill strictly
    // in order. With places 0 and 1 filled, the answer is for file 2; with none empty it is
    // dropped.
    const qsizetype index = std::find(m_descriptions.cbegin(), m_descriptions.cend(), std::nullopt) - m_descriptions.cbegin();
    if (index >= m_descriptions.size())
        return;
    m_descriptions[index] = description;
    readNext();
    emit descriptionChanged();
    // The estimate rests on the first file alone, so later descriptions leave a running measure
    // undisturbed.
    if (index == 0)
        updateEstimate();
}

void SourceInsight::setChoices(const velmora::FormatChoices &choices)
{
    // Setting the same choices again must not cancel a measure under way.
    if (choices == m_choices)
        return;
    m_choices = choices;
    updateEstimate();
}

// Pausing stops a measure and clears the estimate; resuming works it out again, from a kept
// measure if there is one.
void SourceInsight::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    updateEstimate();
}

const MediaDescription *SourceInsight::firstDescription() const
{
    return m_descriptions.isEmpty() || !m_descriptions.first() ? nullptr : &*m_descriptions.first();
}

// Null means either not read yet or not among the described files. The pointer leads into
// m_descriptions and does not outlive the next setSources(). For a path listed twice, the first
// place answers.
const MediaDescription *SourceInsight::descriptionOf(const QString &source) const
{
    // Only the first few are described: a long queue is not searched for each of its files.
    for (qsizetype i = 0; i < m_descriptions.size(); ++i) {
        if (m_sources.at(i) == source)
            return m_descriptions.at(i) ? &*m_descriptions.at(i) : nullptr;
    }
    return nullptr;
}

QString SourceInsight::summary() const
{
    if (m_sources.isEmpty())
        return QString();
    const MediaDescription *first = firstDescription();
    return first ? SourceDescriptionSummary(*first) : QCoreApplication::translate("SourceInsight", "Leyendo el archivo…");
}

QStringList SourceInsight::toolTipLines() const
{
    const MediaDescription *first = firstDescription();
    return m_sources.size() == 1 && first ? SourceDescriptionLines(*first) : QStringList();
}

QStringList SourceInsight::detailLines() const
{
    if (m_sources.isEmpty())
        return {};
    if (m_sources.size() == 1) {
        const MediaDescription *first = firstDescription();
        return first ? SourceDescriptionLines(*first) : QStringList{QCoreApplication::translate("SourceInsight", "Leyendo el archivo…")};
    }
    QStringList lines;
    for (qsizetype i = 0; i < m_descriptions.size(); ++i) {
        lines << QDir::toNativeSeparators(m_sources.at(i));
        const QStringList described =
            m_descriptions.at(i) ? SourceDescriptionLines(*m_descriptions.at(i)) : QStringList{QCoreApplication::translate("SourceInsight", "Leyendo el archivo…")};
        for (const QString &line : described)
            lines << QStringLiteral("  ") + line;
    }
    // %n is filled by translate(), which also picks the plural form, and %1 by arg(). If 4 of 10
    // files had places, the line would name 4 described and 6 left.
    if (const qsizetype rest = m_sources.size() - m_descriptions.size(); rest > 0)
        lines << QCoreApplication::translate("SourceInsight", "Se describen los %1 primeros; %n archivos más sin describir", nullptr, int(rest)).arg(m_descriptions.size());
    return lines;
}

// Before the first file is described there is nothing to judge, and no problem is reported.
velmora::RequestProblem SourceInsight::check(const velmora::FormatChoices &choices) const
{
    const MediaDescription *first = firstDescription();
    return first ? velmora::CheckRequest(WindowChoices(choices), *first) : velmora::RequestProblem();
}

void SourceInsight::updateEstimate()
{
    // Both the waiting and the running measure end here, whatever follows. measured() files its
    // result under the current file and choices, which is right only if no measure for earlier
    // ones is still running.
    m_measureDelay.stop();
    m_estimator.cancel();
    const MediaDescription *first = firstDescription();
    if (m_paused || !first || !first->isDescribed() || check(m_choices).isProblem()) {
        setEstimate(QString());
        return;
    }
    const OutputEstimate estimate = velmora::EstimateOutput(WindowChoices(m_choices), *first);
    if (estimate.basis != OutputEstimate::Basis::NeedsSamples) {
        setEstimate(EstimateText(estimate.bytes));
        return;
    }
    // The choices are compared as they were set, without WindowChoices(), just as measured()
    // stores them.
    for (const Measure &made : std::as_const(m_measures)) {
        if (made.file == first->file && made.choices == m_choices) {
            setEstimate(EstimateText(made.result.bytes, made.result.seconds));
            return;
        }
    }
    // Sampling needs the converter; if it cannot be run, the estimate is left empty instead of
    // promising one.
    if (!QFileInfo(m_converterFile).isExecutable()) {
        setEstimate(QString());
        return;
    }
    setEstimate(EstimatingText());
    // Each change of the choices starts the wait afresh, so a quick series of them leads to one
    // measure, for the last.
    m_measureDelay.start();
}

void SourceInsight::measure()
{
    const MediaDescription *first = firstDescription();
    if (!first)
        return;
    m_estimator.start(WindowChoices(m_choices), *first, m_converterFile);
}

void SourceInsight::measured(const velmora::MeasuredEstimate &result)
{
    const MediaDescription *first = firstDescription();
    if (!first)
        return;
    m_measures.append({first->file, m_choices, result});
    if (m_measures.size() > MeasuresKept)
        m_measures.removeFirst();
    setEstimate(EstimateText(result.bytes, result.seconds));
}

// Listeners hear only of a text that differs, so an update with the same outcome causes no signal.
void SourceInsight::setEstimate(const QString &text)
{
    if (text == m_estimate)
        return;
    m_estimate = text;
    emit estimateChanged();
}
