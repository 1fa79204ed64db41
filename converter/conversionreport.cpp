/*
 * Splits FFmpeg's two output streams into lines, passes the log on with the converter's own lines
 * set between them, and draws facts from both. Log bytes go through feedLog() to logLine(), which
 * fills the facts and the recent lines; progress bytes go through feedProgress() to
 * progressLine(), which reports at the end of each block of keys. Both paths share one pending
 * buffer, so the output keeps the order in which the chunks were fed, and every public call that
 * writes ends by flushing it to the sink. A window, a rename or a pass must be set before the
 * bytes it should affect.
 */
#include "conversionreport.h"

#include "textview.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>

namespace {

using TextView::startsWith;
using TextView::trimmed;

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// A line that never ends (binary garbage on FFmpeg's standard error) must not
// hold the converter's memory or its own lines back for ever.
constexpr std::size_t MaxPartial = 64 * 1024;

} // namespace

ConversionReport::ConversionReport(Sink sink)
    : m_sink(std::move(sink))
{
}

void ConversionReport::feedLog(std::string_view bytes)
{
    std::size_t begin = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!isLineEnd(bytes[i]))
            continue;
        const auto piece = bytes.substr(begin, i + 1 - begin);
        // The line is gathered whole before renaming, since a chunk may end in the middle of the
        // name to replace.
        m_logPartial.append(piece);
        renameIn(m_logPartial);
        write(m_logPartial);
        logLine(std::string_view(m_logPartial).substr(0, m_logPartial.size() - 1));
        m_logPartial.clear();
        begin = i + 1;
    }
    m_logPartial.append(bytes.substr(begin));
    // Past 64 KiB the piece goes out as it stands and skips logLine(), so it adds nothing to the
    // facts or the recent lines.
    if (m_logPartial.size() > MaxPartial) {
        write(m_logPartial);
        m_logPartial.clear();
    }
    flush();
}

void ConversionReport::setRenamed(std::string from, std::string to)
{
    m_renamedFrom = std::move(from);
    m_renamedTo = std::move(to);
}

void ConversionReport::renameIn(std::string &line) const
{
    if (m_renamedFrom.empty())
        return;
    // The search resumes behind the inserted text, so a new name that contains the old one is not
    // replaced again without end.
    for (auto at = line.find(m_renamedFrom); at != std::string::npos; at = line.find(m_renamedFrom, at + m_renamedTo.size()))
        line.replace(at, m_renamedFrom.size(), m_renamedTo);
}

void ConversionReport::finishLog()
{
    if (m_logPartial.empty())
        return;
    renameIn(m_logPartial);
    write(m_logPartial);
    logLine(m_logPartial);
    m_logPartial.clear();
    flush();
}

void ConversionReport::feedProgress(std::string_view bytes)
{
    std::size_t begin = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!isLineEnd(bytes[i]))
            continue;
        m_progressPartial.append(bytes.substr(begin, i - begin));
        progressLine(m_progressPartial);
        m_progressPartial.clear();
        begin = i + 1;
    }
    m_progressPartial.append(bytes.substr(begin));
    // Unlike log text, an overlong progress line is dropped, as its bytes are never passed on.
    if (m_progressPartial.size() > MaxPartial)
        m_progressPartial.clear();
    flush();
}

void ConversionReport::reportFailure(std::string_view reason)
{
    writeOwnLine(Protocol::reasonLines(reason));
    flush();
}

void ConversionReport::note(std::string_view line)
{
    writeOwnLine(std::string(line) + '\n');
    flush();
}

void ConversionReport::copied(std::string_view what)
{
    writeOwnLine(Protocol::copiedLine(what));
    flush();
}

void ConversionReport::ceiling(std::int64_t bitsPerSecond, std::int64_t bufferBits)
{
    writeOwnLine(Protocol::ceilingLine(bitsPerSecond, bufferBits));
    flush();
}

void ConversionReport::beginPass(int index, int count)
{
    // The count is kept above the index, so it is at least 1 and progressLine() can divide by it.
    m_passIndex = std::max(0, index);
    m_passCount = std::max(m_passIndex + 1, count);
    m_outTimeUs.reset();
    m_totalSize.reset();
}

void ConversionReport::flush()
{
    if (m_pending.empty())
        return;
    // The sink gets a view of the buffer cleared next, so it must use or copy the bytes before it
    // returns.
    m_sink(m_pending);
    m_pending.clear();
}

void ConversionReport::write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    // Gathered and handed on once per chunk read: a flood of FFmpeg warnings
    // costs one write, not one per line.
    m_pending.append(bytes);
    // After FFmpeg's '\r' too: a reader that ends lines at '\n' only must
    // still find the converter's lines at the start of a line.
    m_midLine = bytes.back() != '\n';
}

void ConversionReport::writeOwnLine(const std::string &line)
{
    if (m_midLine)
        write("\n");
    write(line);
}

void ConversionReport::announceDuration()
{
    if (m_durationAnnounced)
        return;
    m_durationAnnounced = true;
    writeOwnLine(Protocol::durationLine(m_facts.durationUs.value_or(-1)));
}

void ConversionReport::logLine(std::string_view line)
{
    while (!line.empty() && isLineEnd(line.back()))
        line.remove_suffix(1);
    const std::string_view text = trimmed(line);
    if (text.empty())
        return;
    m_recent.emplace_back(line);
    if (m_recent.size() > KeptLines)
        m_recent.pop_front();

    // FFmpeg describes its inputs in order; only the first is the source.
    if (startsWith(line, "Input #")) {
        m_section = startsWith(line, "Input #0,") ? Section::Input0 : Section::Other;
        return;
    }
    // An output's streams can also be listed as "Stream #0:", so the section must end here or they
    // would count as the source's.
    if (startsWith(line, "Output #") || startsWith(line, "Stream mapping:")) {
        m_section = Section::Other;
    } else if (m_section == Section::Input0) {
        if (startsWith(text, "Duration:") && !m_facts.durationUs) {
            auto clock = text.substr(9);
            // From "Duration: 00:01:30.50, start: 0.0" this leaves " 00:01:30.50"; a clock that
            // cannot be parsed becomes -1.
            clock = clock.substr(0, clock.find(','));
            const std::int64_t duration = Protocol::parseClock(clock).value_or(-1);
            // The window reckons in seconds, hence the conversion both ways; an unknown duration
            // stays -1 instead of passing through it.
            m_facts.durationUs =
                m_window.isWhole() || duration < 0 ? duration : std::llround(m_window.of(duration / 1e6) * 1e6);
            announceDuration();
        } else if (startsWith(text, "Stream #0:")) {
            m_facts.sawInputStreams = true;
            m_facts.inputHasVideo = m_facts.inputHasVideo || text.find(": Video: ") != std::string_view::npos;
            m_facts.inputHasAudio = m_facts.inputHasAudio || text.find(": Audio: ") != std::string_view::npos;
        }
    }

    if (text.find("No space left on device") != std::string_view::npos
        || text.find("Error writing trailer of ") != std::string_view::npos
        || text.find("Error closing file ") != std::string_view::npos)
        m_facts.writeFailed = true;
}

void ConversionReport::progressLine(std::string_view line)
{
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return;
    const auto key = trimmed(line.substr(0, equals));
    const auto value = trimmed(line.substr(equals + 1));
    if (key == "out_time_us") {
        std::int64_t micros = 0;
        const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), micros);
        // "N/A" until the first timestamp is known.
        if (error == std::errc() && ptr == value.data() + value.size())
            m_outTimeUs = std::max<std::int64_t>(0, micros);
    } else if (key == "total_size") {
        std::int64_t bytes = 0;
        const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), bytes);
        if (error == std::errc() && ptr == value.data() + value.size() && bytes >= 0)
            m_totalSize = bytes;
    } else if (key == "progress") {
        // A source without a readable header has no "Duration:" line at all.
        announceDuration();
        // This key closes a block, so the values stored from the lines before it are reported
        // together.
        if (m_outTimeUs) {
            std::int64_t written = *m_outTimeUs;
            const std::int64_t duration = m_facts.durationUs.value_or(-1);
            // With two passes over 10 s, 4 s into the second gives (1 * 10 + 4) / 2 = 7 s. The cap
            // at the duration keeps a pass from running into the next one's share.
            if (m_passCount > 1 && duration > 0)
                written = (m_passIndex * duration + std::min(written, duration)) / m_passCount;
            // An earlier pass writes nothing that stays.
            if (m_totalSize && m_passIndex + 1 == m_passCount)
                writeOwnLine(Protocol::sizeLine(*m_totalSize));
            writeOwnLine(Protocol::progressLine(written));
        }
        if (value == "end" && m_passIndex + 1 == m_passCount)
            writeOwnLine(Protocol::endLine());
    }
}
