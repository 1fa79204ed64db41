#include "threadlimit.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <string>

namespace {

/// An encoder that sizes its own threads from the processors it sees, whatever
/// FFmpeg's "-threads" says: its option list and the key that bounds them.
struct OwnThreads
{
    std::string_view encoder;
    std::string_view option;
    std::string_view key;
};

constexpr OwnThreads EncodersWithOwnThreads[] = {
    {"libx265", "-x265-params", "pools"},
    {"libsvtav1", "-svtav1-params", "lp"},
};

void insertAt(Translation &run, std::size_t position, std::initializer_list<std::string> words)
{
    run.arguments.insert(run.arguments.begin() + static_cast<std::ptrdiff_t>(position), words);
    if (run.destinationIndex && *run.destinationIndex >= position)
        *run.destinationIndex += words.size();
}

/// Where options for the output go: before the destination, else before the last word.
std::size_t outputOptionsEnd(const Translation &run)
{
    return run.destinationIndex.value_or(run.arguments.size() - 1);
}

/// Whether a "key=value:key=value" list sets key.
bool setsKey(std::string_view list, std::string_view key)
{
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string_view item = list.substr(start, end - start);
        if (item.substr(0, item.find('=')) == key)
            return true;
        start = end + 1;
    }
    return false;
}

bool precededByThreads(const std::vector<std::string> &arguments, std::size_t index)
{
    return index >= 2 && arguments[index - 2] == "-threads";
}

} // namespace

std::optional<int> AllowedThreads(std::string_view value)
{
    int threads = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), threads);
    if (error != std::errc() || end != value.data() + value.size() || threads < 1)
        return std::nullopt;
    return threads;
}

void LimitThreads(Translation &run, int threads)
{
    std::vector<std::string> &arguments = run.arguments;
    if (threads < 1 || arguments.empty())
        return;
    const std::string count = std::to_string(threads);

    for (const OwnThreads &own : EncodersWithOwnThreads) {
        if (std::find(arguments.begin(), arguments.end(), own.encoder) == arguments.end())
            continue;
        const std::string item = std::string(own.key) + '=' + count;
        const auto option = std::find(arguments.begin(), arguments.end(), own.option);
        if (option == arguments.end() || option + 1 == arguments.end()) {
            insertAt(run, outputOptionsEnd(run), {std::string(own.option), item});
        } else if (std::string &list = *(option + 1); !setsKey(list, own.key)) {
            // The last list given is the one the encoder takes, so the bound joins it.
            list += list.empty() ? item : ':' + item;
        }
    }

    // An output's options follow the last input: a "-threads" there is the encoders' already.
    bool encodersBound = false;
    for (std::size_t i = 0; i < outputOptionsEnd(run); ++i) {
        if (arguments[i] == "-i")
            encodersBound = false;
        else if (arguments[i] == "-threads")
            encodersBound = true;
    }
    if (!encodersBound)
        insertAt(run, outputOptionsEnd(run), {"-threads", count});

    // Every input's decoder; back to front, so that the positions still to visit stay true.
    std::optional<std::size_t> firstInput;
    for (std::size_t i = outputOptionsEnd(run); i-- > 0;) {
        if (arguments[i] != "-i")
            continue;
        if (precededByThreads(arguments, i)) {
            firstInput = i - 2;
        } else {
            insertAt(run, i, {"-threads", count});
            firstInput = i;
        }
    }
    // FFmpeg takes a global option wherever it stands; beside the first input it reads best.
    insertAt(run, firstInput.value_or(outputOptionsEnd(run)),
             {"-filter_threads", count, "-filter_complex_threads", count});
}
