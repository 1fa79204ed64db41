#pragma once

#include <QByteArray>
#include <QSettings>

/// The settings file: an INI file of texts, read one line at a time so that
/// a damaged line costs its own key and never the lines after it. A text is
/// written as Qt's INI format writes one (quotes and backslash escapes where
/// it needs them), so the files that format wrote, and those of earlier
/// versions of this program, read the same.
namespace velmora::IniFile {

/// The texts of `content`, keyed as QSettings keys them ("Group/key"; the
/// keys of "[General]" and those before any group at the top). Skipped: a
/// line that is not UTF-8 text or holds control characters other than tab;
/// a line without "="; a key with other characters than ASCII letters,
/// digits, "_", "-" and "."; a value whose quote is not closed or that ends
/// in a backslash; a value that is no text (a list "a, b", or a typed form
/// "@Name(...)"); the keys under a group whose name is empty or is no key.
QSettings::SettingsMap parse(const QByteArray &content);

/// `map` as a file that parse() reads back to the same texts: the top-level
/// keys under "[General]", then each group by name, keys in natural order
/// ("Op2" before "Op10"); UTF-8, one key a line. Texts are written as they
/// are, numbers and truth values as their text. Left out: values of other
/// types, keys whose name parse() would skip, and the keys of a group named
/// "General", which the file could not tell from the top level.
QByteArray serialize(const QSettings::SettingsMap &map);

/// The QSettings format that reads and writes such files, with the
/// extension "ini". A save that fails shows in QSettings::status().
QSettings::Format format();

} // namespace velmora::IniFile
