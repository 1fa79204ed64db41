#pragma once

struct Invocation;

/// velmora --info [--json] FILE...: describes each file with FFmpeg's prober, one
/// after the other, on standard output (the Spanish lines the window shows, or a JSON
/// array for scripts). A file that cannot be described is reported on standard error
/// (and, with --json, in its object); the others are still described. Needs a
/// QCoreApplication. Returns 0 when every file was described, 1 otherwise.
int RunInfo(const Invocation &invocation);

/// velmora --estimate with a format: one line a file with what its output would
/// weigh, then a total; the output itself is not written. Bitrate-bound formats are
/// worked out from their bitrates; quality-bound ones are measured by converting
/// samples of the source into a temporary folder, which also tells the conversion's
/// time. Returns 0 when every file got an estimate, 1 otherwise.
int RunEstimate(const Invocation &invocation);
