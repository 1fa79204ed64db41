#pragma once

#include <QString>

/// The machine-wide turn of the tests that start converters: real conversions
/// of several test runs at once crowd the processors until their waits time
/// out, and some tests look at every converter process there is. CTest's resource
/// locks only order the tests of one run; this file lock orders every run of
/// every checkout. The system drops it when its holder dies.
class ConverterProcessesLock
{
public:
    enum class Wait { UntilFree, No };

    /// Takes the lock, waiting for another holder unless told not to.
    explicit ConverterProcessesLock(Wait wait = Wait::UntilFree, const QString &file = MachineFile());
    ~ConverterProcessesLock();
    ConverterProcessesLock(const ConverterProcessesLock &) = delete;
    ConverterProcessesLock &operator=(const ConverterProcessesLock &) = delete;

    bool isHeld() const { return m_held; }

    /// The one lock file of every checkout and build folder on the machine.
    static QString MachineFile();

private:
    int m_fd = -1;
    bool m_held = false;
};
