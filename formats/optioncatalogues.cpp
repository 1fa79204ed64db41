/*
 * Builds the texts the window's drop-down lists offer, a fresh QStringList per call, with no state
 * kept between calls. Only the format list is assembled at run time, from the preset table; the
 * others are fixed literals. Position matters as much as text: a saved choice depends on an item's
 * place, so new items belong at the end, even where that breaks the numeric order.
 */
#include "optioncatalogues.h"

#include "presettable.h"

namespace OptionCatalogues {

QStringList formats()
{
    QStringList items{CustomFormat};
    // The custom item takes index 0, so the preset in table row n lands at index n + 1; an empty
    // table leaves the custom item alone.
    for (const Preset &preset : PresetTable::rows())
        items << preset.name;
    return items;
}

QStringList videoCodecs()
{
    // "copy" is no encoder: EstimateOutput takes the source stream's own bitrate for it.
    return {"4xm",        "8bps",     "asv1",       "asv2",        "camtasia",   "cinepak",        "cljr",
            "cyuv",       "dvvideo",  "ffv1",       "ffvhuff",     "flic",       "flv",            "h261",
            "h263",       "h263i",    "h263p",      "h264",        "huffyuv",    "idcinvideo",     "indeo3",
            "interplayvideo", "ljpeg", "loco",      "mdec",        "mjpeg",      "mjpegb",         "pgm",
            "pgmyuv",     "png",      "ppm",        "qdraw",       "qpeg",       "qtrle",          "rawvideo",
            "roqvideo",   "rpza",     "rv10",       "rv20",        "smc",        "snow",           "sp5x",
            "svq1",       "svq3",     "theora",     "truemotion1", "ultimotion", "vc9",            "vcr1",
            "vmdvideo",   "vp3",      "vqavideo",   "wmv1",        "wmv2",       "wmv3",           "wnv1",
            "xan_wc3",    "xl",       "xvid",       "zlib",        "mpeg1video", "mpeg2video",     "mpeg4",
            "mpegvideo",  "msmpeg4",  "msmpeg4v1",  "msmpeg4v2",   "msrle",      "msvideo1",       "mszh",
            "pam",        "pbm",
            // Appended after the first 72 so that a saved choice keeps its place.
            "hevc",       "vp8",      "vp9",        "av1",         "copy"};
}

QStringList videoBitrates()
{
    // Plain numbers in kbit/s, without a unit, because text such as "216" is what kilobits() can
    // parse (to 216000 bit/s); a suffix would make it return 0.
    return {"216", "360", "512", "768", "1000", "1200", "1500",
            "2000", "2500", "3000", "4000", "5000", "6000", "8000", "10000", "15000", "20000"};
}

QStringList audioCodecs()
{
    return {"ac3",           "aac",          "alac",          "amr_nb",        "mp2",           "mp3",
            "mp3adu",        "mp3on4",       "mace3",         "mace6",         "interplay_dpcm", "pcm_alaw",
            "pcm_mulaw",     "pcm_s16be",    "pcm_s16le",     "pcm_s8",        "pcm_u16be",     "pcm_u16le",
            "pcm_u8",        "adpcm_4xm",    "adpcm_adx",     "adpcm_ct",      "adpcm_ea",      "adpcm_ima_dk3",
            "adpcm_ima_dk4", "adpcm_ima_qt", "adpcm_ima_smjpeg", "adpcm_ima_wav", "adpcm_ima_ws", "adpcm_ms",
            "adpcm_swf",     "adpcm_xa",     "real_144",      "real_288",      "roq_dpcm",      "shorten",
            "sol_dpcm",      "sonic",        "wmav1",         "wmav2",         "ws_snd1",       "xan_dpcm",
            "sonicls",       "vmdaudio",     "g726",          "flac",
            "opus",          "vorbis",       "copy"};
}

QStringList audioBitrates()
{
    // 96, 160 and 320 stand after 512 on purpose: sorting would move "96" from index 8 to 3 and
    // shift the items behind it.
    return {"48", "64", "80", "128", "192", "256", "384", "512", "96", "160", "320"};
}

QStringList sampleRates()
{
    // In hertz, as the PCM estimate multiplies them: 44100 × 16 bits × 2 channels gives 1411200
    // bit/s.
    return {"8000", "22050", "44100", "48000"};
}

QStringList frameRates()
{
    return {"30", "29.97", "25", "24", "11", "50", "60"};
}

QStringList frameSizes()
{
    return {"128x96",  "176x144", "320x240",  "352x288",  "368x208",
            "640x480", "704x576", "800x600",  "1024x768", "1408x1152",
            "1280x720", "1920x1080", "2560x1440", "3840x2160"};
}

QStringList extensions()
{
    // Lower case with the dot, the form containerAudioCodec() looks up: ".mkv" finds vorbis, while
    // "mkv" would fall back to aac.
    return {".3g2", ".3gp",  ".aif", ".aifc", ".aiff", ".au",  ".avi", ".snd", ".asf", ".cda",
            ".dvr-ms", ".dv", ".flv", ".ivf", ".mpg",  ".mpeg", ".m1v", ".mp2", ".mp3", ".mp4",
            ".mpe", ".mpv2", ".m3u", ".mpa", ".mid",  ".midi", ".mov", ".ogg", ".qt",  ".ra",
            ".rm",  ".ram",  ".rmi", ".swf", ".wma",  ".wmv",  ".wm",  ".wav", ".wmz", ".wms",
            ".mkv", ".webm", ".m4a", ".m4v", ".flac", ".opus", ".ts"};
}

} // namespace OptionCatalogues
