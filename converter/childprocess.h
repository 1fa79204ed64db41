#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// The folder that holds the running program, without a trailing slash.
std::string ExecutableDirectory();

/// The path of the program `name`: the one in `besideDirectory` when that is an
/// executable file, else the first on `searchPath` (a PATH value, where an empty
/// entry means the current folder). Empty when there is none.
std::string FindProgram(std::string_view name, const std::string &besideDirectory, std::string_view searchPath);

/// The folders to look for programs in: `pathVariable`, the value of PATH, or
/// when PATH is not set the system's default search path, which never holds
/// the current folder.
std::string SearchPath(const char *pathVariable);

/// The signals that stop a conversion: SIGTERM, SIGINT and SIGHUP. The
/// converter blocks them and reads them from a signalfd, so that they wake its
/// one poll like any output; its children start with them unblocked.
sigset_t StopSignals();

/// How a converter child ended.
struct ChildEnding
{
    /// Its exit status, 128 + N when signal N ended it, 127 when it could not
    /// be started (why is written to its log).
    int status = 127;
    /// The signal that ended it, 0 when it exited.
    int signal = 0;
    /// The stop signal this process received while the child ran; the child was
    /// then killed and reaped.
    int stopSignal = 0;
};

/// Runs `program` with `arguments` as a child that shares this process's standard
/// output, reads nothing from standard input, writes its standard error to `onLog`
/// and what it writes on descriptor `progressFd` to `onProgress`, and is killed
/// when this process dies. Both streams are read in one poll without threads, so
/// neither pipe fills and stalls the child. A stop signal read from `signalFd`
/// kills the child at once.
ChildEnding RunConverter(const std::string &program, const std::vector<std::string> &arguments, int progressFd,
                         int signalFd, const std::function<void(std::string_view)> &onLog,
                         const std::function<void(std::string_view)> &onProgress);

/// Runs `program` with `arguments` and returns what it wrote on standard
/// output; its standard error is discarded. Empty when it could not be started.
std::string CaptureOutput(const std::string &program, const std::vector<std::string> &arguments);
