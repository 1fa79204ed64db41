#include "converteroutput.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr QByteArrayView Marker("@velmora ");

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArrayView rightTrimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (isBlank(text.back()) || isLineEnd(text.back())))
        text.chop(1);
    return text;
}

std::optional<qint64> parseInteger(QByteArrayView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// "[-]HH:MM:SS[.fraction]" in microseconds. A negative time (FFmpeg shows one while the
// first timestamps are still before zero) counts as nothing converted yet.
std::optional<qint64> parseClock(QByteArrayView text)
{
    bool negative = false;
    if (text.startsWith('-')) {
        negative = true;
        text = text.sliced(1);
    }
    const qsizetype firstColon = text.indexOf(':');
    if (firstColon <= 0)
        return std::nullopt;
    const qsizetype secondColon = text.indexOf(':', firstColon + 1);
    if (secondColon < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 hours = text.first(firstColon).toLongLong(&ok);
    if (!ok || hours < 0)
        return std::nullopt;
    const qint64 minutes = text.sliced(firstColon + 1, secondColon - firstColon - 1).toLongLong(&ok);
    if (!ok || minutes < 0 || minutes > 59)
        return std::nullopt;

    QByteArrayView secondsText = text.sliced(secondColon + 1);
    QByteArrayView fractionText;
    if (const qsizetype dot = secondsText.indexOf('.'); dot >= 0) {
        fractionText = secondsText.sliced(dot + 1);
        secondsText = secondsText.first(dot);
    }
    const qint64 seconds = secondsText.toLongLong(&ok);
    if (!ok || seconds < 0 || seconds > 59)
        return std::nullopt;
    qint64 micro = 0;
    qint64 scale = 100000;
    for (char c : fractionText) {
        if (c < '0' || c > '9')
            return std::nullopt;
        micro += (c - '0') * scale;
        scale /= 10;
    }
    if (negative)
        return 0;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000000 + micro;
}

// Where the value of "key=" starts in a status line, the key standing at the start of the
// line or after a blank; -1 when the key is absent.
qsizetype valueOf(QByteArrayView line, QByteArrayView key)
{
    for (qsizetype from = 0;;) {
        const qsizetype at = line.indexOf(key, from);
        if (at < 0)
            return -1;
        const qsizetype equals = at + key.size();
        if ((at == 0 || isBlank(line.at(at - 1))) && equals < line.size() && line.at(equals) == '=') {
            qsizetype start = equals + 1;
            while (start < line.size() && isBlank(line.at(start)))
                ++start;
            return start;
        }
        from = at + 1;
    }
}

QByteArrayView wordAt(QByteArrayView line, qsizetype start)
{
    qsizetype end = start;
    while (end < line.size() && !isBlank(line.at(end)))
        ++end;
    return line.sliced(start, end - start);
}

bool isStatusLine(QByteArrayView line)
{
    if (valueOf(line, "time") < 0)
        return false;
    return valueOf(line, "size") >= 0 || valueOf(line, "Lsize") >= 0 || valueOf(line, "frame") >= 0;
}

// The keys of FFmpeg's machine-readable progress blocks, one key=value per line.
bool isProgressKey(QByteArrayView key)
{
    static constexpr QByteArrayView Keys[] = {
        "frame", "fps", "bitrate", "total_size", "out_time_us", "out_time_ms", "out_time",
        "dup_frames", "drop_frames", "speed", "progress",
    };
    if (std::find(std::begin(Keys), std::end(Keys), key) != std::end(Keys))
        return true;
    // stream_<file>_<stream>_q
    if (!key.startsWith("stream_") || !key.endsWith("_q"))
        return false;
    const QByteArrayView middle = key.sliced(7, key.size() - 9);
    const qsizetype underscore = middle.indexOf('_');
    if (underscore <= 0 || underscore + 1 >= middle.size())
        return false;
    const auto allDigits = [](QByteArrayView digits) {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return allDigits(middle.first(underscore)) && allDigits(middle.sliced(underscore + 1));
}

ConverterLine parseFrontLine(QByteArrayView rest)
{
    ConverterLine result;
    result.kind = ConverterLine::Kind::MachineReadable;
    rest = rest.trimmed();
    const qsizetype space = rest.indexOf(' ');
    const QByteArrayView word = space < 0 ? rest : rest.first(space);
    const QByteArrayView argument = space < 0 ? QByteArrayView() : rest.sliced(space + 1).trimmed();
    if (word == "duration") {
        if (const auto value = parseInteger(argument))
            result.durationUs = *value > 0 ? *value : -1;
    } else if (word == "progress") {
        if (const auto value = parseInteger(argument); value && *value >= 0)
            result.convertedUs = *value;
    } else if (word == "end") {
        result.ended = true;
    } else if (word == "reason") {
        if (!argument.isEmpty())
            result.reason = QString::fromLocal8Bit(argument);
    }
    // Other words belong to later fronts; they are left out of the output like the rest.
    return result;
}

} // namespace

ConverterLine ParseConverterLine(QByteArrayView line)
{
    ConverterLine result;
    if (line.startsWith(Marker))
        return parseFrontLine(line.sliced(Marker.size()));

    if (isStatusLine(line)) {
        result.kind = ConverterLine::Kind::Status;
        result.convertedUs = parseClock(wordAt(line, valueOf(line, "time")));
        return result;
    }

    const QByteArrayView trimmed = line.trimmed();
    if (trimmed.startsWith("Duration:")) {
        const QByteArrayView value = wordAt(trimmed, 9 + (trimmed.size() > 9 && trimmed.at(9) == ' '));
        const QByteArrayView clock = value.endsWith(',') ? value.chopped(1) : value;
        if (clock == "N/A")
            result.durationUs = -1;
        else if (const auto duration = parseClock(clock))
            result.durationUs = *duration > 0 ? *duration : -1;
        return result;
    }

    const qsizetype equals = line.indexOf('=');
    if (equals > 0 && isProgressKey(line.first(equals))) {
        result.kind = ConverterLine::Kind::MachineReadable;
        const QByteArrayView key = line.first(equals);
        const QByteArrayView value = line.sliced(equals + 1).trimmed();
        // out_time_ms holds microseconds too, a slip FFmpeg keeps for compatibility.
        if (key == "out_time_us" || key == "out_time_ms") {
            if (const auto us = parseInteger(value); us && *us >= 0)
                result.convertedUs = *us;
        } else if (key == "out_time") {
            result.convertedUs = parseClock(value);
        } else if (key == "progress") {
            result.ended = value == "end";
        }
    }
    return result;
}

void ConverterOutput::feed(const char *data, qsizetype size)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (!isLineEnd(data[i]))
            continue;
        if (m_partial.isEmpty()) {
            takeLine(QByteArrayView(data + start, i - start));
        } else {
            m_partial.append(data + start, i - start);
            takeLine(m_partial);
            m_partial.clear();
        }
        start = i + 1;
    }
    if (start < size) {
        m_partial.append(data + start, size - start);
        if (m_partial.size() > MaxLineLength)
            m_partial.remove(0, m_partial.size() - MaxLineLength);
    }
}

void ConverterOutput::finish()
{
    if (!m_partial.isEmpty())
        takeLine(m_partial);
    m_partial.clear();
}

void ConverterOutput::clear()
{
    *this = ConverterOutput();
}

qint64 ConverterOutput::convertedUs() const
{
    if (m_ended && m_durationUs > 0)
        return std::max(m_convertedUs, m_durationUs);
    return m_convertedUs;
}

bool ConverterOutput::takeProgressChange()
{
    return std::exchange(m_changed, false);
}

void ConverterOutput::takeLine(QByteArrayView line)
{
    line = rightTrimmed(line);
    if (line.size() > MaxLineLength)
        line = line.last(MaxLineLength);
    if (line.trimmed().isEmpty())
        return;

    const ConverterLine parsed = ParseConverterLine(line);
    if (parsed.durationUs) {
        const bool fromFront = parsed.kind == ConverterLine::Kind::MachineReadable;
        if (fromFront || (!m_durationSeen && !m_durationFromFront)) {
            m_changed = m_changed || !m_durationSeen || m_durationUs != *parsed.durationUs;
            m_durationUs = *parsed.durationUs;
            m_durationSeen = true;
            m_durationFromFront = m_durationFromFront || fromFront;
        }
    }
    if (parsed.convertedUs && *parsed.convertedUs > m_convertedUs) {
        m_convertedUs = *parsed.convertedUs;
        m_changed = true;
    }
    if (parsed.ended && !m_ended) {
        m_ended = true;
        m_changed = true;
    }
    if (parsed.reason)
        m_reason = *parsed.reason;

    switch (parsed.kind) {
    case ConverterLine::Kind::MachineReadable:
        return;
    case ConverterLine::Kind::Status:
        if (m_lastIsStatus && !m_tail.isEmpty()) {
            QByteArray &last = m_tail.last();
            last.resize(line.size());
            std::memcpy(last.data(), line.data(), size_t(line.size()));
            return;
        }
        m_lastIsStatus = true;
        break;
    case ConverterLine::Kind::Text:
        m_lastIsStatus = false;
        break;
    }
    if (m_tail.size() == TailLines)
        m_tail.removeFirst();
    m_tail.append(line.toByteArray());
}

QStringList ConverterOutput::tail() const
{
    QStringList lines;
    lines.reserve(m_tail.size());
    for (const QByteArray &line : m_tail)
        lines << QString::fromLocal8Bit(line);
    return lines;
}

QString ConverterOutput::failureReason() const
{
    if (!m_reason.isEmpty())
        return m_reason;
    if (m_tail.isEmpty())
        return QString();
    return QString::fromLocal8Bit(m_tail.last()).trimmed();
}
