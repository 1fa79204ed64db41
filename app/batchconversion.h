#pragma once

struct Invocation;

/// Converts the files of a command line without a window: checks the destination
/// folder and the files (a missing or unreadable one is a failed file; the others still
/// convert), runs
/// them through a ConversionQueue, reports progress and each file's outcome on standard
/// error, and stops every conversion on SIGINT, SIGTERM or SIGHUP (and, through the
/// converters themselves, when it is killed). Needs a QCoreApplication.
/// Returns the exit status: 0 when every file was converted, 1 when any was not, 2 for
/// a usage error, 128 + the signal's number when stopped by one.
int RunConversion(const Invocation &invocation);

/// Everything the program does without a window: --help, --version, --list-presets, a
/// usage error, a conversion, and the window asked for where there is no display. Needs
/// a QCoreApplication. Returns the exit status.
int RunWithoutWindow(const Invocation &invocation);
