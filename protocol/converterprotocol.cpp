/*
 * Builds the text lines of a converter's protocol and reads clock times back into microseconds.
 * Each builder goes through one helper that puts the marker first and a line end last, so a line
 * can be told from other output by its start. The parser works on views of the caller's text,
 * gives nothing for malformed input and keeps no state between calls.
 */
#include "converterprotocol.h"

#include <algorithm>

namespace velmora::protocol {

namespace {

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || isLineEnd(c);
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An empty argument adds no space either, so a bare word ends right at the line end. The argument
// goes in as it is: one holding a line end would split the line in two.
std::string ownLine(std::string_view word, std::string_view argument = {})
{
    std::string line(Marker);
    line += word;
    if (!argument.empty()) {
        line += ' ';
        line += argument;
    }
    line += '\n';
    return line;
}

// A whole number of at most 18 digits, which cannot overflow; nothing else.
std::optional<std::int64_t> parseCount(std::string_view text)
{
    text = trimmed(text);
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

std::string durationLine(std::int64_t microseconds)
{
    return ownLine(DurationWord, std::to_string(microseconds));
}

std::string progressLine(std::int64_t microseconds)
{
    return ownLine(ProgressWord, std::to_string(microseconds));
}

std::string sizeLine(std::int64_t bytes)
{
    return ownLine(SizeWord, std::to_string(bytes));
}

std::string endLine()
{
    return ownLine(EndWord);
}

std::string copiedLine(std::string_view what)
{
    return ownLine(CopiedWord, what);
}

std::string ceilingLine(std::int64_t bitsPerSecond, std::int64_t bufferBits)
{
    return ownLine(CeilingWord, std::to_string(bitsPerSecond) + ' ' + std::to_string(bufferBits));
}

// Gives the reason twice, on a marked line and then as plain text. Trimming comes before the
// replacement, or line ends at the edges would stay as spaces; inner ones become spaces so that
// each copy keeps to one line.
std::string reasonLines(std::string_view reason)
{
    std::string text(trimmed(reason));
    std::replace_if(text.begin(), text.end(), isLineEnd, ' ');
    return ownLine(ReasonWord, text) + text + '\n';
}

// Reads hours:minutes:seconds with an optional fraction: "00:02:05.48" is 125 s and 480000 µs, so
// 125480000. Text without two colons, such as "N/A", gives nothing.
std::optional<std::int64_t> parseClock(std::string_view text)
{
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const size_t firstColon = text.find(':');
    if (firstColon == std::string_view::npos || firstColon == 0)
        return std::nullopt;
    const size_t secondColon = text.find(':', firstColon + 1);
    if (secondColon == std::string_view::npos)
        return std::nullopt;
    const auto hours = parseCount(text.substr(0, firstColon));
    const auto minutes = parseCount(text.substr(firstColon + 1, secondColon - firstColon - 1));
    if (!hours || !minutes || *minutes > 59)
        return std::nullopt;

    std::string_view secondsText = text.substr(secondColon + 1);
    std::string_view fractionText;
    if (const size_t dot = secondsText.find('.'); dot != std::string_view::npos) {
        fractionText = secondsText.substr(dot + 1);
        secondsText = secondsText.substr(0, dot);
    }
    const auto seconds = parseCount(secondsText);
    if (!seconds || *seconds > 59)
        return std::nullopt;
    std::int64_t micro = 0;
    // The first decimal is worth 100000 µs; after six the scale reaches 0, so further digits are
    // checked but add nothing.
    std::int64_t scale = 100000;
    for (char c : fractionText) {
        if (!isDigit(c))
            return std::nullopt;
        micro += (c - '0') * scale;
        scale /= 10;
    }
    // Tested only here, so a malformed negative time still gives nothing, while a valid one counts
    // as 0.
    if (negative)
        return 0;
    return ((*hours * 60 + *minutes) * 60 + *seconds) * 1000000 + micro;
}

} // namespace velmora::protocol
