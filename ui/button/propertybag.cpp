/*
 * Keeps values in an ordered list and turns that list into text and back. Read, Write and Contains
 * find their entry through IndexOf, a search from the front that ignores case, so a key has one
 * entry however it is spelled. ToText passes each value through EncodeValue, which puts a type
 * letter and a colon before the payload; FromText hands what follows the key to DecodeValue, which
 * picks the reader by that letter. The two switches must stay in step: a letter DecodeValue does
 * not know comes back as an invalid QVariant.
 */
#include "propertybag.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QUrl>

#include <optional>

namespace velmora {

qsizetype PropertyBag::IndexOf(const QString &key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).first.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void PropertyBag::Write(const QString &key, const QVariant &value)
{
    const qsizetype i = IndexOf(key);
    // A replaced value keeps its entry's place and the first spelling of the key: "Width" then
    // "WIDTH" leaves one entry, "Width".
    if (i < 0)
        m_entries.append({key, value});
    else
        m_entries[i].second = value;
}

QVariant PropertyBag::Read(const QString &key, const QVariant &defaultValue) const
{
    const qsizetype i = IndexOf(key);
    return i < 0 ? defaultValue : m_entries.at(i).second;
}

bool PropertyBag::Contains(const QString &key) const
{
    return IndexOf(key) >= 0;
}

QStringList PropertyBag::Keys() const
{
    QStringList keys;
    for (const auto &entry : m_entries)
        keys.append(entry.first);
    return keys;
}

// Percent-encoding leaves plain ASCII without spaces or line breaks, so a text cannot split its
// line, survives the trimming in FromText and passes through toLatin1 in Decode unharmed: "a b"
// becomes "a%20b".
static QString Encode(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

static QString Decode(QStringView text)
{
    return QUrl::fromPercentEncoding(text.toLatin1());
}

static QString EncodeValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("b:1") : QStringLiteral("b:0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("i:") + QString::number(value.toLongLong());
    case QMetaType::QFont:
        return QStringLiteral("f:") + Encode(value.value<QFont>().toString());
    case QMetaType::QImage: {
        const QImage image = value.value<QImage>();
        if (image.isNull())
            return QStringLiteral("p:");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return QStringLiteral("p:") + QString::fromLatin1(png.toBase64());
    }
    // A type without a letter of its own is saved as its text and comes back as a QString, not as
    // the type it was.
    default:
        return QStringLiteral("s:") + Encode(value.toString());
    }
}

static std::optional<QVariant> DecodeValue(QStringView text)
{
    if (text.size() < 2 || text.at(1) != u':')
        return std::nullopt;
    const QStringView payload = text.mid(2);
    switch (text.at(0).unicode()) {
    case 'b':
        if (payload == u"0" || payload == u"1")
            return QVariant(payload == u"1");
        return std::nullopt;
    case 'i': {
        bool ok = false;
        const qlonglong n = payload.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // The integer type that was written is not saved: what fits comes back as int, the rest as
        // qlonglong. 70000 returns as int, 3000000000 as qlonglong.
        return n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n);
    }
    case 's':
        return QVariant(Decode(payload));
    case 'f': {
        QFont font;
        if (!font.fromString(Decode(payload)))
            return std::nullopt;
        return QVariant(font);
    }
    case 'p': {
        if (payload.isEmpty())
            return QVariant(QImage());
        QImage image;
        if (!image.loadFromData(QByteArray::fromBase64(payload.toLatin1()), "PNG"))
            return std::nullopt;
        return QVariant(image);
    }
    default:
        return std::nullopt;
    }
}

QString PropertyBag::ToText() const
{
    QString text;
    for (const auto &[key, value] : m_entries)
        text += key + u'=' + EncodeValue(value) + u'\n';
    return text;
}

PropertyBag PropertyBag::FromText(const QString &text, QString *error)
{
    PropertyBag bag;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The first "=" ends the key, so the padding at the end of a base64 picture, as in
        // "p:AA==", stays part of the value.
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.isEmpty()) {
            // The message is set while error is still empty, which keeps the first one; a caller
            // must therefore pass in an empty string.
            if (error && error->isEmpty())
                *error = QStringLiteral("line %1: no key in \"%2\"").arg(n + 1).arg(line);
            continue;
        }
        // A value that cannot be read stays as an invalid QVariant, so the
        // reader can tell it from a missing key and name it.
        const std::optional<QVariant> value =
            eq < 0 ? std::nullopt : DecodeValue(QStringView(line).mid(eq + 1));
        // Going through Write merges repeated keys: the later line's value wins, even an
        // unreadable one, at the earlier line's place.
        bag.Write(key, value.value_or(QVariant()));
    }
    return bag;
}

} // namespace velmora
