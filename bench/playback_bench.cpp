// Playback benchmarks, run by bench/run-media.
//   playback_bench play FILE SECONDS   the whole program path: the real main
//                                       window plays FILE; prints the CPU share
//                                       and the resident memory while playing
//   playback_bench decode FILE          decodes FILE (MP3, or FFmpeg's kinds) to nothing;
//                                       prints the CPU time
//   playback_bench render FILE          renders a MIDI file; prints times real time
//   playback_bench latency FILE         from Play to the first audio the sink
//                                       played, over several runs
//   playback_bench open FILE            the time an open takes on the calling
//                                       (the window's) thread
//   playback_bench soak N FILE...       N track transitions through the real
//                                       window: the end-of-track advance and
//                                       double clicks; prints resident memory,
//                                       open descriptors and threads every 100

#include "ui/main_window/unit1.h"
#include "platform/audio/decoder_opener.h"
#include "platform/audio/full_scale.h"
#include "platform/audio/file_media_devices.h"
#include "platform/audio/midi_decoder.h"
#include "platform/audio/midi_file.h"
#include "platform/audio/mpg123_decoder.h"
#include "platform/audio/system_media_devices.h"
#include "platform/mixer/volume_devices.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/modal_host.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "playback/tmediaplayer.h"
#include "ui/main_window/tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// Answers every box at once: the benchmark has nobody to press OK.
class AnsweringHost : public ModalHost {
public:
    void showMessageBox(const MessageBoxRequest& request) override
    {
        if (request.icon == MessageBoxRequest::Icon::Stop)
            std::fprintf(stderr, "error: %s\n", qPrintable(request.text));
    }
    std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest&) override { return std::nullopt; }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMb()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// The real main window on the shipped devices, shown, its playlist filled
// and the first entry selected.
class ShownWindow {
public:
    explicit ShownWindow(const QStringList& files)
    {
        // Before the window: its creation shows the start-up message.
        application_.SetModalHost(std::make_unique<AnsweringHost>());
        application_.SetTitle(ProductTitle);
        form_ = std::make_unique<TForm1>(audio::createSystemMediaDevices(), mixer::createSystemVolumeDevices());
        application_.SetMainForm(form_.get());
        form_->show();
        for (const QString& file : files)
            form_->ListBox1->Items().Append(file);
        form_->ListBox1->SetItemIndex(0);
    }
    TForm1& form() { return *form_; }

private:
    TApplication application_;
    std::unique_ptr<TForm1> form_;
};

int play(const QString& file, int seconds)
{
    ShownWindow window({file});
    window.form().SpeedButton1->click();
    QTest::qWait(2000);  // past the start of playback
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double share = (cpuSeconds() - cpu) / (wall.elapsed() / 1000.0) * 100;
    std::printf("play: %.2f %% of a core over %d s; resident %.1f MB\n", share, seconds, residentMb());
    return 0;
}

int decode(const QString& file)
{
    // MP3 through libmpg123; anything else through FFmpeg's module. Once
    // as the decoder gives it, once through the stage that holds every
    // sample finite and within full scale, as the player plays it.
    for (const bool held : {false, true}) {
        auto decoder = file.endsWith(QLatin1String(".mp3")) ? audio::openMpg123Decoder(file)
                                                             : audio::createFfmpegModuleOpener()->open(file);
        if (held)
            decoder = audio::withinFullScale(std::move(decoder));
        std::vector<float> buffer(4096 * 2);
        const double cpu = cpuSeconds();
        std::int64_t frames = 0;
        while (const std::size_t got = decoder->read(buffer.data(), 4096))
            frames += static_cast<std::int64_t>(got);
        std::printf("decode%s: %.3f s CPU for %.1f s of audio\n", held ? " through the full-scale stage" : "",
                    cpuSeconds() - cpu, double(frames) / decoder->format().rate);
    }
    return 0;
}

int render(const QString& file)
{
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    audio::MidiFile midi = audio::readMidiFile(in.readAll());
    const QString soundFont = audio::findSoundFont(audio::standardSoundFontPaths());
    const double cpu = cpuSeconds();
    auto decoder = audio::openMidiDecoder(file, midi, soundFont, 44100);
    std::vector<float> buffer(4096 * 2);
    std::int64_t frames = 0;
    while (const std::size_t got = decoder->read(buffer.data(), 4096))
        frames += static_cast<std::int64_t>(got);
    const double used = cpuSeconds() - cpu;
    std::printf("render: %.1f s of MIDI in %.2f s CPU: %.1f times real time (SoundFont %s)\n", frames / 44100.0,
                used, frames / 44100.0 / used, qPrintable(soundFont));
    return 0;
}

int latency(const QString& file)
{
    auto devices = audio::createFileMediaDevices();
    std::vector<double> times;
    for (int run = 0; run < 10; ++run) {
        auto device = devices->open(file);
        QElapsedTimer clock;
        clock.start();
        device->play();
        while (device->position().count() == 0 && clock.elapsed() < 5000)
            QTest::qWait(1);
        times.push_back(clock.nsecsElapsed() / 1e6);
        device.reset();
        QTest::qWait(300);
    }
    std::sort(times.begin(), times.end());
    std::printf("latency: play to first audio played: median %.1f ms (min %.1f, max %.1f, %zu runs)\n",
                times[times.size() / 2], times.front(), times.back(), times.size());
    return 0;
}

int open(const QString& file)
{
    auto devices = audio::createFileMediaDevices();
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        auto device = devices->open(file);
        times.push_back(clock.nsecsElapsed() / 1e6);
        if (run == 0)
            std::printf("open: length at open %lld ms\n", static_cast<long long>(device->length().count()));
    }
    std::sort(times.begin(), times.end());
    std::printf("open: %s: median %.1f ms (min %.1f, max %.1f, %zu runs)\n", qPrintable(QFileInfo(file).fileName()),
                times[times.size() / 2], times.front(), times.back(), times.size());
    return 0;
}

int countEntries(const char* folder)
{
    return static_cast<int>(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

int soak(int transitions, const QStringList& files)
{
    ShownWindow window(files);
    TForm1& form = window.form();

    auto report = [](const QString& when) {
        std::printf("soak: %-22s resident %.1f MB, %d descriptors, %d threads\n", qPrintable(when + ':'),
                    residentMb(), countEntries("/proc/self/fd"), countEntries("/proc/self/task"));
        std::fflush(stdout);
    };
    // At rest: the window shown, the volume devices connected, nothing open.
    QTest::qWait(1000);
    report("at rest before");
    form.SpeedButton1->click();
    QTest::qWait(100);
    // While playing, a track's render thread runs until its decoder ends,
    // so the thread count at a transition is one more or less.
    report("0 transitions");
    QString playing = form.MediaPlayer1->FileName();
    int done = 0;
    int opens = 0;
    QElapsedTimer clock;
    clock.start();
    while (done < transitions) {
        // Every third transition is a double click on another entry, the
        // rest the tick's advance at the end of a track.
        if (done % 3 == 2) {
            const int next = (form.ListBox1->ItemIndex() + 2) % form.ListBox1->Items().Count();
            form.ListBox1->SetItemIndex(next);
            Application->HandleEvent([&] { form.ListBox1DblClick(form.ListBox1); });
            ++opens;
        } else {
            QTest::qWait(20);
        }
        if (form.MediaPlayer1->FileName() != playing || opens > 0) {
            playing = form.MediaPlayer1->FileName();
            opens = 0;
            ++done;
            if (done % 100 == 0)
                report(QString("%1 transitions").arg(done));
        }
    }
    std::printf("soak: %d transitions in %.0f s\n", done, clock.elapsed() / 1000.0);
    form.SpeedButton2->click();
    QTest::qWait(1000);
    report("at rest after");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4 && args[1] == "play")
        return play(args[2], args[3].toInt());
    if (args.size() >= 3 && args[1] == "decode")
        return decode(args[2]);
    if (args.size() >= 3 && args[1] == "render")
        return render(args[2]);
    if (args.size() >= 3 && args[1] == "latency")
        return latency(args[2]);
    if (args.size() >= 3 && args[1] == "open")
        return open(args[2]);
    if (args.size() >= 4 && args[1] == "soak")
        return soak(args[2].toInt(), args.mid(3));
    std::fprintf(stderr, "usage: playback_bench play FILE SECONDS | decode FILE | render FILE | latency FILE | "
                         "open FILE | soak N FILE...\n");
    return 2;
}
