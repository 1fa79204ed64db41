/*
 * Reads and writes INI text for QSettings through two callbacks registered as a custom format.
 * Reading splits the bytes into lines, decodes each line alone, tracks the current group as a key
 * prefix and hands what follows "=" to the value parser; a line that fails is skipped and changes
 * nothing else. Writing sorts the map into groups and turns keys and values into text with the
 * matching escapes. The two directions mirror each other, so a change to an escape, an "@" form or
 * the stream version on one side needs its counterpart on the other. No state outlives a call
 * except the registered format.
 */
#include "inifile.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

// Compares with ASCII only; QChar::isDigit() would also accept the digits of other scripts, which
// hexValue() cannot convert.
bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Expects a character that isHexDigit() has accepted. Setting bit 0x20 folds upper case into
// lower: "C" is 0x43, becomes 0x63, and 0x63 - 0x61 + 10 gives 12.
uint hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    return (u | 0x20) - 'a' + 10;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

/// What a key name is written with (escapedKey), and the letters and spaces
/// of a hand-written one; anything else marks a damaged line.
bool isKeyCharacter(QChar c)
{
    return c.isLetterOrNumber() || QStringView(u"_-.\\%/ ").contains(c);
}

/// A character that cannot stand for itself in the file: control
/// characters and halves of surrogate pairs that have lost their partner.
bool mustBeEscaped(const QString &s, qsizetype i)
{
    const QChar c = s.at(i);
    if (isControl(c))
        return true;
    if (c.isHighSurrogate())
        return i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !s.at(i - 1).isHighSurrogate();
    return false;
}

/// One text as it is written: as it stands when nothing in it could be read
/// otherwise, else in quotes with backslash escapes.
QString escapedText(const QString &s)
{
    // Blanks at either end need quotes because ParseValue drops them when they are unquoted.
    bool quote = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
    // Of these characters ParseValue gives a meaning to the quote, backslash, semicolon and comma;
    // the other four would read back unquoted as well.
    for (qsizetype i = 0; i < s.size() && !quote; ++i)
        quote = mustBeEscaped(s, i) || QStringView(u"\"\\;,=#[]").contains(s.at(i));
    if (!quote)
        return s;

    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'\\' || c == u'"') {
            out += u'\\';
            out += c;
        } else if (mustBeEscaped(s, i)) {
            // U+0001 before the letter A is written as \x1""A; run together, \x1A would be read
            // back as U+001A.
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16);
            // The escape reads every hex digit that follows; a closed and
            // reopened quote ends it.
            if (i + 1 < s.size() && isHexDigit(s.at(i + 1)))
                out += QStringLiteral("\"\"");
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

/// "@" starts a value of another type, so a text that starts with it has it doubled.
QString atEscaped(QString s)
{
    if (s.startsWith(u'@'))
        s.prepend(u'@');
    return s;
}

// Serves list items, where only the doubled "@" is undone: "@@x" becomes "@x", and an item with a
// single "@" stays as it is.
QString atUnescaped(const QString &s)
{
    return s.startsWith(QLatin1String("@@")) ? s.mid(1) : s;
}

/// A text after its quotes and escapes are gone, read back as the value it stands for.
std::optional<QVariant> valueOfText(const QString &s)
{
    if (!s.startsWith(u'@'))
        return QVariant(s);
    if (s.startsWith(QLatin1String("@@")))
        return QVariant(s.mid(1));
    const auto inside = [&s](QLatin1String opening) -> std::optional<QString> {
        // For "@Point(3 4)" the opening has 7 of the 11 characters, so 11 - 7 - 1 = 3 characters
        // are taken: "3 4".
        if (s.startsWith(opening) && s.endsWith(u')'))
            return s.mid(opening.size(), s.size() - opening.size() - 1);
        return std::nullopt;
    };
    // Returning nothing makes Parse leave the key out, so a stored invalid value reads as a key
    // that is not set.
    if (s == QLatin1String("@Invalid()"))
        return std::nullopt;
    // Latin-1 pairs each byte with the character of the same number, so arbitrary bytes survive
    // the trip through text.
    if (const std::optional<QString> bytes = inside(QLatin1String("@ByteArray(")))
        return QVariant(bytes->toLatin1());
    // Qt's own INI writer gives these three their own short forms.
    const auto numbers = [&inside](QLatin1String opening, qsizetype count) -> std::optional<QList<int>> {
        const std::optional<QString> text = inside(opening);
        if (!text)
            return std::nullopt;
        const QStringList parts = text->split(u' ', Qt::SkipEmptyParts);
        if (parts.size() != count)
            return std::nullopt;
        QList<int> values;
        for (const QString &part : parts) {
            bool ok = false;
            values.append(part.toInt(&ok));
            if (!ok)
                return std::nullopt;
        }
        return values;
    };
    if (const auto v = numbers(QLatin1String("@Rect("), 4))
        return QVariant(QRect(v->at(0), v->at(1), v->at(2), v->at(3)));
    if (const auto v = numbers(QLatin1String("@Size("), 2))
        return QVariant(QSize(v->at(0), v->at(1)));
    if (const auto v = numbers(QLatin1String("@Point("), 2))
        return QVariant(QPoint(v->at(0), v->at(1)));
    if (const std::optional<QString> bytes = inside(QLatin1String("@Variant("))) {
        const QByteArray data = bytes->toLatin1();
        QDataStream stream(data);
        // Must stay equal to the version ValueText writes with, since the stream layout of a
        // QVariant depends on it; changing it would also make values in existing files unreadable.
        stream.setVersion(QDataStream::Qt_4_0);
        QVariant value;
        stream >> value;
        // Data that is cut short leaves the stream in an error state, and the value is then
        // dropped instead of being kept half read.
        if (stream.status() != QDataStream::Ok || !value.isValid())
            return std::nullopt;
        return value;
    }
    // A text that merely begins with "@", such as "@home", matches no form and is kept as typed.
    return QVariant(s);
}

// Undoes escapedKey: a backslash becomes the "/" between key parts, "%20" a space and "%U20AC" the
// euro sign. A percent sign without enough valid digits after it falls through and stands for
// itself.
QString unescapedKey(QStringView key)
{
    QString out;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (c == u'\\') {
            out += u'/';
            continue;
        }
        if (c == u'%') {
            bool ok = false;
            // The index i + 5 is the last of the four digits, so it has to exist. "U" is no hex
            // digit, so this form cannot be mistaken for the two-digit one.
            if (i + 5 < key.size() && key.at(i + 1) == u'U') {
                const ushort code = key.mid(i + 2, 4).toUShort(&ok, 16);
                if (ok) {
                    out += QChar(code);
                    i += 5;
                    continue;
                }
            }
            if (i + 2 < key.size()) {
                const ushort code = key.mid(i + 1, 2).toUShort(&ok, 16);
                if (ok) {
                    out += QChar(code);
                    i += 2;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

// Works on UTF-16 units: "Tasa 1" becomes "Tasa%201", and a character outside the basic plane
// becomes two %U escapes. "=" and brackets are escaped too, so a key cannot be taken for a header
// or end early at the first "=".
QString escapedKey(const QString &key)
{
    QString out;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (c == u'/')
            out += u'\\';
        else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
                 || u == '.')
            out += c;
        else if (u <= 0xff)
            out += QStringLiteral("%%1").arg(uint(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%U%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

/// "Op2" before "Op10": runs of digits compare by their number.
bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // The runs are compared as text, so their length cannot overflow a number. Without
            // leading zeros the longer run is the larger number: "2" has one digit and "10" has
            // two, which puts "Op2" first. One digit is kept so that "00" still counts as "0".
            QStringView da = QStringView(a).mid(i, ei - i);
            QStringView db = QStringView(b).mid(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int order = da.compare(db); order != 0)
                return order < 0;
            i = ei;
            j = ej;
        } else {
            if (a.at(i) != b.at(j))
                return a.at(i) < b.at(j);
            ++i;
            ++j;
        }
    }
    // One text has run out: the one with less left over goes first.
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    // Reached with nothing left on either side, as for "Op2" and "Op02". The plain comparison
    // still orders them, so different keys never count as equal in the sort.
    return a < b;
}

// Reports success whatever the content, because damaged lines are dropped one by one and do not
// make the file unreadable to QSettings.
bool readFile(QIODevice &device, QSettings::SettingsMap &map)
{
    map = IniFile::Parse(device.readAll());
    return true;
}

// A short write counts as failure, so QSettings learns that the file is incomplete.
bool writeFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray content = IniFile::Serialize(map);
    return device.write(content) == content.size();
}

} // namespace

namespace IniFile {

// Scans once, building the current item and closing it at each unquoted comma. From a, "b;c" ;
// note it takes "a" at the comma, keeps the quoted semicolon in "b;c", holds back the blank after
// the quote and stops at the next semicolon, which gives the list "a", "b;c".
std::optional<QVariant> ParseValue(QStringView text)
{
    QStringList items;
    QString current;
    QString pendingSpace; // unquoted blanks, kept only if more of the item follows
    bool itemStarted = false;
    bool inQuotes = false;
    bool isList = false;

    const auto append = [&](QChar c) {
        current += pendingSpace;
        pendingSpace.clear();
        current += c;
        itemStarted = true;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Quotes may open and close several times within an item and the pieces join, which is
        // what lets escapedText end a hex escape with a closed and reopened quote.
        if (c == u'"') {
            current += pendingSpace;
            pendingSpace.clear();
            inQuotes = !inQuotes;
            itemStarted = true;
            continue;
        }
        // Tested before the quote state, so escapes work inside and outside quotes alike.
        if (c == u'\\') {
            // A backslash at the end of the line would join the next line.
            if (i + 1 >= text.size())
                return std::nullopt;
            const QChar e = text.at(++i);
            switch (e.unicode()) {
            case 'a': append(QChar(0x07)); break;
            case 'b': append(QChar(0x08)); break;
            case 'f': append(QChar(0x0c)); break;
            case 'n': append(QChar(0x0a)); break;
            case 'r': append(QChar(0x0d)); break;
            case 't': append(QChar(0x09)); break;
            case 'v': append(QChar(0x0b)); break;
            case '\\':
            case '"':
            case '\'':
            case '?': append(e); break;
            case 'x': {
                uint code = 0;
                int digits = 0;
                while (i + 1 < text.size() && isHexDigit(text.at(i + 1))) {
                    code = (code << 4) | hexValue(text.at(++i));
                    ++digits;
                }
                // Four digits fill one UTF-16 unit. A longer run rejects the whole value, so the
                // bits shifted out of code while reading it do not matter.
                if (digits == 0 || digits > 4)
                    return std::nullopt;
                append(QChar(char16_t(code)));
                break;
            }
            default:
                if (e >= u'0' && e <= u'7') {
                    // Octal, the first digit already consumed: \101 goes 1, then 8, then 65, the
                    // letter A.
                    uint code = e.unicode() - '0';
                    while (i + 1 < text.size() && text.at(i + 1) >= u'0' && text.at(i + 1) <= u'7')
                        code = (code << 3) | uint(text.at(++i).unicode() - '0');
                    if (code > 0xffff)
                        return std::nullopt;
                    append(QChar(char16_t(code)));
                } else {
                    // Not an escape, as in a hand-typed Windows path: kept as typed.
                    append(u'\\');
                    append(e);
                }
            }
            continue;
        }
        if (inQuotes) {
            append(c);
            continue;
        }
        if (c == u' ' || c == u'\t') {
            // Blanks before an item are dropped at once; later ones wait, since only a following
            // character shows whether they are inside the item or trailing.
            if (itemStarted)
                pendingSpace += c;
            continue;
        }
        if (c == u';')
            break; // the rest of the line is a comment
        if (c == u',') {
            items.append(current);
            current.clear();
            pendingSpace.clear();
            itemStarted = false;
            isList = true;
            continue;
        }
        append(c);
    }
    // An open quote means the line was cut or damaged, so no partial value is returned.
    if (inQuotes)
        return std::nullopt;

    if (isList) {
        // The last item has no comma after it and is added here; "a," therefore gives "a" and an
        // empty text.
        items.append(current);
        for (QString &item : items)
            item = atUnescaped(item);
        return QVariant(items);
    }
    return valueOfText(current);
}

// Picks the written form by the stored type. Whatever form is chosen passes through escapedText
// whenever it holds data, so separators and control characters inside it cannot break the line.
QString ValueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return escapedText(atEscaped(value.toString()));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // Items are written as strings, so those of a variant list read back as text. A list of
        // one has no comma and reads back as a single string, which QVariant converts to a
        // one-item list on request.
        const QStringList items = value.toStringList();
        if (items.isEmpty())
            return QStringLiteral("@Invalid()");
        QStringList written;
        for (const QString &item : items) {
            const QString text = escapedText(atEscaped(item));
            written.append(text.isEmpty() ? QStringLiteral("\"\"") : text);
        }
        return written.join(QLatin1String(", "));
    }
    case QMetaType::QByteArray:
        return escapedText(QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray())
                           + QLatin1Char(')'));
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        // Numbers and booleans carry no type mark: true is read back as the text "true", and the
        // reader converts it.
        return escapedText(value.toString());
    default: {
        QByteArray data;
        QDataStream stream(&data, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << value;
        return escapedText(QStringLiteral("@Variant(") + QString::fromLatin1(data) + QLatin1Char(')'));
    }
    }
}

QSettings::SettingsMap Parse(const QByteArray &content)
{
    QSettings::SettingsMap map;
    QByteArray rest = content;
    // A UTF-8 byte order mark would otherwise become part of the first line's key or group header.
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest.remove(0, 3);

    QString prefix;
    // Turned off by a header with an empty name; the keys below it are skipped until the next
    // usable header.
    bool groupUsable = true;
    // Splitting comes before decoding: the newline byte never occurs inside a multi-byte UTF-8
    // sequence, and a bad byte then spoils only its own line.
    for (QByteArrayView line : rest.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // A fresh decoder for each line keeps an error or an unfinished sequence from reaching the
        // next one.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(line);
        if (decoder.hasError())
            continue;
        // Control characters are always written escaped; raw ones mean the
        // line is not text. DEL is let through: Qt's own writer leaves it raw.
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; }))
            continue;
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || trimmed.front() == u';' || trimmed.front() == u'#')
            continue;

        if (trimmed.front() == u'[') {
            const qsizetype close = trimmed.indexOf(u']');
            // In "[Audio]" the bracket is at 6, so 5 characters are taken. Without a closing
            // bracket the rest of the line is the name, and text after the bracket is ignored.
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            groupUsable = !name.isEmpty();
            if (name == QLatin1String("General"))
                prefix.clear();
            else if (name == QLatin1String("%General"))
                prefix = QStringLiteral("General/");
            else
                prefix = unescapedKey(name) + u'/';
            continue;
        }
        if (!groupUsable)
            continue;

        // The first "=" ends the key; later ones belong to the value.
        const qsizetype equals = text.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = text.left(equals).trimmed();
        if (key.isEmpty() || !std::all_of(key.begin(), key.end(), isKeyCharacter))
            continue;
        // A repeated key takes its last readable value; a damaged repeat leaves the earlier one in
        // place.
        if (std::optional<QVariant> value = ParseValue(QStringView(text).mid(equals + 1)))
            map.insert(prefix + unescapedKey(key), std::move(*value));
    }
    return map;
}

QByteArray Serialize(const QSettings::SettingsMap &map)
{
    // Group name to its keys; the top level under the empty name, written first.
    QMap<QString, QList<std::pair<QString, QVariant>>> groups;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first slash separates the group: "Audio/Pistas/1" goes to group "Audio" as
        // "Pistas/1", which is written as Pistas\1.
        const qsizetype slash = it.key().indexOf(u'/');
        const QString group = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        if (!key.isEmpty())
            groups[group].append({key, it.value()});
    }

    QString out;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (!out.isEmpty())
            out += u'\n';
        // "[General]" is taken by the top-level keys, so a real group of that name is written as
        // "[%General]", which Parse turns back.
        if (it.key().isEmpty())
            out += QStringLiteral("[General]\n");
        else if (it.key() == QLatin1String("General"))
            out += QStringLiteral("[%General]\n");
        else
            out += u'[' + escapedKey(it.key()) + QStringLiteral("]\n");
        auto &keys = it.value();
        std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return naturalLess(a.first, b.first); });
        for (const auto &[key, value] : keys)
            out += escapedKey(key) + u'=' + ValueText(value) + u'\n';
    }
    return out.toUtf8();
}

QSettings::Format Format()
{
    // Registered once, on the first call. Registering again would use up another of the limited
    // number of custom formats Qt offers.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readFile, writeFile, Qt::CaseSensitive);
    return format;
}

} // namespace IniFile
