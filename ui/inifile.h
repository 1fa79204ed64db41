#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>

#include <optional>

/// An INI file read one line at a time: a damaged line costs its own key and
/// never the lines after it. The value syntax is the one Qt's INI format
/// writes (quotes, backslash escapes, comma lists, "@" forms), so a file that
/// format wrote reads the same; unlike it, a line never runs on into the next.
namespace IniFile {

/// The keys and values of `content` as QSettings holds them ("Group/key";
/// the keys of "[General]" and those before any group at the top). Dropped:
/// a line that is not UTF-8 text or holds control characters other than tab
/// and DEL; a line without "="; a value whose quote is not closed or that
/// ends in a backslash; an "@" form that cannot be decoded; a key name with
/// characters no key is written with; the keys under a group whose name is
/// empty.
QSettings::SettingsMap Parse(const QByteArray &content);

/// `map` as a file that Parse reads back to the same map: the top-level keys
/// under "[General]", then each group, keys in natural order ("Op2" before
/// "Op10"); UTF-8, one key a line.
QByteArray Serialize(const QSettings::SettingsMap &map);

/// One value as it stands after "=", or nothing when it is damaged.
std::optional<QVariant> ParseValue(QStringView text);

/// One value as it is written after "=".
QString ValueText(const QVariant &value);

/// The QSettings format that reads and writes such files, with the
/// extension "ini".
QSettings::Format Format();

} // namespace IniFile
