// The entry of the FFmpeg module, which the media module loads the first
// time a file needs it, so that start-up, idle memory and the dedicated
// decoders' files do not pay for FFmpeg's libraries.

#include "platform/audio/ffmpeg_decoder.h"

extern "C" __attribute__((visibility("default"))) audio::DecoderOpener* ezgilik_create_ffmpeg_decoders()
{
    return audio::createFfmpegDecoders().release();
}
