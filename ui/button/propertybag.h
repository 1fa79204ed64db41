#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace velmora {

/// A keyed bag of saved values. Keys match without regard to case and keep
/// the order in which they were first written. Values are integers, booleans,
/// texts, fonts (QFont) and pictures (QImage; a null image is "none").
class PropertyBag
{
public:
    /// Stores value under key, replacing a value stored under the same key in
    /// any case.
    void Write(const QString &key, const QVariant &value);
    /// The value under key, or defaultValue when the bag has none.
    QVariant Read(const QString &key, const QVariant &defaultValue = {}) const;
    bool Contains(const QString &key) const;
    QStringList Keys() const;
    qsizetype Count() const { return m_entries.size(); }

    /// One line per key, "KEY=type:value": i integer, b boolean (0 or 1),
    /// s text and f font (QFont::toString) percent-encoded, p picture as
    /// base64 PNG (empty for none). Lines that are empty or start with "#"
    /// are comments.
    QString ToText() const;
    /// Reads the form ToText writes. A line that cannot be read does not
    /// spoil the others: a key whose value cannot be read is kept with an
    /// invalid QVariant (its reader names it and uses its default), and a line
    /// without a key is left out, with a message naming the first such line
    /// in error.
    static PropertyBag FromText(const QString &text, QString *error = nullptr);

private:
    qsizetype IndexOf(const QString &key) const;

    QList<QPair<QString, QVariant>> m_entries;
};

} // namespace velmora
