#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

// Builds small Standard MIDI Files and RMI files for tests.
namespace midibytes {

QByteArray vlq(std::uint32_t value);
// A meta event: delta, FF, type, length, data.
QByteArray meta(std::uint32_t delta, std::uint8_t type, const QByteArray& data);
QByteArray tempo(std::uint32_t delta, std::uint32_t microsecondsPerBeat);
QByteArray endOfTrack(std::uint32_t delta);
// Note on, then note off `length` ticks later, on channel 0.
QByteArray note(std::uint32_t delta, std::uint8_t key, std::uint32_t length);
QByteArray track(const QByteArray& events);
QByteArray smf(std::uint16_t format, std::uint16_t division, const QList<QByteArray>& tracks);
// RIFF RMID around an SMF, with a LIST chunk of odd size before "data".
QByteArray rmi(const QByteArray& smf);

// One track at 120 beats per minute, 480 ticks per beat, playing middle C
// and a fifth for `beats` beats: (beats * 500) ms long.
QByteArray simpleSong(int beats);

}  // namespace midibytes
