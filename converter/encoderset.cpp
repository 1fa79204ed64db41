/*
 * Maps encoder names to codec names, from a map given at construction or from a load function run
 * on the first query. Both queries go through encoders(), which keeps the loaded map even when it
 * is empty, so the load is not repeated. ParseEncoderList builds such a map from a printed
 * listing.
 */
#include "encoderset.h"

#include <sstream>
#include <utility>

EncoderSet::EncoderSet(Map encoders)
    : m_encoders(std::move(encoders))
{
}

EncoderSet EncoderSet::deferred(std::function<Map()> load)
{
    EncoderSet set;
    set.m_load = std::move(load);
    return set;
}

const EncoderSet::Map &EncoderSet::encoders() const
{
    if (!m_encoders)
        m_encoders = m_load ? m_load() : Map{};
    return *m_encoders;
}

bool EncoderSet::contains(std::string_view encoder) const
{
    return encoders().find(encoder) != encoders().end();
}

std::optional<std::string> EncoderSet::codecOf(std::string_view encoder) const
{
    const auto found = encoders().find(encoder);
    if (found == encoders().end())
        return std::nullopt;
    return found->second;
}

EncoderSet::Map ParseEncoderList(std::string_view listing)
{
    EncoderSet::Map encoders;
    std::istringstream lines{std::string(listing)};
    std::string line;
    bool pastRule = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The legend above the rule has lines such as "V..... = Video", which would pass the
        // six-flag test below.
        if (!pastRule) {
            pastRule = line.find("------") != std::string::npos;
            continue;
        }
        std::istringstream fields(line);
        std::string flags;
        std::string name;
        if (!(fields >> flags >> name) || flags.size() != 6)
            continue;
        std::string codec = name;
        static constexpr std::string_view codecMark = "(codec ";
        const auto mark = line.rfind(codecMark);
        if (mark != std::string::npos && line.back() == ')') {
            // For a line ending in "(codec mpeg4)", begin lies just past the mark and the length
            // leaves out the closing bracket, giving "mpeg4".
            const auto begin = mark + codecMark.size();
            codec = line.substr(begin, line.size() - 1 - begin);
        }
        // emplace keeps the first entry if a name is listed twice.
        encoders.emplace(std::move(name), std::move(codec));
    }
    return encoders;
}
