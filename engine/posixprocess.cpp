#include "posixprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace PosixProcess {

namespace {

constexpr int PipeSize = 1024 * 1024;

// Closes a descriptor and keeps errno, so the caller still sees why a start failed.
void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace

std::optional<Started> Start(const QByteArray &program, const QList<QByteArray> &arguments)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const int readFd = fds[0];
    const int writeFd = fds[1];
    // A roomier pipe lets a chatty converter write on while the reader waits for its turn
    // in the event loop. The default size still works when the system refuses.
    ::fcntl(writeFd, F_SETPIPE_SZ, PipeSize);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);

    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writeFd, STDERR_FILENO);

    // The child starts with default signal handling, whatever this process had set up for
    // itself, and with SIGPIPE blocked: when its reader goes away (the program closes while
    // the converter runs) its writes fail instead of killing it, and the conversion goes on.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<QByteArray> storage(arguments.cbegin(), arguments.cend());
    if (storage.empty())
        storage.push_back(program);
    std::vector<char *> argv;
    argv.reserve(storage.size() + 1);
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int result = ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);

    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child holds the only write end from now on, so its end closes the pipe.
    ::close(writeFd);

    if (result != 0) {
        closeKeepingErrno(readFd);
        errno = result;
        return std::nullopt;
    }

    const int flags = ::fcntl(readFd, F_GETFL);
    ::fcntl(readFd, F_SETFL, flags | O_NONBLOCK);
    return Started{pid, readFd};
}

Ending EndingFromStatus(int status)
{
    if (WIFEXITED(status))
        return Ending{true, WEXITSTATUS(status)};
    return Ending{false, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

std::optional<Ending> TryReap(pid_t pid)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result != pid)
        return std::nullopt;
    return EndingFromStatus(status);
}

QString ExecutableName(pid_t pid)
{
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    QString target = QFile::symLinkTarget(base + QLatin1String("exe"));
    if (!target.isEmpty()) {
        // The link of a replaced or removed executable carries this mark.
        const QLatin1String deleted(" (deleted)");
        if (target.endsWith(deleted))
            target.chop(deleted.size());
        return QFileInfo(target).fileName();
    }
    QFile comm(base + QLatin1String("comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

bool ExecutableNameMatches(const QString &executableName, const QString &name)
{
    return !name.isEmpty() && executableName.endsWith(name, Qt::CaseInsensitive);
}

int KillProcessesByName(const QString &name)
{
    const pid_t self = ::getpid();
    int killed = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber || pid <= 0 || pid == self)
            continue;
        if (!ExecutableNameMatches(ExecutableName(pid), name))
            continue;
        // A refusal or a process that is already gone is no reason to stop the walk.
        if (::kill(pid, SIGKILL) == 0)
            ++killed;
    }
    return killed;
}

} // namespace PosixProcess
