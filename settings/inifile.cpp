#include "inifile.h"

#include "naturalorder.h"

#include <QIODevice>
#include <QMap>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString TopLevel = QStringLiteral("General");

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

/// What a group or key name is written with; a hand edit with anything else
/// is a damaged line.
bool isName(QStringView name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
            || u == '.';
    });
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

/// A text as it is written after "=": as it stands when nothing in it could
/// be read otherwise, else in quotes with backslash escapes. "@" starts a
/// typed value, so a text starting with it has it doubled.
QString valueText(QString s)
{
    if (s.startsWith(u'@'))
        s.prepend(u'@');
    bool quote = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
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

/// Qt's INI format writes other types as "@ByteArray(...)", "@Variant(...)",
/// "@Rect(...)" and the like; a text of its own never starts with one "@".
bool isTypedForm(const QString &s)
{
    const qsizetype open = s.indexOf(u'(');
    return s.startsWith(u'@') && open > 1 && s.endsWith(u')')
        && std::all_of(s.begin() + 1, s.begin() + open, [](QChar c) { return c.isLetter(); });
}

/// The escape after a backslash at `i`, which is moved past it; nothing for
/// one that cannot be decoded.
std::optional<QString> unescaped(QStringView text, qsizetype &i)
{
    const QChar e = text.at(i);
    if (const qsizetype named = QStringView(u"abfnrtv").indexOf(e); named >= 0)
        return QString(QChar(u"\a\b\f\n\r\t\v"[named]));
    if (QStringView(u"\\\"'?").contains(e))
        return QString(e);
    if (e == u'x') {
        qsizetype end = i + 1;
        while (end < text.size() && isHexDigit(text.at(end)))
            ++end;
        if (end == i + 1 || end - i - 1 > 4)
            return std::nullopt;
        const char16_t code = text.mid(i + 1, end - i - 1).toUShort(nullptr, 16);
        i = end - 1;
        return QString(QChar(code));
    }
    if (e >= u'0' && e <= u'7') {
        uint code = e.unicode() - '0';
        while (i + 1 < text.size() && text.at(i + 1) >= u'0' && text.at(i + 1) <= u'7')
            code = (code << 3) | uint(text.at(++i).unicode() - '0');
        if (code > 0xffff)
            return std::nullopt;
        return QString(QChar(char16_t(code)));
    }
    // Not an escape, as in a hand-typed Windows path: kept as typed.
    return QString(u'\\') + e;
}

/// The text a value stands for, as it stands after "=", or nothing when it
/// is damaged or is no text.
std::optional<QString> textOf(QStringView value)
{
    QString text;
    QString pendingBlanks; // unquoted ones, kept only if more of the text follows
    bool started = false;
    bool inQuotes = false;
    const auto append = [&](const QString &part) {
        text += pendingBlanks + part;
        pendingBlanks.clear();
        started = true;
    };

    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'"') {
            append(QString());
            inQuotes = !inQuotes;
        } else if (c == u'\\') {
            // A backslash at the end of the line would join the next line.
            if (++i >= value.size())
                return std::nullopt;
            const std::optional<QString> part = unescaped(value, i);
            if (!part)
                return std::nullopt;
            append(*part);
        } else if (inQuotes) {
            append(c);
        } else if (c == u' ' || c == u'\t') {
            if (started)
                pendingBlanks += c;
        } else if (c == u';') {
            break; // the rest of the line is a comment
        } else if (c == u',') {
            return std::nullopt; // a list
        } else {
            append(c);
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    if (isTypedForm(text))
        return std::nullopt;
    return text;
}

/// What a value of the map is written as: texts, and numbers and truth
/// values as their text; nothing for values of other types.
std::optional<QString> writtenText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt;
    }
}

bool readFile(QIODevice &device, QSettings::SettingsMap &map)
{
    map = velmora::IniFile::parse(device.readAll());
    return true;
}

bool writeFile(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray content = velmora::IniFile::serialize(map);
    return device.write(content) == content.size();
}

} // namespace

namespace velmora::IniFile {

QSettings::SettingsMap parse(const QByteArray &content)
{
    QSettings::SettingsMap map;
    QByteArray rest = content;
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest.remove(0, 3);

    QString prefix;
    bool groupUsable = true;
    for (QByteArrayView line : rest.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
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
            // A group whose closing bracket was lost still holds its keys.
            const qsizetype close = trimmed.indexOf(u']');
            const QString name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            groupUsable = isName(name);
            prefix = name == TopLevel ? QString() : name + u'/';
            continue;
        }
        if (!groupUsable)
            continue;

        const qsizetype equals = text.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = text.left(equals).trimmed();
        if (!isName(key))
            continue;
        if (std::optional<QString> value = textOf(QStringView(text).mid(equals + 1)))
            map.insert(prefix + key, std::move(*value));
    }
    return map;
}

QByteArray serialize(const QSettings::SettingsMap &map)
{
    // Group name to its keys; the top level under the empty name, written first.
    QMap<QString, QList<std::pair<QString, QString>>> groups;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString group = slash < 0 ? QString() : it.key().left(slash);
        const QString key = it.key().mid(slash + 1);
        const std::optional<QString> text = writtenText(it.value());
        if ((slash >= 0 && !isName(group)) || group == TopLevel || !isName(key) || !text)
            continue;
        groups[group].append({key, *text});
    }

    QString out;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (!out.isEmpty())
            out += u'\n';
        out += u'[' + (it.key().isEmpty() ? TopLevel : it.key()) + QStringLiteral("]\n");
        auto &keys = it.value();
        std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return velmora::naturalLess(a.first, b.first); });
        for (const auto &[key, text] : keys)
            out += key + u'=' + valueText(text) + u'\n';
    }
    return out.toUtf8();
}

QSettings::Format format()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readFile, writeFile, Qt::CaseSensitive);
    return format;
}

} // namespace velmora::IniFile
