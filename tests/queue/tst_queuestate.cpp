// The state file a running queue keeps so that a run cut short can be taken up again.
#include "conversionqueue.h"
#include "converterlock.h"
#include "testfiles.h"
#include "processstate.h"
#include "queuestate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace velmora;

// The unfinished table carries whole lists of states; addColumn and QFETCH pass them as metatypes,
// which this declaration provides for.
Q_DECLARE_METATYPE(QList<FileState>)

namespace {

// A limit in milliseconds for waits on converters. The waits that use it end as soon as their
// condition holds, so its full length is spent only when a test is failing.
constexpr int QueueGuardMs = 20000;

// Opens the file anew on each call, so that it can stand inside a QTRY_ macro that polls. A file
// that is missing or not accepted gives an empty list; callers then take one state with value(i),
// which stays in range even on that empty list.
QList<FileState> statesIn(const QString &path)
{
    const std::optional<SavedQueue> saved = ReadQueueState(path);
    return saved ? saved->states : QList<FileState>();
}

// Keeps the order of the list, so a comparison checks order as well as content. The folder and the
// other fields of a source are not compared this way.
QStringList pathsOf(const QueueRequest &request)
{
    QStringList paths;
    for (const QueueSource &source : request.sources)
        paths << source.path;
    return paths;
}

/// A request with every field away from its default, so that a field lost on the way
/// shows.
QueueRequest customRequest()
{
    QueueRequest request;
    // damagedStateIsIgnored_data looks for this text, the destination and the true "mono" in the
    // JSON by their exact spelling. Change them here and its edits must change too: an edit that
    // finds nothing leaves the JSON good, and its row fails.
    request.choices.format = QStringLiteral("Formato Personalizado");
    request.choices.videoCodec = QStringLiteral("mpeg4");
    request.choices.videoBitrate = QStringLiteral("800");
    request.choices.audioCodec = QStringLiteral("mp2");
    request.choices.audioBitrate = QStringLiteral("96");
    request.choices.audioSamples = QStringLiteral("22050");
    request.choices.frameRate = QStringLiteral("25");
    request.choices.frameSize = QStringLiteral("320x240");
    request.choices.extension = QStringLiteral(".avi");
    request.choices.sameQuality = true;
    request.choices.deinterlace = true;
    request.choices.mono = true;
    request.choices.stereo = false;
    request.destinationFolder = QStringLiteral("/música/salida/");
    request.overwrite = true;
    request.maxJobs = 3;
    // Other tests count on the positions and values here. With indexes from 0, unfinished_data
    // expects 1, 2 and 3 by path, the folder "álbum/live" belongs to 1, and the damaged rows edit
    // the folder "d" of 2 and the path of 3. There are six sources to match the lists of six
    // states.
    request.sources = {QueueSource::fromPath(QStringLiteral("/v/a b.wav")),
                       QueueSource::fromPath(QStringLiteral("/v/álbum/live/x.wav"), QStringLiteral("álbum/live")),
                       {QStringLiteral("/tmp/stage/source-2"), QStringLiteral(".velmora-x-1xxxx"), QStringLiteral("d")},
                       QueueSource::fromPath(QStringLiteral("/v/c.wav")),
                       QueueSource::fromPath(QStringLiteral("/v/d.wav")),
                       QueueSource::fromPath(QStringLiteral("/v/e.wav"))};
    return request;
}

// Pairs source i with state i, as the queue would hold them, so that QueueStateJson can be tried
// without running a queue.
QList<QueueFile> filesOf(const QueueRequest &request, const QList<FileState> &states)
{
    QList<QueueFile> files;
    for (qsizetype i = 0; i < request.sources.size(); ++i) {
        QueueFile file;
        file.source = request.sources.at(i);
        // value() instead of at(): a list of states shorter than the sources gives the rest a
        // default state and does not stop the program.
        file.state = states.value(i);
        files << file;
    }
    return files;
}

} // namespace

class tst_QueueState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void path_data();
    void path();
    void readsBackWhatItWrote();
    void unfinished_data();
    void unfinished();
    void damagedStateIsIgnored_data();
    void damagedStateIsIgnored();
    void recordedWhileRunningAndRemovedAtTheEnd_data();
    void recordedWhileRunningAndRemovedAtTheEnd();
    void keptWhenTheRecorderGoesMidRun();
    void followsTheListAndRetriedFiles();
    void readAfterTheWriterWasKilled();

private:
    QueueRequest request(const QStringList &names) const;
    void killConvertersLeft();

    // Held from before the first test until the end: see ConverterProcessesLock.
    ConverterProcessesLock m_converterLock;
    // Replaced in init for every test and every data row; the old folder is deleted with all it
    // holds.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sources;
    QString m_outputs;
    // Lies two folders deep in a place that init does not create, so the first write also has to
    // make the folders.
    QString m_state;
    // Written by the converters, read by killConvertersLeft.
    QString m_log;
};

void tst_QueueState::initTestCase()
{
    QVERIFY(m_converterLock.isHeld());
    QVERIFY(QFileInfo(QStringLiteral(VELMORA_QUEUE_FAKE_DIR "/avformat.dll")).isExecutable());
}

void tst_QueueState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sources = m_dir->filePath(QStringLiteral("in"));
    m_outputs = m_dir->filePath(QStringLiteral("out"));
    // The end of this path has to match what QueueStatePath adds to XDG_STATE_HOME:
    // readAfterTheWriterWasKilled points that variable at the "state" folder and expects the other
    // program to write here.
    m_state = m_dir->filePath(QStringLiteral("state/Velmora/queue.json"));
    m_log = m_dir->filePath(QStringLiteral("runs.log"));
    QVERIFY(QDir().mkpath(m_sources));
    QVERIFY(QDir().mkpath(m_outputs));
    // Converters inherit the environment, also those started by the separate writer program, so
    // this must be set before any queue starts.
    qputenv("VELMORA_FAKE_LOG", QFile::encodeName(m_log));
}

// Qt Test calls this after a failed test as well, so a converter told to hang does not stay behind
// when a check returns early.
void tst_QueueState::cleanup()
{
    killConvertersLeft();
}

// The window's converters outlive whatever started them; the hanging ones go here.
void tst_QueueState::killConvertersLeft()
{
    // Replays the log: a "start" line adds its process id, any other line of three words takes it
    // out again. After starts of 41 and 42 and an end of 41, only 42 is left to kill.
    QSet<qint64> running;
    for (const QByteArray &line : readFile(m_log).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // The piece after the last newline is empty, and a line still being written may be short;
        // neither names a process to act on.
        if (words.size() != 3)
            continue;
        if (words.at(0) == "start")
            running.insert(words.at(1).toLongLong());
        else
            running.remove(words.at(1).toLongLong());
    }
    // All are signalled before the first wait, so they end side by side. The wait matters because
    // the next init deletes the folder they work in.
    for (const qint64 pid : std::as_const(running))
        ::kill(pid_t(pid), SIGKILL);
    for (const qint64 pid : std::as_const(running))
        QTRY_VERIFY(ProcessHasEnded(pid));
}

QueueRequest tst_QueueState::request(const QStringList &names) const
{
    QueueRequest request;
    request.choices.format = QStringLiteral("MP3 Sound (MP3)");
    request.destinationFolder = m_outputs;
    // One job at a time makes the order of events certain: a file starts only when the one before
    // it has ended, so the tests can name the exact state of each file.
    request.maxJobs = 1;
    for (const QString &name : names)
        request.sources << QueueSource::fromPath(m_sources + QLatin1Char('/') + name);
    return request;
}

void tst_QueueState::path_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    QTest::newRow("its own variable") << QByteArray("/var/state") << QStringLiteral("/var/state/Velmora/queue.json");
    // An empty value stands for "not set": path() then removes the variable instead of setting it
    // to nothing.
    QTest::newRow("unset") << QByteArray() << home + QStringLiteral("/.local/state/Velmora/queue.json");
    QTest::newRow("relative, which the base directories ignore")
        << QByteArray("state") << home + QStringLiteral("/.local/state/Velmora/queue.json");
}

void tst_QueueState::path()
{
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    const QString path = QueueStatePath();
    // Put back before the comparison, since a failing QCOMPARE returns at once and would leave the
    // changed value to the tests that follow.
    qputenv("XDG_STATE_HOME", before);
    QCOMPARE(path, expected);
}

void tst_QueueState::readsBackWhatItWrote()
{
    const QueueRequest written = customRequest();
    // Six different states, so that two names mixed up in the JSON, or a state given to the wrong
    // file, cannot go unnoticed.
    const QList<FileState> states{FileState::Converted, FileState::Running,  FileState::Waiting,
                                  FileState::Failed,    FileState::Skipped, FileState::Cancelled};
    QVERIFY(WriteQueueState(m_state, QueueStateJson(written, filesOf(written, states))));
    const std::optional<SavedQueue> saved = ReadQueueState(m_state);
    QVERIFY(saved);
    QCOMPARE(saved->states, states);
    QCOMPARE(saved->request.sources, written.sources);
    QVERIFY(saved->request.choices == written.choices);
    QCOMPARE(saved->request.destinationFolder, written.destinationFolder);
    QCOMPARE(saved->request.overwrite, written.overwrite);
    QCOMPARE(saved->request.maxJobs, written.maxJobs);

    // Written again whole, never appended to or left half written.
    QVERIFY(WriteQueueState(m_state, QueueStateJson(written, {})));
    QCOMPARE(ReadQueueState(m_state)->request.sources.size(), 0);
    // Hidden files are listed too, so a temporary file left beside the state would show, whatever
    // its name.
    QCOMPARE(QDir(QFileInfo(m_state).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.json"});
}

void tst_QueueState::unfinished_data()
{
    QTest::addColumn<QList<FileState>>("states");
    QTest::addColumn<QStringList>("offered");
    using S = FileState;
    // The file that was running counts as unfinished, since its output may be cut off. Index 0 is
    // converted and drops out; 1 and 2 are offered.
    QTest::newRow("killed halfway") << QList<S>{S::Converted, S::Running, S::Waiting}
                                    << QStringList{"/v/álbum/live/x.wav", "/tmp/stage/source-2"};
    // Skipped at 0 and converted at 2 drop out; failed at 1 and cancelled at 3 stay, in their old
    // order.
    QTest::newRow("converted and kept are done, failed ones offered again")
        << QList<S>{S::Skipped, S::Failed, S::Converted, S::Cancelled} << QStringList{"/v/álbum/live/x.wav", "/v/c.wav"};
    QTest::newRow("everything converted") << QList<S>(6, S::Converted) << QStringList();
}

void tst_QueueState::unfinished()
{
    QFETCH(QList<FileState>, states);
    QFETCH(QStringList, offered);
    QueueRequest written = customRequest();
    // Cut to the number of states given; otherwise filesOf would add the remaining sources with a
    // default state and they could turn up among those offered.
    written.sources = written.sources.mid(0, states.size());
    const std::optional<SavedQueue> saved = ParseQueueState(QueueStateJson(written, filesOf(written, states)));
    QVERIFY(saved);
    const QueueRequest rest = saved->unfinished();
    QCOMPARE(pathsOf(rest), offered);
    QVERIFY(rest.choices == written.choices);
    QCOMPARE(rest.destinationFolder, written.destinationFolder);
    QCOMPARE(rest.overwrite, written.overwrite);
    // The paths have been found equal by now, so a source left in rest means that offered has a
    // first entry to look at. The folder must come through as well, or the output of a resumed
    // file would land in another place than its neighbours'.
    if (!rest.sources.isEmpty() && offered.first().contains(QLatin1String("álbum")))
        QCOMPARE(rest.sources.first().folder, QStringLiteral("álbum/live"));
}

void tst_QueueState::damagedStateIsIgnored_data()
{
    QTest::addColumn<QByteArray>("json");
    const QueueRequest written = customRequest();
    const QByteArray good = QueueStateJson(written, filesOf(written, QList<FileState>(6, FileState::Waiting)));
    // The unedited JSON must be accepted first. If it were not, every row below would pass
    // whatever its edit does.
    QVERIFY(ParseQueueState(good));
    // Works on a copy, so the edits do not add up. It replaces every occurrence: the edit of
    // "waiting" changes all six files, that of the folder "d" just the one that has it. The
    // patterns have no blanks around the colon and so depend on JSON written in its compact form.
    const auto edited = [&good](const char *from, const char *to) {
        QByteArray json = good;
        return json.replace(from, to);
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("cut short") << good.left(good.size() / 2);
    QTest::newRow("a list") << QByteArray("[1, 2]");
    QTest::newRow("another version") << edited("\"version\":1", "\"version\":2");
    QTest::newRow("no format") << edited("\"format\":\"Formato Personalizado\"", "\"format\":\"\"");
    QTest::newRow("a switch as text") << edited("\"mono\":true", "\"mono\":\"yes\"");
    QTest::newRow("no destination") << edited("\"destination\":\"/música/salida/\"", "\"destination\":\"\"");
    QTest::newRow("no files") << edited("\"files\":[", "\"filez\":[");
    QTest::newRow("an unknown state") << edited("\"state\":\"waiting\"", "\"state\":\"half\"");
    // A folder read from the state decides where below the destination an output goes. One that
    // climbs out or is absolute makes the whole state be refused, not only the file it belongs to.
    QTest::newRow("a folder above the destination") << edited("\"folder\":\"d\"", "\"folder\":\"../../etc\"");
    QTest::newRow("an absolute folder") << edited("\"folder\":\"d\"", "\"folder\":\"/etc\"");
    QTest::newRow("a file without a path") << edited("\"path\":\"/v/c.wav\"", "\"path\":\"\"");
}

// The same bytes are tried from memory and from disk, so neither way in is more lenient than the
// other. A missing file gives the same empty result as a damaged one.
void tst_QueueState::damagedStateIsIgnored()
{
    QFETCH(QByteArray, json);
    QVERIFY(!ParseQueueState(json));
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("queue.json")), json));
    QVERIFY(!ReadQueueState(m_dir->filePath(QStringLiteral("queue.json"))));
    QVERIFY(!ReadQueueState(m_dir->filePath(QStringLiteral("missing.json"))));
}

void tst_QueueState::recordedWhileRunningAndRemovedAtTheEnd_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("every file done") << false;
    QTest::newRow("cancelled") << true;
}

void tst_QueueState::recordedWhileRunningAndRemovedAtTheEnd()
{
    QFETCH(bool, cancel);
    QVERIFY(writeFile(m_sources + QStringLiteral("/a.wav"), "sleep 0"));
    // b has to outlast the checks made while the queue runs. ended.wait() below counts only a
    // signal that comes after it is called, so if b ended as quickly as a, the signal could be
    // over before the wait begins.
    QVERIFY(writeFile(m_sources + QStringLiteral("/b.wav"), cancel ? "hang" : "sleep 1500"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/c.wav"), "sleep 0"));
    const QueueRequest asked = request({"a.wav", "b.wav", "c.wav"});
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(asked));
    // Attached after start but before the event loop runs again, so it is in place for what the
    // converters report. Declared after the queue, it is also destroyed before the queue it points
    // to.
    QueueStateRecorder recorder(&queue, asked, m_state);

    // Written at once, before any file has started.
    QCOMPARE(statesIn(m_state), QList<FileState>(3, FileState::Waiting));
    QCOMPARE(pathsOf(ReadQueueState(m_state)->request), pathsOf(asked));
    // Polled, because changes during the run are written with a delay and not at the moment they
    // happen.
    QTRY_COMPARE_WITH_TIMEOUT(statesIn(m_state).value(0), FileState::Converted, QueueGuardMs);
    if (cancel) {
        // Compared without a further wait: the write that first shows a as converted must already
        // show b as running.
        QCOMPARE(statesIn(m_state), (QList<FileState>{FileState::Converted, FileState::Running, FileState::Waiting}));
        queue.cancel();
    }
    QVERIFY(ended.wait(QueueGuardMs));
    QTRY_VERIFY(!QFileInfo::exists(m_state));
    // Nothing pending is written after the end.
    QTest::qWait(QueueStateRecorder::StateWriteIntervalMs + 100);
    // A delayed write that outlived the removal would bring the file back, and the next start
    // would offer a queue that has ended.
    QVERIFY(!QFileInfo::exists(m_state));
}

// The window closed while its queue ran: the converters go on, and the state stays for
// the next start with what was known last.
void tst_QueueState::keptWhenTheRecorderGoesMidRun()
{
    QVERIFY(writeFile(m_sources + QStringLiteral("/a.wav"), "sleep 0"));
    QVERIFY(writeFile(m_sources + QStringLiteral("/b.wav"), "hang"));
    const QueueRequest asked = request({"a.wav", "b.wav"});
    auto queue = std::make_unique<ConversionQueue>(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy fileEnded(queue.get(), &ConversionQueue::fileFinished);
    QVERIFY(queue->start(asked));
    // Owned by the queue and so deleted from QObject's destructor, when the ConversionQueue part
    // is already gone. What the recorder writes last must therefore come from what it has noted
    // before.
    new QueueStateRecorder(queue.get(), asked, m_state, queue.get());
    QVERIFY(fileEnded.wait(QueueGuardMs));
    // Gone, most likely before its delayed write.
    queue.reset();
    // a must not be offered again even though its end was reported only just before. b still hangs
    // and stays recorded as running, so unfinished() offers it.
    QCOMPARE(statesIn(m_state), (QList<FileState>{FileState::Converted, FileState::Running}));
    QCOMPARE(pathsOf(ReadQueueState(m_state)->unfinished()), QStringList{m_sources + QStringLiteral("/b.wav")});
}

// Files taken out of the list or moved while the queue runs, and files retried after
// its end: the state names each file with its own state, in the list's order, so that
// a crash never passes a file off as done.
void tst_QueueState::followsTheListAndRetriedFiles()
{
    for (const char *name : {"/a.wav", "/b.wav", "/c.wav", "/d.wav"})
        QVERIFY(writeFile(m_sources + QLatin1String(name), "sleep 0"));
    // Written a second time, so that a holds the single job while the files waiting behind it are
    // removed and moved.
    QVERIFY(writeFile(m_sources + QStringLiteral("/a.wav"), "hang"));
    const QueueRequest asked = request({"a.wav", "b.wav", "c.wav", "d.wav"});
    ConversionQueue queue(QStringLiteral(VELMORA_QUEUE_FAKE_DIR));
    QSignalSpy started(&queue, &ConversionQueue::fileStarted);
    QSignalSpy ended(&queue, &ConversionQueue::finished);
    QVERIFY(queue.start(asked));
    QueueStateRecorder recorder(&queue, asked, m_state);
    QVERIFY(started.wait(QueueGuardMs));

    // The positions are those of the list as it stands at each call: a b c d becomes a c d when 1
    // is removed, and then a d c when 2 moves to 1.
    QVERIFY(queue.removeWaiting(1));
    QVERIFY(queue.moveWaiting(2, 1));
    const auto listed = [this] {
        const std::optional<SavedQueue> saved = ReadQueueState(m_state);
        return saved ? pathsOf(saved->request) : QStringList();
    };
    const QStringList expected{m_sources + QStringLiteral("/a.wav"), m_sources + QStringLiteral("/d.wav"),
                               m_sources + QStringLiteral("/c.wav")};
    QTRY_COMPARE_WITH_TIMEOUT(listed(), expected, QueueGuardMs);
    QCOMPARE(statesIn(m_state), (QList<FileState>{FileState::Running, FileState::Waiting, FileState::Waiting}));

    // a is cancelled; retried after the end, it is recorded again until it converts.
    queue.cancel();
    QVERIFY(ended.wait(QueueGuardMs));
    QTRY_VERIFY(!QFileInfo::exists(m_state));
    QVERIFY(writeFile(m_sources + QStringLiteral("/a.wav"), "hang"));
    // Position 0 is still a after the changes above. The queue has to take the file up again after
    // it has ended, which makes the recorder write a new state.
    QCOMPARE(queue.retry({0}), 1);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_state), QueueGuardMs);
    // The new state holds the whole list in its changed order, not just the file retried, and a
    // has gone from cancelled back to waiting.
    QCOMPARE(listed(), expected);
    QCOMPARE(statesIn(m_state).value(0), FileState::Waiting);
    queue.cancel();
    QVERIFY(ended.wait(QueueGuardMs));
    QTRY_VERIFY(!QFileInfo::exists(m_state));
}

// The program running a queue is killed outright halfway: the files it converted read
// as done, the others are offered.
void tst_QueueState::readAfterTheWriterWasKilled()
{
    const QStringList names{"a.wav", "b.wav", "c.wav", "d.wav"};
    // c hangs so that the writer stops at a known point: a and b converted, c running, d not
    // started.
    for (const QString &name : names)
        QVERIFY(writeFile(m_sources + QLatin1Char('/') + name, name == QLatin1String("c.wav") ? "hang" : "sleep 0"));
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program is not told where its state goes; through this variable it must arrive at
    // m_state by itself.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir->filePath(QStringLiteral("state")));
    writer.setProcessEnvironment(environment);
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    // The order the program takes: folder of the converters, destination, then the sources.
    QStringList arguments{QStringLiteral(VELMORA_QUEUE_FAKE_DIR), m_outputs};
    for (const QString &name : names)
        arguments << m_sources + QLatin1Char('/') + name;
    writer.start(QStringLiteral(VELMORA_STATERUN), arguments);
    QVERIFY(writer.waitForStarted());

    QTRY_COMPARE_WITH_TIMEOUT(statesIn(m_state).value(1), FileState::Converted, QueueGuardMs);
    ::kill(pid_t(writer.processId()), SIGKILL);
    // A crash exit shows that the signal ended the program. Had it ended by itself, the state
    // would say nothing about being cut short.
    QVERIFY(writer.waitForFinished());
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    const std::optional<SavedQueue> saved = ReadQueueState(m_state);
    QVERIFY(saved);
    QCOMPARE(saved->states,
             (QList<FileState>{FileState::Converted, FileState::Converted, FileState::Running, FileState::Waiting}));
    QCOMPARE(pathsOf(saved->unfinished()),
             (QStringList{m_sources + QStringLiteral("/c.wav"), m_sources + QStringLiteral("/d.wav")}));
    QCOMPARE(saved->request.destinationFolder, m_outputs);
    QCOMPARE(saved->request.choices.format, QStringLiteral("MP3 Sound (MP3)"));
    // A file recorded as converted must have its output in place, since it will not be offered
    // again.
    QVERIFY(readFile(m_outputs + QStringLiteral("/b.mp3")).startsWith("converted from"));
}

QTEST_GUILESS_MAIN(tst_QueueState)
#include "tst_queuestate.moc"
