#pragma once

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

/// Runs `program` with `arguments` as a child that shares this process's
/// standard output and error, reads nothing from standard input, and is killed
/// when this process dies. Returns its exit status, 128 + N when signal N ended
/// it, or 127 when it could not be started (the reason is written to standard error).
int RunChild(const std::string &program, const std::vector<std::string> &arguments);

/// Runs `program` with `arguments` and returns what it wrote on standard
/// output; its standard error is discarded. Empty when it could not be started.
std::string CaptureOutput(const std::string &program, const std::vector<std::string> &arguments);
