// Playlist file benchmark: saving and opening playlists of many entries
// through the real main window, until the window is responsive again.
// Usage: playlist_bench N [N...]   (run by bench/run-playlists)

#include "ui/main_window/unit1.h"
#include "platform/audio/media_device.h"
#include "platform/mixer/volume_devices.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/modal_host.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "ui/main_window/tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Stands in for the user: file dialogs return the answer set beforehand, and message boxes return
// at once, with only errors printed.
class ChosenFile : public ModalHost {
public:
    QString answer;
    void showMessageBox(const MessageBoxRequest& request) override
    {
        if (request.icon == MessageBoxRequest::Icon::Stop)
            std::fprintf(stderr, "error: %s\n", qPrintable(request.text));
    }
    std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest&) override { return FileDialogAnswer{answer}; }
};

// Gives no device for any file, as the benchmark measures lists and not sound.
class NoDevices : public audio::MediaDeviceFactory {
public:
    std::unique_ptr<audio::MediaDevice> open(const QString&) override { return nullptr; }
};

// Runs the click, then waits until the event loop has handled everything
// the click left behind (the repaint of the list included).
double timedClick(TSpeedButton* button)
{
    QElapsedTimer clock;
    clock.start();
    button->click();
    QEventLoop loop;
    // Queued only after the click has returned, so the loop runs at least one turn before it
    // quits.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TApplication application;
    auto host = std::make_unique<ChosenFile>();
    // Taken before the move, which empties host; the loop below sets the answer through this
    // pointer before each click.
    ChosenFile* chosen = host.get();
    // Installed before the form is built, so that a box shown during its creation is answered too.
    application.SetModalHost(std::move(host));
    application.SetTitle(ProductTitle);
    TForm1 form(std::make_unique<NoDevices>(), mixer::createSystemVolumeDevices());
    application.SetMainForm(&form);
    form.show();
    QTemporaryDir dir;

    for (int i = 1; i < argc; ++i) {
        // Text that is not a number gives 0, and so a run with an empty list.
        const int count = QString(argv[i]).toInt();
        form.ListBox1->Items().BeginUpdate();
        form.ListBox1->Items().Clear();
        // Twelve entries share an album number: n = 25 gives album 2, track 25.
        for (int n = 0; n < count; ++n)
            form.ListBox1->Items().Append(QStringLiteral("/home/kullanıcı/Müzik/Albüm %1/%2 - Şarkı.mp3").arg(n / 12).arg(n));
        form.ListBox1->Items().EndUpdate();
        // Handles what filling the list left pending, so that the save's time does not include it.
        QCoreApplication::processEvents();

        // Named without an extension, while the size is read from "liste.ml"; if that file is
        // missing, the size printed is 0.
        chosen->answer = dir.path() + "/liste";
        const double save = timedClick(form.SpeedButton13);
        const qint64 bytes = QFileInfo(chosen->answer + ".ml").size();
        // Emptied outside the timed part, so the count printed as "back" comes from the open and
        // can be compared with the first column.
        form.ListBox1->Items().Clear();
        chosen->answer = dir.path() + "/liste.ml";
        const double open = timedClick(form.SpeedButton14);
        std::printf("%9d entries (%.1f MB): save %.3f s, open %.3f s, %d entries back\n", count, bytes / 1e6, save,
                    open, form.ListBox1->Items().Count());
    }
    return 0;
}
