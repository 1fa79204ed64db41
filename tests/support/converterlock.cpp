/*
 * Orders test runs with flock on a file in the temporary directory: the constructor opens and
 * locks it, and closing it in the destructor gives up the lock.
 */
#include "converterlock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString ConverterProcessesLock::MachineFile()
{
    return QDir::tempPath() + QStringLiteral("/velmora-converter-processes.lock");
}

ConverterProcessesLock::ConverterProcessesLock(Wait wait, const QString &file)
    : m_fd(::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    if (m_fd < 0)
        return;
    const int operation = wait == Wait::UntilFree ? LOCK_EX : LOCK_EX | LOCK_NB;
    int result;
    // A signal can interrupt the wait, so EINTR tries again; other failures leave m_held false.
    do {
        result = ::flock(m_fd, operation);
    } while (result != 0 && errno == EINTR);
    m_held = result == 0;
}

ConverterProcessesLock::~ConverterProcessesLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
