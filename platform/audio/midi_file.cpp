#include "platform/audio/midi_file.h"

#include "platform/audio/decoder.h"
#include "platform/text/legacy_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <queue>
#include <vector>

namespace audio {
namespace {

constexpr std::uint32_t kDefaultTempoUs = 500000;  // 120 beats per minute
// The header's track count is 16 bits; no file holds more tracks.
constexpr int kMaxTracks = 65535;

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

int channelDataBytes(std::uint8_t status)
{
    return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
}

// One event of a track, with running status resolved.
struct Event {
    std::uint64_t tick = 0;
    std::uint8_t status = 0;   // 0x80-0xEF, 0xF0, 0xF7 or 0xFF
    std::uint8_t metaType = 0; // for 0xFF
    const char* data = nullptr;
    std::uint32_t size = 0;    // bytes at data
};

// Walks one track's events in order; throws on a malformed event.
class TrackCursor {
public:
    TrackCursor(const char* begin, std::size_t size) : reader_(begin, size) {}

    // The next event, or false at the track's end (its bytes or its
    // End-of-Track).
    bool next(Event& event)
    {
        if (ended_ || reader_.atEnd())
            return false;
        tick_ += reader_.vlq();
        event.tick = tick_;
        std::uint8_t status = reader_.u8();
        if (status < 0x80) {
            if (running_ == 0)
                throw MidiFormatError(QStringLiteral("geçersiz MIDI olayı"));
            event.status = running_;
            event.data = reader_.here() - 1;
            event.size = static_cast<std::uint32_t>(channelDataBytes(running_));
            reader_.skip(event.size - 1);
        } else if (status == 0xFF) {
            event.status = status;
            event.metaType = reader_.u8();
            event.size = reader_.vlq();
            event.data = reader_.here();
            reader_.skip(event.size);
            ended_ = event.metaType == 0x2F;
        } else if (status == 0xF0 || status == 0xF7) {
            event.status = status;
            event.size = reader_.vlq();
            event.data = reader_.here();
            reader_.skip(event.size);
            running_ = 0;
        } else if (status >= 0xF1) {
            throw MidiFormatError(QStringLiteral("geçersiz MIDI olayı"));
        } else {
            running_ = status;
            event.status = status;
            event.data = reader_.here();
            event.size = static_cast<std::uint32_t>(channelDataBytes(status));
            reader_.skip(event.size);
        }
        return true;
    }

private:
    Reader reader_;
    std::uint64_t tick_ = 0;
    std::uint8_t running_ = 0;
    bool ended_ = false;
};

struct TrackBytes {
    const char* begin;
    std::size_t size;
};

struct Tempo {
    std::uint64_t tick;
    std::uint32_t usPerBeat;
};

// Ticks to microseconds through the tempo map, for ticks that never
// decrease from one call to the next.
class Clock {
public:
    Clock(std::uint16_t division, const std::vector<Tempo>& tempos) : division_(division), tempos_(tempos)
    {
        if (division & 0x8000) {
            // SMPTE: frames per second and ticks per frame; tempo does not
            // apply.
            const int fps = -static_cast<std::int8_t>(division >> 8);
            const int ticksPerFrame = division & 0xFF;
            if (fps <= 0 || ticksPerFrame == 0)
                throw MidiFormatError(QStringLiteral("geçersiz zaman bölümü"));
            usPerTick_ = 1e6L / ((fps == 29 ? 29.97L : fps) * ticksPerFrame);
        } else if (division == 0) {
            throw MidiFormatError(QStringLiteral("geçersiz zaman bölümü"));
        }
    }

    // As a long double, to keep absurd files finite.
    long double us(std::uint64_t tick)
    {
        if (division_ & 0x8000)
            return tick * usPerTick_;
        while (next_ < tempos_.size() && tempos_[next_].tick < tick) {
            advance(tempos_[next_].tick);
            tempo_ = tempos_[next_++].usPerBeat;
        }
        advance(tick);
        return at_;
    }

private:
    void advance(std::uint64_t tick)
    {
        at_ += static_cast<long double>(tick - tick_) * tempo_ / division_;
        tick_ = tick;
    }

    std::uint16_t division_;
    const std::vector<Tempo>& tempos_;
    long double usPerTick_ = 0;
    std::size_t next_ = 0;
    std::uint64_t tick_ = 0;
    std::uint32_t tempo_ = kDefaultTempoUs;
    long double at_ = 0;
};

// The first pass: checks every event, collects the tempo map; returns the
// tick of the last event of the track.
std::uint64_t scanTrack(const TrackBytes& bytes, std::vector<Tempo>& tempos)
{
    TrackCursor cursor(bytes.begin, bytes.size);
    const std::size_t firstOfTrack = tempos.size();
    std::uint64_t endTick = 0;
    Event event;
    while (cursor.next(event)) {
        endTick = event.tick;
        if (event.status != 0xFF || event.metaType != 0x51)
            continue;
        if (event.size != 3)
            throw MidiFormatError(QStringLiteral("geçersiz tempo"));
        const auto* d = reinterpret_cast<const std::uint8_t*>(event.data);
        const std::uint32_t tempo = std::uint32_t(d[0]) << 16 | std::uint32_t(d[1]) << 8 | d[2];
        if (tempo == 0)
            throw MidiFormatError(QStringLiteral("tempo sıfır"));
        // Of several changes at one tick the last holds.
        if (tempos.size() > firstOfTrack && tempos.back().tick == event.tick)
            tempos.back().usPerBeat = tempo;
        else
            tempos.push_back({event.tick, tempo});
    }
    return endTick;
}

// Writes the rebuilt file into a buffer sized for the worst case: an event
// grows by at most half (running status written out), the header and the
// closing End-of-Track are added.
class SmfWriter {
public:
    explicit SmfWriter(std::size_t trackBytes)
        : bytes_(static_cast<qsizetype>(22 + trackBytes + trackBytes / 2 + 8), Qt::Uninitialized),
          at_(bytes_.data() + 22)
    {
    }

    void vlq(std::uint32_t value)
    {
        char reversed[4];
        int n = 0;
        reversed[n++] = static_cast<char>(value & 0x7F);
        while ((value >>= 7) != 0)
            reversed[n++] = static_cast<char>((value & 0x7F) | 0x80);
        while (n > 0)
            *at_++ = reversed[--n];
    }
    void byte(std::uint8_t value) { *at_++ = static_cast<char>(value); }
    void raw(const char* data, std::uint32_t size)
    {
        if (size > 16) {
            std::memcpy(at_, data, size);
            at_ += size;
            return;
        }
        for (std::uint32_t i = 0; i < size; ++i)
            *at_++ = data[i];
    }

    // The file: a format-0 header and the one track written.
    QByteArray finish(std::uint16_t division)
    {
        const auto trackLength = static_cast<std::uint32_t>(at_ - (bytes_.data() + 22));
        char* h = bytes_.data();
        std::memcpy(h, "MThd\0\0\0\6\0\0\0\1", 12);
        h[12] = static_cast<char>(division >> 8);
        h[13] = static_cast<char>(division & 0xFF);
        std::memcpy(h + 14, "MTrk", 4);
        for (int i = 0; i < 4; ++i)
            h[18 + i] = static_cast<char>((trackLength >> (8 * (3 - i))) & 0xFF);
        bytes_.resize(22 + static_cast<qsizetype>(trackLength));
        return std::move(bytes_);
    }

private:
    QByteArray bytes_;
    char* at_;
};

// The first track's Sequence/Track Name event at its start, if any.
QString songName(const TrackBytes& first)
{
    TrackCursor cursor(first.begin, first.size);
    Event event;
    while (cursor.next(event) && event.tick == 0)
        if (event.status == 0xFF && event.metaType == 0x03)
            return legacyTagText(QByteArrayView(event.data, event.size));
    return {};
}

// Merges the tracks into one, in time order (at equal times, the earlier
// track first), without running status, and ends it at `endTick`. On the
// way, refuses a file with more events in one second of playing time than a
// synthesizer renders in real time.
QByteArray rebuild(const std::vector<TrackBytes>& tracks, std::uint16_t division, const std::vector<Tempo>& tempos,
                   std::uint64_t endTick)
{
    struct Head {
        std::uint64_t tick;
        std::size_t track;
        bool operator>(const Head& other) const
        {
            return tick != other.tick ? tick > other.tick : track > other.track;
        }
    };
    std::vector<TrackCursor> cursors;
    std::vector<Event> pending(tracks.size());
    cursors.reserve(tracks.size());
    std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
    std::size_t trackBytes = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        cursors.emplace_back(tracks[i].begin, tracks[i].size);
        trackBytes += tracks[i].size;
        if (cursors[i].next(pending[i]))
            heads.push({pending[i].tick, i});
    }

    SmfWriter out(trackBytes);
    Clock clock(division, tempos);
    std::uint64_t tick = 0;
    std::uint64_t second = 0;
    int inSecond = 0;
    while (!heads.empty()) {
        const std::size_t track = heads.top().track;
        heads.pop();
        const Event& e = pending[track];
        if (!(e.status == 0xFF && e.metaType == 0x2F)) {
            if (e.tick != tick || inSecond == 0) {
                const auto at = static_cast<std::uint64_t>(clock.us(e.tick) / 1e6L);
                if (at != second) {
                    second = at;
                    inSecond = 0;
                }
            }
            if (++inSecond > kMaxEventsPerSecond)
                throw MidiFormatError(QStringLiteral("olaylar çalınamayacak kadar sık"));
            // Each delta fits: it is no longer than the delta of the track
            // the event came from.
            out.vlq(static_cast<std::uint32_t>(e.tick - tick));
            tick = e.tick;
            out.byte(e.status);
            if (e.status == 0xFF) {
                out.byte(e.metaType);
                out.vlq(e.size);
                out.raw(e.data, e.size);
            } else if (e.status == 0xF0 || e.status == 0xF7) {
                out.vlq(e.size);
                out.raw(e.data, e.size);
            } else {
                for (std::uint32_t i = 0; i < e.size; ++i)
                    out.byte(static_cast<std::uint8_t>(e.data[i] & 0x7F));
            }
        }
        if (cursors[track].next(pending[track]))
            heads.push({pending[track].tick, track});
    }
    out.vlq(static_cast<std::uint32_t>(endTick - tick));
    out.raw("\xFF\x2F\x00", 3);
    return out.finish(division);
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
    const QByteArray smf = bytes.startsWith("RIFF") ? unwrapRmid(bytes) : bytes;

    Reader file(smf.constData(), static_cast<std::size_t>(smf.size()));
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

    std::vector<TrackBytes> tracks;
    std::vector<Tempo> tempos;
    std::uint64_t endTick = 0;
    while (file.left() >= 8) {
        const QByteArray id = file.tag();
        const std::uint32_t length = file.be(4);
        if (length > file.left())
            throw MidiFormatError(QStringLiteral("parça dosyadan uzun"));
        if (id == "MTrk") {
            if (tracks.size() == kMaxTracks)
                throw MidiFormatError(QStringLiteral("parça sayısı çok büyük"));
            tracks.push_back({file.here(), length});
            endTick = std::max(endTick, scanTrack(tracks.back(), tempos));
        }
        file.skip(length);
    }
    if (tracks.empty())
        throw MidiFormatError(QStringLiteral("MIDI dosyasında parça yok"));
    // Across tracks, changes at one tick keep the order of their tracks.
    const auto earlier = [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; };
    if (!std::is_sorted(tempos.begin(), tempos.end(), earlier))
        std::stable_sort(tempos.begin(), tempos.end(), earlier);

    const long double ms = Clock(division, tempos).us(endTick) / 1000.0L;
    if (ms > kMaxLengthMs)
        throw MidiFormatError(QStringLiteral("çalma süresi çok uzun"));
    const auto lengthMs = static_cast<std::int64_t>(ms + 0.5L);
    if (lengthMs == 0)
        throw MidiFormatError(QStringLiteral("içinde ses yok"));

    MidiFile midi;
    midi.trackCount = static_cast<int>(tracks.size());
    midi.title = songName(tracks.front());
    midi.length = std::chrono::milliseconds(lengthMs);
    midi.smf = rebuild(tracks, division, tempos, endTick);
    return midi;
}

}  // namespace audio
