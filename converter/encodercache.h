#pragma once

#include <functional>
#include <string>

/// What `ffmpeg -encoders` printed, from a cache file when it was printed for this very
/// FFmpeg, else from `ask`, whose answer is then kept. Asking costs one more program start
/// per conversion, as long as the conversion itself for a short file; the cache makes a
/// conversion that succeeds start FFmpeg once.
///
/// The cache notices a new FFmpeg: its key is the identity (device, inode, size and
/// modification time) of the program and of every libavcodec in the system's library
/// folders, so an upgrade or a swap of the codec library (the "extra" variant) asks again.
/// Where no cache folder can be written, `ask` is asked every time.
std::string CachedEncoderListing(const std::string &ffmpegPath, const std::function<std::string()> &ask);

/// The cache file: $XDG_CACHE_HOME/velmora/ffmpeg-encoders, or ~/.cache/velmora/...;
/// empty when neither variable is set.
std::string EncoderCacheFile();

/// The key of ffmpegPath's identity as the cache keeps it; empty when it cannot be read.
std::string EncoderCacheKey(const std::string &ffmpegPath);
