#include "queuestate.h"

#include "sourcetree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <utility>

namespace velmora {

namespace {

// Raised when the file's meaning changes; a file of another version is not read.
constexpr int StateVersion = 1;

constexpr std::array<std::pair<FileState, const char *>, 6> StateNames{{
    {FileState::Waiting, "waiting"},
    {FileState::Running, "running"},
    {FileState::Converted, "converted"},
    {FileState::Failed, "failed"},
    {FileState::Skipped, "skipped"},
    {FileState::Cancelled, "cancelled"},
}};

QString stateName(FileState state)
{
    for (const auto &[value, name] : StateNames) {
        if (value == state)
            return QLatin1String(name);
    }
    return {};
}

std::optional<FileState> stateNamed(const QString &text)
{
    for (const auto &[value, name] : StateNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// The choices' texts and switches under the names the settings table's fields have.
using TextField = QString FormatChoices::*;
using SwitchField = bool FormatChoices::*;

constexpr std::array<std::pair<const char *, TextField>, 9> TextFields{{
    {"format", &FormatChoices::format},
    {"videoCodec", &FormatChoices::videoCodec},
    {"videoBitrate", &FormatChoices::videoBitrate},
    {"audioCodec", &FormatChoices::audioCodec},
    {"audioBitrate", &FormatChoices::audioBitrate},
    {"audioSamples", &FormatChoices::audioSamples},
    {"frameRate", &FormatChoices::frameRate},
    {"frameSize", &FormatChoices::frameSize},
    {"extension", &FormatChoices::extension},
}};

constexpr std::array<std::pair<const char *, SwitchField>, 4> SwitchFields{{
    {"sameQuality", &FormatChoices::sameQuality},
    {"deinterlace", &FormatChoices::deinterlace},
    {"mono", &FormatChoices::mono},
    {"stereo", &FormatChoices::stereo},
}};

QJsonObject choicesObject(const FormatChoices &choices)
{
    QJsonObject object;
    for (const auto &[name, field] : TextFields)
        object.insert(QLatin1String(name), choices.*field);
    for (const auto &[name, field] : SwitchFields)
        object.insert(QLatin1String(name), choices.*field);
    return object;
}

bool readChoices(const QJsonObject &object, FormatChoices &choices)
{
    for (const auto &[name, field] : TextFields) {
        const QJsonValue value = object.value(QLatin1String(name));
        if (!value.isString())
            return false;
        choices.*field = value.toString();
    }
    for (const auto &[name, field] : SwitchFields) {
        const QJsonValue value = object.value(QLatin1String(name));
        if (!value.isBool())
            return false;
        choices.*field = value.toBool();
    }
    return !choices.format.isEmpty();
}

} // namespace

QString QueueStatePath()
{
    // Qt 6.4 has no location for state; this is where the XDG base directories put it.
    QString home = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/state");
    return home + QStringLiteral("/Velmora/queue.json");
}

QueueRequest SavedQueue::unfinished() const
{
    QueueRequest rest = request;
    rest.sources.clear();
    for (qsizetype i = 0; i < request.sources.size(); ++i) {
        const FileState state = states.value(i, FileState::Waiting);
        if (state != FileState::Converted && state != FileState::Skipped)
            rest.sources << request.sources.at(i);
    }
    return rest;
}

QByteArray QueueStateJson(const QueueRequest &request, const QList<QueueFile> &files)
{
    QJsonArray fileArray;
    for (const QueueFile &file : files) {
        fileArray.append(QJsonObject{
            {QStringLiteral("path"), file.source.path},
            {QStringLiteral("title"), file.source.title},
            {QStringLiteral("folder"), file.source.folder},
            {QStringLiteral("state"), stateName(file.state)},
        });
    }
    const QJsonObject root{
        {QStringLiteral("version"), StateVersion},
        {QStringLiteral("choices"), choicesObject(request.choices)},
        {QStringLiteral("destination"), request.destinationFolder},
        {QStringLiteral("overwrite"), request.overwrite},
        {QStringLiteral("jobs"), request.maxJobs},
        {QStringLiteral("files"), fileArray},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

std::optional<SavedQueue> ParseQueueState(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt() != StateVersion)
        return std::nullopt;

    SavedQueue saved;
    QueueRequest &request = saved.request;
    if (!readChoices(root.value(QStringLiteral("choices")).toObject(), request.choices))
        return std::nullopt;
    const QJsonValue destination = root.value(QStringLiteral("destination"));
    const QJsonValue overwrite = root.value(QStringLiteral("overwrite"));
    const QJsonValue files = root.value(QStringLiteral("files"));
    if (!destination.isString() || destination.toString().isEmpty() || !overwrite.isBool() || !files.isArray())
        return std::nullopt;
    request.destinationFolder = destination.toString();
    request.overwrite = overwrite.toBool();
    request.maxJobs = std::max(0, root.value(QStringLiteral("jobs")).toInt());

    for (const QJsonValue &value : files.toArray()) {
        const QJsonObject file = value.toObject();
        QueueSource source;
        source.path = file.value(QStringLiteral("path")).toString();
        source.title = file.value(QStringLiteral("title")).toString();
        source.folder = file.value(QStringLiteral("folder")).toString();
        const std::optional<FileState> state = stateNamed(file.value(QStringLiteral("state")).toString());
        // The folder is outside text now: one that would leave the destination makes
        // the whole file suspect.
        if (source.path.isEmpty() || source.title.isEmpty() || !state || !IsInsideFolder(source.folder))
            return std::nullopt;
        request.sources << source;
        saved.states << *state;
    }
    return saved;
}

std::optional<SavedQueue> ReadQueueState(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseQueueState(file.readAll());
}

bool WriteQueueState(const QString &path, const QByteArray &json)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit();
}

QueueStateRecorder::QueueStateRecorder(ConversionQueue *queue, const QueueRequest &request, const QString &path,
                                       QObject *parent)
    : QObject(parent)
    , m_request(request)
    , m_files(queue->files())
    , m_path(path)
{
    // The files' own list is what is written.
    m_request.sources.clear();
    m_writer.setMaxThreadCount(1);
    m_delay.setSingleShot(true);
    m_delay.setInterval(StateWriteIntervalMs);
    connect(&m_delay, &QTimer::timeout, this, &QueueStateRecorder::write);
    connect(queue, &ConversionQueue::fileStarted, this, [this, queue](int index) {
        m_files[index] = queue->files().at(index);
    });
    connect(queue, &ConversionQueue::fileFinished, this, [this, queue](int index) {
        m_files[index] = queue->files().at(index);
        changed(index);
    });
    // The list changes under the running queue too: files taken out or moved, retried
    // files back to waiting. The copy follows it, so that no index points at another file.
    connect(queue, &ConversionQueue::filesChanged, this, [this, queue](int first, int last) {
        for (int i = first; i <= last; ++i)
            m_files[i] = queue->files().at(i);
        changed(first);
    });
    connect(queue, &ConversionQueue::filesRemoved, this, [this](int first, int last) {
        m_files.remove(first, last - first + 1);
        changed(first);
    });
    connect(queue, &ConversionQueue::fileMoved, this, [this](int from, int to) {
        m_files.move(from, to);
        changed(to);
    });
    connect(queue, &ConversionQueue::filesReplaced, this, [this, queue] {
        m_files = queue->files();
        m_files.detach();
        changed(0);
    });
    connect(queue, &ConversionQueue::finished, this, &QueueStateRecorder::ended);
    // Files retried after the end run again, and a crash may cut them short as well.
    connect(queue, &ConversionQueue::resumed, this, [this] {
        m_ended = false;
        write();
    });
    // The first state is there before the constructor returns: a crash right after the
    // start still leaves it.
    if (queue->isRunning())
        WriteQueueState(m_path, QueueStateJson(m_request, m_files));
}

QueueStateRecorder::~QueueStateRecorder()
{
    m_writer.waitForDone();
    if (m_pending && !m_ended)
        WriteQueueState(m_path, QueueStateJson(m_request, m_files));
}

void QueueStateRecorder::changed(int)
{
    m_pending = true;
    if (!m_delay.isActive())
        m_delay.start();
}

void QueueStateRecorder::write()
{
    m_delay.stop();
    if (m_ended) {
        m_pending = false;
        return;
    }
    if (m_writing) {
        // The last state is still being written; this one follows it.
        m_pending = true;
        m_delay.start();
        return;
    }
    m_pending = false;
    m_writing = true;
    // The lists are shared, not copied, until the queue changes its own. A state that
    // cannot be written costs the chance to take the run up again, not the run itself.
    m_writer.start([this, path = m_path, request = m_request, files = m_files] {
        WriteQueueState(path, QueueStateJson(request, files));
        m_writing = false;
    });
}

void QueueStateRecorder::ended()
{
    m_delay.stop();
    m_pending = false;
    m_ended = true;
    // After any write still under way, which would otherwise bring the file back.
    m_writer.start([path = m_path] { QFile::remove(path); });
}

} // namespace velmora
