/*
 * Turns the raw bytes a converter writes into progress, a failure reason and a short tail of
 * readable output. Chunks enter through feed(), which cuts them at line ends and keeps an
 * unfinished piece in m_partial for the next chunk; takeLine() then has each line parsed and folds
 * the result into the object's fields. The parsing functions keep no state, so what one line means
 * in the light of earlier ones is decided in takeLine() alone. finish() has to follow the last
 * feed(), or a final line without a line end goes uncounted.
 */
#include "converteroutput.h"

#include "converterprotocol.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// The parsing works on std::string_view: a chatty converter writes hundreds of thousands of
// lines a second, and these plain searches keep up with it.
using Text = std::string_view;

using velmora::protocol::Marker;
using velmora::protocol::parseClock;

// A carriage return ends a line too, because a status line is redrawn with it; the empty line that
// "\r\n" produces is dropped in takeLine().
bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The result is a view into the same bytes, so it lives no longer than the text passed in.
Text trimmed(Text text)
{
    while (!text.empty() && (isBlank(text.front()) || isLineEnd(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || isLineEnd(text.back())))
        text.remove_suffix(1);
    return text;
}

// A whole decimal number with an optional sign, or nothing.
std::optional<qint64> parseInteger(Text text)
{
    text = trimmed(text);
    bool negative = false;
    // The sign goes before the length check, so the limit counts digits alone; a lone "-" leaves
    // nothing and is no number.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // 18 digits cannot overflow; no media lasts that many microseconds.
    if (text.empty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// Where the value of "key=" starts in a status line, the key standing at the start of the
// line or after a blank; npos when the key is absent.
size_t valueOf(Text line, Text key)
{
    // A hit inside a longer word is passed over: looking for "size" in "Lsize=256kB" finds it
    // after an 'L', not a blank, and the search moves on. This is why parseLine() asks for "Lsize"
    // separately.
    for (size_t from = 0;;) {
        const size_t at = line.find(key, from);
        if (at == Text::npos)
            return Text::npos;
        const size_t equals = at + key.size();
        if ((at == 0 || isBlank(line[at - 1])) && equals < line.size() && line[equals] == '=') {
            size_t start = equals + 1;
            // Status values are padded, as in "size=     256kB", so the value starts at the first
            // non-blank; at the end of the line that is line.size(), which wordAt() accepts.
            while (start < line.size() && isBlank(line[start]))
                ++start;
            return start;
        }
        from = at + 1;
    }
}

// start must not exceed line.size(), since substr() throws beyond it; callers rule out npos first.
Text wordAt(Text line, size_t start)
{
    size_t end = start;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return line.substr(start, end - start);
}

// The key of FFmpeg's machine-readable progress blocks, one key=value per line.
bool isProgressKey(Text key)
{
    static constexpr Text Keys[] = {
        "frame", "fps", "bitrate", "total_size", "out_time_us", "out_time_ms", "out_time",
        "dup_frames", "drop_frames", "speed", "progress",
    };
    if (std::find(std::begin(Keys), std::end(Keys), key) != std::end(Keys))
        return true;
    // stream_<file>_<stream>_q
    if (key.size() < 11 || key.substr(0, 7) != "stream_" || key.substr(key.size() - 2) != "_q")
        return false;
    // For "stream_0_1_q", 12 characters long, this takes 3 from position 7: "0_1". The minimum
    // length checked above keeps prefix and suffix from overlapping, as they would in "stream_q",
    // where the subtraction would wrap around.
    const Text middle = key.substr(7, key.size() - 9);
    const size_t underscore = middle.find('_');
    if (underscore == Text::npos || underscore == 0 || underscore + 1 >= middle.size())
        return false;
    const auto allDigits = [](Text digits) { return std::all_of(digits.begin(), digits.end(), isDigit); };
    // all_of is true for an empty range, so the checks above for a missing number on either side
    // are needed.
    return allDigits(middle.substr(0, underscore)) && allDigits(middle.substr(underscore + 1));
}

// Takes what follows the marker. A malformed argument leaves its field unset, which takeLine()
// treats as nothing said, so the earlier value stands.
ConverterLine parseFrontLine(Text rest)
{
    ConverterLine result;
    result.kind = ConverterLine::Kind::MachineReadable;
    rest = trimmed(rest);
    const size_t space = rest.find(' ');
    const Text word = rest.substr(0, space);
    // Without the npos test, space + 1 would wrap to 0 and a word without an argument would become
    // its own argument.
    const Text argument = space == Text::npos ? Text() : trimmed(rest.substr(space + 1));
    namespace protocol = velmora::protocol;
    if (word == protocol::DurationWord) {
        if (const auto value = parseInteger(argument))
            result.durationUs = *value > 0 ? *value : -1;
    } else if (word == protocol::ProgressWord) {
        if (const auto value = parseInteger(argument); value && *value >= 0)
            result.convertedUs = *value;
    } else if (word == protocol::SizeWord) {
        if (const auto value = parseInteger(argument); value && *value >= 0)
            result.writtenBytes = *value;
    } else if (word == protocol::EndWord) {
        result.ended = true;
    } else if (word == protocol::CopiedWord) {
        if (argument == "video" || argument == "audio")
            result.copied = QString::fromLatin1(argument.data(), qsizetype(argument.size()));
    } else if (word == protocol::CeilingWord) {
        // Both numbers are needed: "4000000 8000000" gives the pair, "4000000" alone gives
        // nothing. A rate of 0 is refused, so a line cannot produce the 0 and 0 that mean no
        // ceiling.
        const size_t between = argument.find(' ');
        const auto rate = parseInteger(argument.substr(0, between));
        const auto buffer = between == Text::npos ? std::nullopt : parseInteger(trimmed(argument.substr(between + 1)));
        if (rate && buffer && *rate > 0 && *buffer >= 0)
            result.ceiling = std::pair{*rate, *buffer};
    } else if (word == protocol::ReasonWord) {
        if (!argument.empty())
            result.reason = QString::fromLocal8Bit(argument.data(), qsizetype(argument.size()));
    }
    // Other words belong to later fronts; they are left out of the output like the rest.
    return result;
}

// The order of the tests matters. A status line may begin with "frame=", which is also a progress
// key, so it has to be recognised first or it would be taken for machine-readable and vanish from
// the tail.
ConverterLine parseLine(Text line)
{
    ConverterLine result;
    if (line.substr(0, Marker.size()) == Marker)
        return parseFrontLine(line.substr(Marker.size()));

    if (const size_t time = valueOf(line, "time"); time != Text::npos
        && (valueOf(line, "size") != Text::npos || valueOf(line, "Lsize") != Text::npos
            || valueOf(line, "frame") != Text::npos)) {
        result.kind = ConverterLine::Kind::Status;
        result.convertedUs = parseClock(wordAt(line, time));
        return result;
    }

    const Text content = trimmed(line);
    constexpr Text DurationKey("Duration:");
    if (content.substr(0, DurationKey.size()) == DurationKey) {
        // In "Duration: 00:00:30.00, start: 0.000000" the word is "00:00:30.00,", and its comma
        // goes before the clock is read. The kind stays Text, so the line is also kept in the
        // tail.
        const size_t start = content.find_first_not_of(' ', DurationKey.size());
        Text value = start == Text::npos ? Text() : wordAt(content, start);
        if (!value.empty() && value.back() == ',')
            value.remove_suffix(1);
        if (value == "N/A")
            result.durationUs = -1;
        else if (const auto duration = parseClock(value))
            result.durationUs = *duration > 0 ? *duration : -1;
        return result;
    }

    const size_t equals = line.find('=');
    // The key must fill the line from its first character up to the '=', so an indented or padded
    // key remains ordinary text.
    if (equals != Text::npos && equals > 0 && isProgressKey(line.substr(0, equals))) {
        result.kind = ConverterLine::Kind::MachineReadable;
        const Text key = line.substr(0, equals);
        const Text value = trimmed(line.substr(equals + 1));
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

} // namespace

// The strings in the result are copies, so the caller may reuse the line's bytes afterwards.
ConverterLine ParseConverterLine(QByteArrayView line)
{
    return parseLine(Text(line.data(), size_t(line.size())));
}

// Fed "ab" and then "c\nd", it takes the line "abc" and keeps "d". A line that lies whole within
// one chunk is passed on as a view, without copying.
void ConverterOutput::feed(const char *data, qsizetype size)
{
    const char *const end = data + size;
    const char *start = data;
    // The next '\n' and '\r', each searched again only once passed.
    const char *newline = nullptr;
    const char *carriageReturn = nullptr;
    for (;;) {
        if (!newline || newline < start) {
            newline = static_cast<const char *>(std::memchr(start, '\n', size_t(end - start)));
            if (!newline)
                newline = end;
        }
        // Remembering the position matters most when one of the two characters is absent: the
        // chunk is then searched for it once, not again for each line.
        if (!carriageReturn || carriageReturn < start) {
            carriageReturn = static_cast<const char *>(std::memchr(start, '\r', size_t(end - start)));
            if (!carriageReturn)
                carriageReturn = end;
        }
        const char *lineEnd = std::min(newline, carriageReturn);
        if (lineEnd == end)
            break;
        if (m_partial.isEmpty()) {
            takeLine(QByteArrayView(start, lineEnd - start));
        } else {
            m_partial.append(start, lineEnd - start);
            takeLine(m_partial);
            m_partial.clear();
        }
        start = lineEnd + 1;
    }
    if (start < end) {
        // Only the last MaxLineLength bytes of an unfinished line are kept, so output that never
        // ends a line cannot grow the buffer without limit.
        m_partial.append(start, end - start);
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

// Assigning a fresh object resets a field added later as well, provided it has a default value.
void ConverterOutput::clear()
{
    *this = ConverterOutput();
}

qint64 ConverterOutput::convertedUs() const
{
    // The last progress report may fall short of the end: with 29960000 reported of 30000000, the
    // end gives 30000000. A count already beyond the duration is kept.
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
    // Only trailing blanks are removed, so indentation survives in the tail.
    while (!line.isEmpty() && (isBlank(line.back()) || isLineEnd(line.back())))
        line.chop(1);
    if (line.size() > MaxLineLength)
        line = line.last(MaxLineLength);
    if (trimmed(Text(line.data(), size_t(line.size()))).empty())
        return;
    // A converter that repeats its status line says nothing new.
    if (m_lastIsStatus && !m_tail.isEmpty() && m_tail.last() == line)
        return;

    const ConverterLine parsed = ParseConverterLine(line);
    if (parsed.durationUs) {
        const bool fromFront = parsed.kind == ConverterLine::Kind::MachineReadable;
        // The first duration in FFmpeg's text counts and later ones are ignored, while a line from
        // the front replaces whatever is there, even an earlier front line.
        if (fromFront || (!m_durationSeen && !m_durationFromFront)) {
            // The first duration counts as a change even when it is -1, the value held from the
            // start, because unknown now replaces unsaid.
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
    // Reported with the progress line that follows it.
    if (parsed.writtenBytes)
        m_writtenBytes = *parsed.writtenBytes;
    if (parsed.ended && !m_ended) {
        m_ended = true;
        m_changed = true;
    }
    if (parsed.reason)
        m_reason = *parsed.reason;
    if (!parsed.copied.isEmpty() && !m_copied.contains(parsed.copied))
        m_copied.append(parsed.copied);
    if (parsed.ceiling)
        m_ceiling = *parsed.ceiling;

    // The facts are merged by now; what remains is whether the line joins the tail.
    // Machine-readable lines return without touching m_lastIsStatus, so status lines with progress
    // lines between them still replace one another.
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
    // Making room before appending keeps the tail from ever exceeding TailLines.
    if (m_tail.size() == TailLines)
        m_tail.removeFirst();
    m_tail.append(line.toByteArray());
}

// Lines are stored as raw bytes and decoded only here, which spares the conversion for those that
// are pushed out.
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
