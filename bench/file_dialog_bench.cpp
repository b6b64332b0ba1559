// File dialog benchmark: how long the real main window takes from a click
// on the add, save and open buttons until the dialog is on the screen (it
// is first painted), the first time and warm. Usage: file_dialog_bench ROUNDS
// (run by bench/run-file-dialogs)

#include "ui/main_window/unit1.h"
#include "platform/audio/media_device.h"
#include "platform/mixer/volume_devices.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/modal_host.h"
#include "platform/toolkit/translations.h"
#include "platform/toolkit/tspeedbutton.h"
#include "ui/main_window/tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class NoDevices : public audio::MediaDeviceFactory {
public:
    std::unique_ptr<audio::MediaDevice> open(const QString&) override { return nullptr; }
};

// Notes when a file dialog is first painted, and closes it.
class DialogShown : public QObject {
public:
    QElapsedTimer clock;
    double shownMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && shownMs < 0) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
                shownMs = clock.nsecsElapsed() / 1e6;
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installQtTranslations(QLocale(QLocale::Turkish, QLocale::Turkey));
    TApplication application;
    application.SetTitle(ProductTitle);
    TForm1 form(std::make_unique<NoDevices>(), mixer::createSystemVolumeDevices(), TForm1::Startup::Quiet);
    application.SetMainForm(&form);
    form.show();
    QCoreApplication::processEvents();
    const int rounds = argc > 1 ? QString(argv[1]).toInt() : 10;
    DialogShown shown;
    app.installEventFilter(&shown);
    const std::pair<const char*, TSpeedButton*> buttons[] = {
        {"add", form.SpeedButton4}, {"save", form.SpeedButton13}, {"open", form.SpeedButton14}};
    for (const auto& [name, button] : buttons) {
        std::vector<double> warm;
        double first = 0;
        for (int round = 0; round < rounds; ++round) {
            shown.shownMs = -1;
            shown.clock.start();
            button->click();
            (round == 0 ? first : warm.emplace_back()) = shown.shownMs;
        }
        std::sort(warm.begin(), warm.end());
        std::printf("%-5s first %.0f ms; warm median %.0f ms (%.0f-%.0f, %zu opens)\n", name, first,
                    warm[warm.size() / 2], warm.front(), warm.back(), warm.size());
    }
    return 0;
}
