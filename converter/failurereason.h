#pragma once

#include "conversionreport.h"

#include <deque>
#include <string>

/// What the converter knows about a failed conversion besides FFmpeg's log.
struct FailureContext
{
    /// The exit status FFmpeg ended with, and the signal that ended it (0 for none).
    int exitStatus = 1;
    int signal = 0;
    LogFacts facts;
    /// The hidden file FFmpeg wrote and the destination it stood for; FFmpeg's
    /// lines name the first, the user knows only the second.
    std::string temporaryFile;
    std::string destination;
    /// Whether the destination's container holds sound only.
    bool audioOnly = false;
    /// The codec names the line asked for and the encoders FFmpeg was handed for them.
    std::string videoCodecAsked;
    std::string videoEncoder;
    std::string audioCodecAsked;
    std::string audioEncoder;
};

/// The one line that tells a user why the conversion failed: FFmpeg's line that
/// names the cause, never its generic closing lines ("Conversion failed!",
/// "Error initializing output stream ..."), without the "[encoder @ 0x...]"
/// prefix, put in plain words where FFmpeg's are cryptic (a full disk, an
/// encoder this FFmpeg lacks, a source without the sound an audio format needs).
std::string FailureReason(const std::deque<std::string> &logLines, const FailureContext &context);
