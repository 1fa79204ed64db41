#pragma once

#include "formats/requestcheck.h"

#include <QString>

/// The window's sentence for a request refused before it starts, naming the file
/// and what stands in the way: "clip.mp4 no tiene sonido: el formato MP3 Sound (MP3)
/// necesita una pista de audio". `format` is the format list's text. Empty when
/// `problem` is none.
QString StartRefusalSentence(const velmora::MediaDescription &source, const QString &format,
                             const velmora::RequestProblem &problem);

/// The same without the file's name, to follow it ("no tiene sonido: ..."), as a
/// list of files shows it.
QString StartRefusalCause(const velmora::MediaDescription &source, const QString &format,
                          const velmora::RequestProblem &problem);
