/*
 * Assembles MIDI files from the inside out: events are joined into one byte string, track() wraps
 * them in a chunk, smf() puts the header before the tracks, and rmi() wraps the result in RIFF.
 * MIDI numbers are written high byte first by be(), RIFF sizes low byte first by le32().
 */
#include "tests/support/midi_bytes.h"

namespace midibytes {
namespace {

QByteArray be(std::uint32_t value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

QByteArray le32(std::uint32_t value)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

}  // namespace

// Seven bits per byte, highest group first, with the top bit set on all but the last byte. 480 is
// 3 * 128 + 96 and becomes 83 60; 0 still gives one byte. Values from 2^28 up would take five
// bytes, while MIDI files allow four.
QByteArray vlq(std::uint32_t value)
{
    QByteArray out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7)
        out.prepend(static_cast<char>((value & 0x7F) | 0x80));
    return out;
}

QByteArray meta(std::uint32_t delta, std::uint8_t type, const QByteArray& data)
{
    return vlq(delta) + QByteArray(1, '\xFF') + QByteArray(1, static_cast<char>(type)) +
           vlq(static_cast<std::uint32_t>(data.size())) + data;
}

QByteArray tempo(std::uint32_t delta, std::uint32_t microsecondsPerBeat)
{
    return meta(delta, 0x51, be(microsecondsPerBeat, 3));
}

QByteArray endOfTrack(std::uint32_t delta)
{
    return meta(delta, 0x2F, {});
}

QByteArray note(std::uint32_t delta, std::uint8_t key, std::uint32_t length)
{
    // The delta of the next event counts from the note off, so a note moves the track on by delta
    // + length. The key must be below 128, as a set top bit marks a status byte.
    return vlq(delta) + QByteArray("\x90", 1) + QByteArray(1, static_cast<char>(key)) + QByteArray("\x64", 1) +
           vlq(length) + QByteArray("\x80", 1) + QByteArray(1, static_cast<char>(key)) + QByteArray("\x40", 1);
}

QByteArray track(const QByteArray& events)
{
    return "MTrk" + be(static_cast<std::uint32_t>(events.size()), 4) + events;
}

QByteArray smf(std::uint16_t format, std::uint16_t division, const QList<QByteArray>& tracks)
{
    QByteArray out = "MThd" + be(6, 4) + be(format, 2) + be(static_cast<std::uint32_t>(tracks.size()), 2) +
                     be(division, 2);
    for (const QByteArray& t : tracks)
        out += t;
    return out;
}

QByteArray rmi(const QByteArray& smf)
{
    const QByteArray info = "INFOINAM" + le32(5) + QByteArray("Song\0", 5) + QByteArray(1, '\0');  // odd: padded
    // The INFO data is 4 + 4 + 4 + 5 = 17 bytes plus the padding byte, which the size leaves out.
    // A reader has to step over that byte to find "data".
    QByteArray body = "RMID" + QByteArray("LIST") + le32(static_cast<std::uint32_t>(info.size() - 1)) + info;
    body += "data" + le32(static_cast<std::uint32_t>(smf.size())) + smf;
    if (smf.size() & 1)
        body += '\0';
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

QByteArray simpleSong(int beats)
{
    QByteArray events = tempo(0, 500000);
    events += vlq(0) + QByteArray("\xC0\x13", 2);  // church organ: a steady tone
    // With 4 beats the note lasts 1920 ticks, which is 2000 ms at 480 ticks and 500000
    // microseconds per beat.
    events += note(0, 60, static_cast<std::uint32_t>(beats * 480));
    events += endOfTrack(0);
    return smf(0, 480, {track(events)});
}

}  // namespace midibytes
