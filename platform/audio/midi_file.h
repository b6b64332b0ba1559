#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <stdexcept>

namespace audio {

// A Standard MIDI File, validated, with its playing time.
struct MidiFile {
    // The bare SMF: for an RMI file, the content of its "data" chunk.
    QByteArray smf;
    int trackCount = 0;
    // The time of the last event of any track, End-of-Track included,
    // through the tempo map.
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

// Reads an SMF, or an RMI file (RIFF "RMID" whose "data" chunk holds the
// SMF; chunks of odd size carry a pad byte; other chunks such as "LIST" may
// come first). Throws MidiFormatError.
MidiFile readMidiFile(const QByteArray& bytes);

}  // namespace audio
