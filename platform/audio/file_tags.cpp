/*
 * Gathers a file's title, artist, album, genre, track number, album artist, ReplayGain and cover
 * into one TrackTags. readFileTags first installs the text handler, then opens the file with
 * TagLib, takes the plain fields from the tag mainTag picks, and the rest from the file's property
 * map. The cover is looked for last: inside the file by its container type, then beside it, and
 * what is found goes through the cover cache. A file TagLib cannot open leaves the text fields
 * unset but may still get a cover.
 */
#include "platform/audio/file_tags.h"

#include "platform/audio/covers.h"
#include "platform/audio/replay_gain.h"

#include "platform/text/file_names.h"
#include "platform/text/legacy_text.h"


#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <mutex>

namespace audio {
namespace {

QString text(const TagLib::String& s)
{
    // Trimming makes a value of blanks alone empty, so the isEmpty tests on it treat it as absent.
    return QString::fromStdWString(s.toWString()).trimmed();
}

// TagLib's 8-bit text of unstated encoding, as the program reads it.
class LegacyText : public TagLib::ID3v2::Latin1StringHandler,
                   public TagLib::ID3v1::StringHandler,
                   public TagLib::RIFF::Info::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override
    {
        const QString decoded = legacyTagText(QByteArrayView(data.data(), data.size()));
        // The encoding must be named: TagLib takes a std::string as Latin-1 by default, and "ş",
        // bytes C5 9F in UTF-8, would become two characters.
        return TagLib::String(decoded.toStdString(), TagLib::String::UTF8);
    }
};

void useLegacyText()
{
    // The handlers are TagLib's process-wide state, so they are set once, whichever thread comes
    // first. TagLib keeps only the pointers, hence the static handler.
    static std::once_flag once;
    std::call_once(once, [] {
        static const LegacyText handler;
        TagLib::ID3v2::Tag::setLatin1StringHandler(&handler);
        TagLib::ID3v1::Tag::setStringHandler(&handler);
        TagLib::RIFF::Info::Tag::setStringHandler(&handler);
    });
}

QByteArray bytes(const TagLib::ByteVector& data)
{
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

// A front cover wins wherever it stands in the tag; otherwise the first picture with data does.
// With a back cover followed by a front cover, the front one is returned. A null tag gives no
// cover.
QByteArray id3Cover(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return {};
    QByteArray first;
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        // A frame filed under this ID need not be of the picture class, so the cast is checked.
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture)
            continue;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return bytes(picture->picture());
        if (first.isEmpty())
            first = bytes(picture->picture());
    }
    return first;
}

// The same choice as id3Cover, for the picture blocks that FLAC files and Xiph comments share.
QByteArray flacCover(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    QByteArray first;
    for (const TagLib::FLAC::Picture* picture : pictures) {
        if (picture->type() == TagLib::FLAC::Picture::FrontCover)
            return bytes(picture->data());
        if (first.isEmpty())
            first = bytes(picture->data());
    }
    return first;
}

QByteArray embeddedCover(TagLib::File* file)
{
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
        return id3Cover(mpeg->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        const QByteArray cover = flacCover(flac->pictureList());
        // The ID3v2 tag is asked only when FLAC's own pictures give nothing; it may be null, which
        // id3Cover accepts.
        return cover.isEmpty() ? id3Cover(flac->ID3v2Tag()) : cover;
    }
    if (auto* ogg = dynamic_cast<TagLib::Ogg::File*>(file))
        if (auto* comment = dynamic_cast<TagLib::Ogg::XiphComment*>(ogg->tag()))
            return flacCover(comment->pictureList());
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (TagLib::MP4::Tag* tag = mp4->tag(); tag && tag->contains("covr")) {
            // MP4 covers carry no front or back type, so the first one is taken.
            const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
            if (!covers.isEmpty())
                return bytes(covers.front().data());
        }
    }
    if (auto* asf = dynamic_cast<TagLib::ASF::File*>(file)) {
        if (TagLib::ASF::Tag* tag = asf->tag(); tag && tag->contains("WM/Picture")) {
            QByteArray first;
            for (const TagLib::ASF::Attribute& attribute : tag->attribute("WM/Picture")) {
                const TagLib::ASF::Picture picture = attribute.toPicture();
                if (!picture.isValid())
                    continue;
                if (picture.type() == TagLib::ASF::Picture::FrontCover)
                    return bytes(picture.picture());
                if (first.isEmpty())
                    first = bytes(picture.picture());
            }
            return first;
        }
    }
    return {};
}

// A property's first value, whatever the case of its name.
QString property(const TagLib::PropertyMap& properties, const char* name)
{
    for (const auto& [key, values] : properties)
        if (!values.isEmpty() && QString::fromStdString(key.to8Bit(true)).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return text(values.front());
    return {};
}

// An MP4 freeform atom's text ("----:com.apple.iTunes:name"), whatever
// the case of its name; TagLib leaves these out of its properties.
QString freeform(TagLib::MP4::File* file, const char* name)
{
    if (!file || !file->tag())
        return {};
    // An exact lookup would miss other spellings, so the items are walked: "REPLAYGAIN_TRACK_GAIN"
    // also finds an atom ending in "replaygain_track_gain".
    const QString wanted = QStringLiteral("----:com.apple.iTunes:") + QLatin1String(name);
    for (const auto& [key, item] : file->tag()->itemMap())
        if (QString::fromStdString(key.to8Bit(true)).compare(wanted, Qt::CaseInsensitive) == 0 &&
            !item.toStringList().isEmpty())
            return text(item.toStringList().front());
    return {};
}

// ReplayGain's track gain and peak from wherever the file keeps them: its
// main tags, an MP3's APE tag, an MP4's freeform atoms; or an Opus file's
// R128 gain.
std::optional<ReplayGain> readReplayGain(TagLib::File* file, const TagLib::PropertyMap& properties)
{
    QString gain = property(properties, "REPLAYGAIN_TRACK_GAIN");
    QString peak = property(properties, "REPLAYGAIN_TRACK_PEAK");
    // Each further source is tried only while the gain is empty, and replaces the peak too, so
    // that both come from the same place: a lone peak in the main tags is dropped for the APE
    // tag's pair.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file); gain.isEmpty() && mpeg && mpeg->hasAPETag()) {
        const TagLib::PropertyMap ape = mpeg->APETag()->properties();
        gain = property(ape, "REPLAYGAIN_TRACK_GAIN");
        peak = property(ape, "REPLAYGAIN_TRACK_PEAK");
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file); gain.isEmpty() && mp4) {
        gain = freeform(mp4, "REPLAYGAIN_TRACK_GAIN");
        peak = freeform(mp4, "REPLAYGAIN_TRACK_PEAK");
    }
    return replayGainFrom(gain, peak, property(properties, "R128_TRACK_GAIN"));
}

// The tag to read: TagLib's joined view of a file's tags, but for a WAV,
// whose view is its ID3v2 tag alone, the INFO list where that is empty.
const TagLib::Tag* mainTag(const TagLib::FileRef& ref)
{
    // An ID3v2 tag with content keeps precedence over INFO. The returned pointer belongs to the
    // file in `ref` and must not outlive it.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()))
        if (wav->hasInfoTag() && (!wav->hasID3v2Tag() || wav->ID3v2Tag()->isEmpty()))
            return wav->InfoTag();
    return ref.tag();
}

}  // namespace

TrackTags readFileTags(const QString& path, const QString& coverCache)
{
    // Must precede the FileRef, whose opening already parses tag text.
    useLegacyText();
    const QByteArray name = diskName(path);
    // False skips the audio properties, such as length and bit rate, which are not used here.
    TagLib::FileRef ref(name.constData(), false);
    TrackTags tags;
    if (const TagLib::Tag* tag = ref.isNull() ? nullptr : mainTag(ref)) {
        tags.title = text(tag->title());
        tags.artist = text(tag->artist());
        tags.album = text(tag->album());
        tags.genre = text(tag->genre());
        // Capped while still unsigned: 4294967295 becomes 100000, where a bare cast would give -1.
        // An unset track stays 0.
        tags.trackNumber = static_cast<int>(std::min(tag->track(), 100000u));
        const TagLib::PropertyMap properties = ref.file()->properties();
        tags.albumArtist = property(properties, "ALBUMARTIST");
        tags.replayGain = readReplayGain(ref.file(), properties);
    }
    QByteArray cover = ref.isNull() ? QByteArray() : embeddedCover(ref.file());
    // Embedded bytes that isPicture refuses are replaced, not kept as a last resort.
    if (!isPicture(cover))
        cover = pictureBeside(path);
    if (!cover.isEmpty())
        tags.coverFile = cachePicture(coverCache, cover);
    return tags;
}

}  // namespace audio
