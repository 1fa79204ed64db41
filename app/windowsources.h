#pragma once

#include <QStringList>

class Form1;

/// Hands the files of "velmora FILE..." (what a file manager's "Open with" runs) to the
/// window as its sources, as a drop of them would; without files the window opens as it
/// always has.
void GiveWindowSources(Form1 &window, const QStringList &sources);

/// The file arguments as the window's sources: absolute paths, in the order given.
QStringList WindowSources(const QList<QByteArray> &files);
