#include "platform/audio/midi_file.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace audio {
namespace {

constexpr std::int64_t kDefaultTempoUs = 500000;  // 120 beats per minute
constexpr std::int64_t kMaxLengthMs = INT32_MAX;

// Reads big- or little-endian numbers from a byte range with bounds checks.
class Reader {
public:
    Reader(const char* begin, std::size_t size) : data_(reinterpret_cast<const std::uint8_t*>(begin)), size_(size) {}

    std::size_t left() const { return size_ - pos_; }
    bool atEnd() const { return pos_ >= size_; }

    std::uint8_t u8()
    {
        need(1);
        return data_[pos_++];
    }
    std::uint32_t be(int bytes)
    {
        need(static_cast<std::size_t>(bytes));
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | data_[pos_++];
        return v;
    }
    std::uint32_t le32()
    {
        need(4);
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return v;
    }
    // A variable-length quantity of at most four bytes.
    std::uint32_t vlq()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = u8();
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return v;
        }
        throw MidiFormatError(QStringLiteral("geçersiz zaman değeri"));
    }
    QByteArray tag()
    {
        need(4);
        QByteArray t(reinterpret_cast<const char*>(data_ + pos_), 4);
        pos_ += 4;
        return t;
    }
    void skip(std::size_t n)
    {
        need(n);
        pos_ += n;
    }
    const char* here() const { return reinterpret_cast<const char*>(data_ + pos_); }

private:
    void need(std::size_t n) const
    {
        if (n > size_ - pos_)
            throw MidiFormatError(QStringLiteral("dosya beklenenden kısa"));
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Walks one track's events, collecting tempo changes by tick; returns the
// tick of its last event.
std::uint64_t scanTrack(Reader track, std::multimap<std::uint64_t, std::uint32_t>& tempos)
{
    std::uint64_t endTick = 0;
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!track.atEnd()) {
        tick += track.vlq();
        std::uint8_t status = track.u8();
        if (status < 0x80) {
            if (running == 0)
                throw MidiFormatError(QStringLiteral("geçersiz MIDI olayı"));
            status = running;
            track.skip((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 0 : 1);
        } else if (status == 0xFF) {
            const std::uint8_t type = track.u8();
            const std::uint32_t length = track.vlq();
            if (type == 0x51) {
                if (length != 3)
                    throw MidiFormatError(QStringLiteral("geçersiz tempo"));
                const std::uint32_t tempo = track.be(3);
                if (tempo == 0)
                    throw MidiFormatError(QStringLiteral("tempo sıfır"));
                tempos.emplace(tick, tempo);
            } else {
                track.skip(length);
            }
            endTick = tick;
            if (type == 0x2F)
                break;  // End of Track
            continue;
        } else if (status == 0xF0 || status == 0xF7) {
            track.skip(track.vlq());
            running = 0;
        } else if (status >= 0xF1) {
            throw MidiFormatError(QStringLiteral("geçersiz MIDI olayı"));
        } else {
            running = status;
            track.skip((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2);
        }
        endTick = tick;
    }
    return endTick;
}

std::int64_t ticksToMs(std::uint64_t endTick, std::uint16_t division,
                       const std::multimap<std::uint64_t, std::uint32_t>& tempos)
{
    // Time in microseconds, as a long double to keep absurd files finite.
    long double us = 0;
    if (division & 0x8000) {
        // SMPTE: frames per second and ticks per frame; tempo does not apply.
        const int fps = -static_cast<std::int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if (fps <= 0 || ticksPerFrame == 0)
            throw MidiFormatError(QStringLiteral("geçersiz zaman bölümü"));
        const long double framesPerSecond = fps == 29 ? 29.97L : fps;
        us = endTick * 1e6L / (framesPerSecond * ticksPerFrame);
    } else {
        if (division == 0)
            throw MidiFormatError(QStringLiteral("geçersiz zaman bölümü"));
        std::uint64_t tick = 0;
        std::uint32_t tempo = kDefaultTempoUs;
        for (const auto& [at, newTempo] : tempos) {
            if (at >= endTick)
                break;
            us += static_cast<long double>(at - tick) * tempo / division;
            tick = at;
            tempo = newTempo;
        }
        us += static_cast<long double>(endTick - tick) * tempo / division;
    }
    const long double ms = us / 1000.0L;
    if (ms > kMaxLengthMs)
        throw MidiFormatError(QStringLiteral("çalma süresi çok uzun"));
    return static_cast<std::int64_t>(ms + 0.5L);
}

QByteArray unwrapRmid(const QByteArray& bytes)
{
    Reader riff(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    riff.skip(12);  // "RIFF", size, "RMID"
    while (riff.left() >= 8) {
        const QByteArray id = riff.tag();
        const std::uint32_t size = riff.le32();
        if (size > riff.left())
            throw MidiFormatError(QStringLiteral("RIFF bölümünün boyu dosyayı aşıyor"));
        if (id == "data")
            return QByteArray(riff.here(), static_cast<qsizetype>(size));
        riff.skip(size);
        if ((size & 1) && !riff.atEnd())
            riff.skip(1);
    }
    throw MidiFormatError(QStringLiteral("RMI dosyasında MIDI verisi yok"));
}

}  // namespace

bool looksLikeMidi(const QByteArray& head)
{
    return head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID");
}

MidiFile readMidiFile(const QByteArray& bytes)
{
    MidiFile midi;
    midi.smf = bytes.startsWith("RIFF") ? unwrapRmid(bytes) : bytes;

    Reader file(midi.smf.constData(), static_cast<std::size_t>(midi.smf.size()));
    if (file.left() < 4 || file.tag() != "MThd")
        throw MidiFormatError(QStringLiteral("MIDI başlığı yok"));
    const std::uint32_t headerLength = file.be(4);
    if (headerLength < 6)
        throw MidiFormatError(QStringLiteral("MIDI başlığı kısa"));
    const std::uint16_t format = static_cast<std::uint16_t>(file.be(2));
    file.skip(2);  // the declared track count; the chunks are what counts
    const std::uint16_t division = static_cast<std::uint16_t>(file.be(2));
    file.skip(headerLength - 6);
    if (format > 2)
        throw MidiFormatError(QStringLiteral("bilinmeyen MIDI biçimi"));

    std::multimap<std::uint64_t, std::uint32_t> tempos;
    std::uint64_t endTick = 0;
    while (file.left() >= 8) {
        const QByteArray id = file.tag();
        const std::uint32_t length = file.be(4);
        if (length > file.left())
            throw MidiFormatError(QStringLiteral("parça dosyadan uzun"));
        if (id == "MTrk") {
            endTick = std::max(endTick, scanTrack(Reader(file.here(), length), tempos));
            ++midi.trackCount;
        }
        file.skip(length);
    }
    if (midi.trackCount == 0)
        throw MidiFormatError(QStringLiteral("MIDI dosyasında parça yok"));
    midi.length = std::chrono::milliseconds(ticksToMs(endTick, division, tempos));
    return midi;
}

}  // namespace audio
