#include "app/project2.h"

#include "desktop/player_control.h"
#include "desktop/single_instance.h"

#include "ui/main_window/unit1.h"
#include "platform/audio/system_media_devices.h"
#include "platform/mixer/volume_devices.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/translations.h"
#include "ui/about/taboutbox.h"
#include "ui/help/tform3.h"
#include "ui/main_window/tform1.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>

namespace {

// The windows go in the reverse order of their creation.
void destroyWindows()
{
    delete Form3;
    Form3 = nullptr;
    delete AboutBox;
    AboutBox = nullptr;
    delete Form1;
    Form1 = nullptr;
}

// The window as the desktop's services see it.
class WindowControl : public desktop::PlayerControl {
public:
    void openFiles(const QStringList& paths) override
    {
        if (Form1)
            Form1->OpenFiles(paths, true);
    }
    void raise() override
    {
        if (!Form1)
            return;
        Form1->showNormal();
        Form1->raise();
        Form1->activateWindow();
    }
};

}  // namespace

QStringList commandLineFiles(const QStringList& arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        files << QFileInfo(arguments[i]).absoluteFilePath();
    return files;
}

int Project2(int argc, char** argv)
{
    QApplication qtApplication(argc, argv);
    // One player per session: a second start hands its files (or a request
    // to show the window) to the running one and ends.
    const QStringList files = commandLineFiles(QApplication::arguments());
    const desktop::Start start = desktop::claimOrHandOver(files);
    if (start == desktop::Start::HandedOver)
        return 0;
    installQtTranslations(QLocale::system());
    // The sound server's volume devices connect meanwhile. Started once Qt's
    // platform plugin is loaded, so that their libraries do not hold it up.
    std::unique_ptr<mixer::VolumeDevices> volumeDevices = mixer::createSystemVolumeDevices();
    // The main window's close ends the program even while the help window
    // is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    TApplication application;
    application.SetTitle(ProductTitle);
    // The exit button's end: the windows torn down as at a normal end.
    application.SetShutDown(destroyWindows);
    QIcon programIcon;
    for (int size : {16, 32, 48})
        programIcon.addFile(QStringLiteral(":/pictures/program-icon-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(programIcon);

    // Files named on the command line are opened instead of the start-up
    // message's request for some.
    Form1 = new TForm1(audio::createSystemMediaDevices(), std::move(volumeDevices),
                       files.isEmpty() ? TForm1::Startup::Message : TForm1::Startup::Quiet);
    application.SetMainForm(Form1);
    AboutBox = new TAboutBox;
    Form3 = new TForm3;

    WindowControl control;
    std::unique_ptr<desktop::SingleInstance> instance;
    if (start == desktop::Start::First)
        instance = std::make_unique<desktop::SingleInstance>(control);

    Form1->show();
    if (!files.isEmpty())
        Form1->OpenFiles(files, true);
    QApplication::exec();

    instance.reset();
    destroyWindows();
    return 0;
}

