#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Makes audio files for tests with the usual tools (sox, lame).
namespace fixtures {

// A sine tone: `seconds` long at `hz`, amplitude 0.5, 16-bit stereo WAV.
QString sineWav(const QString& dir, const QString& name, int hz, double seconds, int rate = 44100);
// The WAV encoded as a 192 kbps MP3 by lame, with lame's tag options
// (such as "--tt", TITLE) read as UTF-8.
QString mp3From(const QString& wav, const QString& mp3, const QStringList& tags = {});
// The file at `input` encoded by ffmpeg into `output`, with ffmpeg's
// output options (codec, "-metadata title=...") before the name.
QString ffmpegFrom(const QString& input, const QString& output, const QStringList& options);
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes);

}  // namespace fixtures
