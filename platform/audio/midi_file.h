#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <stdexcept>

namespace audio {

// A Standard MIDI File, validated, with its playing time.
struct MidiFile {
    // What the synthesizer is given: a clean format-0 SMF rebuilt from the
    // events read, every track merged into one in time order, one
    // End-of-Track at the end. Whatever the file's own layout (chunks
    // before the tracks, a header whose track count is wrong, more tracks
    // than a player takes), every accepted file sounds.
    QByteArray smf;
    int trackCount = 0;  // the track chunks the file holds
    // The name the first track gives itself at its start (the song's name,
    // by convention); empty for none.
    QString title;
    // The time of the last event of any track, End-of-Track included,
    // through the tempo map; never 0.
    std::chrono::milliseconds length{0};
};

// Why a file is not a usable MIDI file; the message is for the user.
class MidiFormatError : public std::runtime_error {
public:
    explicit MidiFormatError(const QString& cause) : std::runtime_error(cause.toStdString()), cause_(cause) {}
    const QString& cause() const { return cause_; }

private:
    QString cause_;
};

// True when the bytes start like an SMF ("MThd") or a RIFF RMID file.
bool looksLikeMidi(const QByteArray& head);

// No player renders more events than this in one second of playing time in
// real time; a file that asks for more is refused.
inline constexpr int kMaxEventsPerSecond = 20000;

// Reads an SMF, or an RMI file (RIFF "RMID" whose "data" chunk holds the
// SMF; chunks of odd size carry a pad byte; other chunks such as "LIST" may
// come first). Time and memory are linear in the file's size. Throws
// MidiFormatError.
MidiFile readMidiFile(const QByteArray& bytes);

}  // namespace audio
