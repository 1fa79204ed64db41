/*
 * Checks the sleep inhibitor and the desktop notifier by what they send over a real session bus. A
 * fake service sits on a second connection of the same process, records the calls that reach it,
 * and in the login manager's case replies only when told to. Both ends share one thread, so
 * nothing arrives until the event loop turns, which the QTRY macros and qWait take care of. Locks
 * are passed as pipe write ends, which lets a test see from the read end whether the receiver
 * still holds one. Each fake is declared before its OnBus, so it leaves the bus before it is
 * destroyed.
 */
#include "desktopnotifier.h"
#include "sleepinhibitor.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace velmora;

namespace {

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// A pipe whose write end stands for a lock: its read end sees end-of-file once
// every copy of the write end, wherever the bus carried it, is closed.
class LockPipe
{
public:
    LockPipe()
    {
        int ends[2];
        // When this fails both ends stay -1, which isValid() reports and the destructor skips.
        if (pipe2(ends, O_CLOEXEC) == 0) {
            m_read = ends[0];
            m_write = ends[1];
        }
    }
    ~LockPipe()
    {
        closeWriteEnd();
        if (m_read >= 0)
            ::close(m_read);
    }
    LockPipe(const LockPipe &) = delete;
    LockPipe &operator=(const LockPipe &) = delete;

    bool isValid() const { return m_read >= 0; }
    int writeEnd() const { return m_write; }
    /// The test's own copy; the one the fake sent lives on in the receiver.
    void closeWriteEnd()
    {
        if (m_write >= 0)
            ::close(m_write);
        // Forgetting the number makes a second call, such as the destructor's, do nothing instead
        // of closing a descriptor that has since reused it.
        m_write = -1;
    }
    /// Nothing is ever written, so a readable read end means end-of-file.
    bool writersGone() const
    {
        pollfd ready{m_read, POLLIN, 0};
        // A timeout of 0 asks for the state right now. With a writer left, poll returns 0 and the
        // read below, which would block, is not reached; with none left, poll reports the hang-up
        // and read returns 0.
        if (::poll(&ready, 1, 0) <= 0)
            return false;
        char byte;
        return ::read(m_read, &byte, 1) == 0;
    }

private:
    int m_read = -1;
    int m_write = -1;
};

struct InhibitCall
{
    QString what;
    QString who;
    QString why;
    QString mode;
    QDBusMessage message;
};

// The login manager's Inhibit, answered when the test says so.
class FakeLoginManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeLoginManager(const QDBusConnection &bus)
        : m_bus(bus)
    {
    }

    // In order of arrival; the index is what answer() and refuse() take, so a test waits for the
    // call to be listed before replying to it.
    QList<InhibitCall> calls;

    /// Answers a call with a lock that is a copy of `fd`.
    void answer(qsizetype call, int fd)
    {
        // QDBusUnixFileDescriptor duplicates the descriptor, so the caller still owns `fd` and has
        // to close it itself.
        m_bus.send(calls.at(call).message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
    }
    /// Answers a call as the login manager does when the policy says no.
    void refuse(qsizetype call)
    {
        m_bus.send(calls.at(call).message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Permission denied")));
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        // Keeps Qt from replying with the empty descriptor returned below. The stored message is
        // what a reply is later built from, as message() is valid only during the call.
        setDelayedReply(true);
        calls.append({what, who, why, mode, message()});
        return {};
    }

private:
    QDBusConnection m_bus;
};

struct NotifyCall
{
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
};

class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList capabilities;
    QList<NotifyCall> calls;

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        // Ids count up from 1, since 0 is the protocol's "replaces nothing".
        return uint(calls.size());
    }
};

// Puts a fake service on the bus for as long as it lives.
class OnBus
{
public:
    OnBus(const QDBusConnection &bus, const QString &service, const QString &path, QObject *object)
        : m_bus(bus)
        , m_service(service)
        , m_path(path)
    {
        // The object goes first, so that a caller who finds the name also finds the object. The
        // name is not requested if that fails, and the request itself fails when another process
        // owns the name.
        ok = m_bus.registerObject(path, object, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(service);
    }
    ~OnBus()
    {
        // Reverse order of the constructor: the name goes while the object can still answer.
        m_bus.unregisterService(m_service);
        m_bus.unregisterObject(m_path);
    }
    OnBus(const OnBus &) = delete;
    OnBus &operator=(const OnBus &) = delete;

    bool ok = false;

private:
    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
};

// Takes the first line that starts with "Icon=" and drops those five characters, so "Icon=abc"
// gives "abc". Keys with a locale, as in "Icon[es]=", do not match. An unreadable file or a
// missing key gives an empty string, which the caller has to check.
QString desktopFileIcon()
{
    QFile file(QStringLiteral(VELMORA_DESKTOP_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("Icon=")))
            return line.mid(5);
    }
    return {};
}

enum class LetGo { Release, Destroy, ReleaseAndAcquire };
enum class Bus { NoService, NoBus, Refused };

} // namespace

// Qt Test runs the private slots as tests, once for each row of the matching _data slot, with
// init() before every row.
class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void lockHeldUntilLetGo_data();
    void lockHeldUntilLetGo();
    void answerAfterLetGoIsClosed_data();
    void answerAfterLetGoIsClosed();
    void noLock_data();
    void noLock();

    void notification_data();
    void notification();
    void noNotificationServer_data();
    void noNotificationServer();

private:
    // The fakes' own connection, so that every call crosses the bus.
    QDBusConnection m_fakeBus{QString()};
};

void tst_Desktop::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run on a private bus: dbus-run-session -- tst_desktop");
    m_fakeBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    QVERIFY(m_fakeBus.isConnected());
    // A lock is a file descriptor, so without this capability no answer could carry one.
    QVERIFY(m_fakeBus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing);
}

// The pattern matches any warning that has text. Qt Test forgets it after each test function, so
// it is set here and not in initTestCase().
void tst_Desktop::init()
{
    // A missing service is a quiet matter: not even a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
}

void tst_Desktop::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("fake"));
}

void tst_Desktop::lockHeldUntilLetGo_data()
{
    QTest::addColumn<LetGo>("letGo");
    QTest::newRow("release()") << LetGo::Release;
    QTest::newRow("destroyed") << LetGo::Destroy;
}

// Follows one lock from request to end: pending, held, held through a second acquire(), then
// closed by release() or by destruction.
void tst_Desktop::lockHeldUntilLetGo()
{
    QFETCH(LetGo, letGo);
    FakeLoginManager login(m_fakeBus);
    const OnBus registered(m_fakeBus, LoginService, LoginPath, &login);
    QVERIFY(registered.ok);
    LockPipe lock;
    QVERIFY(lock.isValid());

    auto inhibitor = std::make_unique<SleepInhibitor>(QDBusConnection::sessionBus());
    inhibitor->acquire(QStringLiteral("Convirtiendo 12 archivos"));
    // The event loop has not turned since acquire(), so the request cannot have been answered yet.
    QVERIFY(inhibitor->isPending());
    QVERIFY(!inhibitor->isHeld());

    QTRY_COMPARE(login.calls.size(), 1);
    QCOMPARE(login.calls[0].what, QStringLiteral("sleep:idle"));
    QCOMPARE(login.calls[0].who, QStringLiteral("Velmora"));
    QCOMPARE(login.calls[0].why, QStringLiteral("Convirtiendo 12 archivos"));
    QCOMPARE(login.calls[0].mode, QStringLiteral("block"));

    login.answer(0, lock.writeEnd());
    // Only after the answer has copied it. From here the receiver's copy alone keeps the pipe
    // open, so writersGone() speaks for the inhibitor.
    lock.closeWriteEnd();
    QTRY_VERIFY(inhibitor->isHeld());
    QVERIFY(!inhibitor->isPending());

    // Asking again while held keeps the one lock.
    inhibitor->acquire(QStringLiteral("Convirtiendo 13 archivos"));
    // Gives a wrong second request time to arrive; checked at once, the count would be 1 either
    // way.
    QTest::qWait(100);
    QCOMPARE(login.calls.size(), 1);
    QVERIFY(inhibitor->isHeld());
    QVERIFY(!lock.writersGone());

    if (letGo == LetGo::Destroy) {
        inhibitor.reset();
    } else {
        inhibitor->release();
        QVERIFY(!inhibitor->isHeld());
    }
    // Closed there and then, not at some later turn of the event loop.
    QVERIFY(lock.writersGone());
}

void tst_Desktop::answerAfterLetGoIsClosed_data()
{
    QTest::addColumn<LetGo>("letGo");
    QTest::newRow("release()") << LetGo::Release;
    QTest::newRow("destroyed") << LetGo::Destroy;
    QTest::newRow("release() then acquire()") << LetGo::ReleaseAndAcquire;
}

// Lets go between the request's arrival and its answer, so the lock turns up when nobody wants it
// any more. It must then be closed, not kept.
void tst_Desktop::answerAfterLetGoIsClosed()
{
    QFETCH(LetGo, letGo);
    FakeLoginManager login(m_fakeBus);
    const OnBus registered(m_fakeBus, LoginService, LoginPath, &login);
    QVERIFY(registered.ok);
    LockPipe first;
    LockPipe second;
    QVERIFY(first.isValid() && second.isValid());

    auto inhibitor = std::make_unique<SleepInhibitor>(QDBusConnection::sessionBus());
    inhibitor->acquire(QStringLiteral("Convirtiendo 2 archivos"));
    QTRY_COMPARE(login.calls.size(), 1);

    switch (letGo) {
    case LetGo::Release:
        inhibitor->release();
        QVERIFY(!inhibitor->isPending());
        break;
    case LetGo::Destroy:
        inhibitor.reset();
        break;
    case LetGo::ReleaseAndAcquire:
        inhibitor->release();
        inhibitor->acquire(QStringLiteral("Convirtiendo 3 archivos"));
        QVERIFY(inhibitor->isPending());
        // Two requests are now open at the fake: call 0, which was given up, and call 1, which
        // still counts.
        QTRY_COMPARE(login.calls.size(), 2);
        QCOMPARE(login.calls[1].why, QStringLiteral("Convirtiendo 3 archivos"));
        break;
    }

    login.answer(0, first.writeEnd());
    first.closeWriteEnd();
    // The answer has yet to cross the bus, so this end of file is waited for, unlike the immediate
    // one after release().
    QTRY_VERIFY(first.writersGone());
    if (!inhibitor)
        return;
    // In the third row this shows that the answer to call 0 is not taken for the answer to call 1.
    QVERIFY(!inhibitor->isHeld());
    if (letGo != LetGo::ReleaseAndAcquire)
        return;

    // The later request's answer is the lock.
    QVERIFY(inhibitor->isPending());
    login.answer(1, second.writeEnd());
    second.closeWriteEnd();
    QTRY_VERIFY(inhibitor->isHeld());
    QVERIFY(!second.writersGone());
    inhibitor->release();
    QVERIFY(second.writersGone());
}

void tst_Desktop::noLock_data()
{
    QTest::addColumn<Bus>("bus");
    QTest::newRow("no login manager") << Bus::NoService;
    QTest::newRow("no bus") << Bus::NoBus;
    QTest::newRow("refused") << Bus::Refused;
}

// Three ways to get no lock must all end the same: neither pending nor held, and without a
// warning.
void tst_Desktop::noLock()
{
    QFETCH(Bus, bus);
    FakeLoginManager login(m_fakeBus);
    // Stays null in the other two rows, so there the fake is never reachable.
    std::unique_ptr<OnBus> registered;
    if (bus == Bus::Refused) {
        registered = std::make_unique<OnBus>(m_fakeBus, LoginService, LoginPath, &login);
        QVERIFY(registered->ok);
    }

    // A connection made from a name that was never connected is simply a disconnected one.
    SleepInhibitor inhibitor(bus == Bus::NoBus ? QDBusConnection(QStringLiteral("velmora-unconnected"))
                                               : QDBusConnection::sessionBus());
    inhibitor.acquire(QStringLiteral("Convirtiendo 1 archivo"));
    if (bus == Bus::Refused) {
        QTRY_COMPARE(login.calls.size(), 1);
        login.refuse(0);
    }
    QTRY_VERIFY(!inhibitor.isPending());
    QVERIFY(!inhibitor.isHeld());
    // Releasing without a lock has to be harmless.
    inhibitor.release();
    QVERIFY(!inhibitor.isHeld());
}

void tst_Desktop::notification_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("shownBody");

    // The same body is sent in both rows. With "body-markup" the characters &, < and > must arrive
    // as &amp;, &lt; and &gt;; without it they must arrive untouched, or the user would read the
    // entities.
    QTest::newRow("server reads markup") << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
                                         << QStringLiteral("12 archivos en /home/ana/Música &amp; &lt;Vídeo&gt;");
    QTest::newRow("plain server") << QStringList{QStringLiteral("body")}
                                  << QStringLiteral("12 archivos en /home/ana/Música & <Vídeo>");
}

void tst_Desktop::notification()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, shownBody);
    FakeNotificationServer server;
    server.capabilities = capabilities;
    const OnBus registered(m_fakeBus, NotificationsService, NotificationsPath, &server);
    QVERIFY(registered.ok);

    // Gone as soon as it has asked: the notification goes out all the same.
    DesktopNotifier(QDBusConnection::sessionBus())
        .notify(QStringLiteral("Conversión terminada"), QStringLiteral("12 archivos en /home/ana/Música & <Vídeo>"));

    QTRY_COMPARE(server.calls.size(), 1);
    // A reference into the list, good as long as no further call is appended; nothing below turns
    // the event loop.
    const NotifyCall &call = server.calls[0];
    QCOMPARE(call.appName, QStringLiteral("Velmora"));
    QCOMPARE(call.replacesId, 0u);
    // The icon and the menu entry the package installs.
    const QString icon = desktopFileIcon();
    QVERIFY(!icon.isEmpty());
    QCOMPARE(call.appIcon, icon);
    // completeBaseName() cuts only the last suffix, so "a.b.desktop" would give "a.b".
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
             QFileInfo(QStringLiteral(VELMORA_DESKTOP_FILE)).completeBaseName());
    QCOMPARE(call.summary, QStringLiteral("Conversión terminada"));
    QCOMPARE(call.body, shownBody);
    QVERIFY(call.actions.isEmpty());
    // In the protocol 0 means never expire and -1 leaves it to the server; neither is accepted
    // here.
    QVERIFY(call.expireTimeout > 0);
}

void tst_Desktop::noNotificationServer_data()
{
    QTest::addColumn<bool>("connected");
    QTest::newRow("no server") << true;
    QTest::newRow("no bus") << false;
}

// Has no check of its own: a warning caught by the pattern from init() is what makes it fail.
void tst_Desktop::noNotificationServer()
{
    QFETCH(bool, connected);
    const DesktopNotifier notifier(connected ? QDBusConnection::sessionBus()
                                             : QDBusConnection(QStringLiteral("velmora-unconnected")));
    notifier.notify(QStringLiteral("Conversión terminada"), QStringLiteral("1 archivo"));
    // Time for the bus's "no such service" to come back and be dealt with.
    QTest::qWait(200);
}

// Runs on a QCoreApplication, so an event loop is there but no display is needed.
QTEST_GUILESS_MAIN(tst_Desktop)

#include "tst_desktop.moc"
