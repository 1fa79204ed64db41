#pragma once

#include "mediadescription.h"

#include <QString>
#include <QStringList>

/// What a source holds, in words for people (the window's, and `velmora --info`'s): first a line on the file, its
/// container, duration and size on disk ("Archivo: MP4, 2:05, 48,2 MB"), its title
/// when it has one, then one line a stream ("Vídeo: H.264, 1920×1080, 29,97 fps,
/// 8 bits", "Audio: AAC, 48 kHz, estéreo, «spa»", "Subtítulos: SRT"). A source that
/// could not be read gives the one sentence of SourceFailureSentence.
QStringList SourceDescriptionLines(const velmora::MediaDescription &description);

/// The description in one short line for the window's panel:
/// "MP4 · 2:05 · H.264 1920×1080 · AAC estéreo", or the failure sentence.
QString SourceDescriptionSummary(const velmora::MediaDescription &description);

/// Why a source could not be described, as a sentence naming the file, with
/// FFmpeg's (or the system's) reason where there is one:
/// "FFmpeg no puede leer clip.avi: Invalid data found when processing input".
/// Empty for a described source.
QString SourceFailureSentence(const velmora::MediaDescription &description);
