#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

/// The encoders one FFmpeg offers, each with the codec it writes
/// ("libxvid" writes "mpeg4"; "mpeg4" writes "mpeg4").
class EncoderSet
{
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    /// An empty set: no encoder is available.
    EncoderSet() = default;
    explicit EncoderSet(Map encoders);

    /// A set learnt from `load` on its first query only. Asking FFmpeg for its
    /// encoders costs a process start, and most command lines never need the answer.
    static EncoderSet deferred(std::function<Map()> load);

    bool contains(std::string_view encoder) const;
    /// The codec that `encoder` writes, or nothing when it is no encoder of this set.
    std::optional<std::string> codecOf(std::string_view encoder) const;
    /// Whether the set has been learnt; a deferred set that was never queried has not.
    bool isLoaded() const { return m_encoders.has_value(); }

private:
    const Map &encoders() const;

    mutable std::optional<Map> m_encoders;
    std::function<Map()> m_load;
};

/// Reads the listing printed by `ffmpeg -encoders`: one encoder per line after
/// the "------" rule, as flags, name and a description that ends in
/// "(codec NAME)" when the codec is named differently from the encoder.
EncoderSet::Map ParseEncoderList(std::string_view listing);
