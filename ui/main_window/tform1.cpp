#include "ui/main_window/tform1.h"

#include "app/unit1.h"
#include "platform/audio/media_device.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/tfiledialog.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/tstatusbar.h"
#include "platform/toolkit/ttimer.h"
#include "platform/toolkit/ttrackbar.h"
#include "playback/tmediaplayer.h"
#include "ui/about/taboutbox.h"
#include "ui/help/tform3.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>

namespace {

constexpr int kClientWidth = 322;
constexpr int kClientHeight = 586;
constexpr int kFoldedClientHeight = 157;

const QColor clGreen(0, 128, 0);
const QColor clRed(255, 0, 0);
const QColor clMaroon(128, 0, 0);

TSpeedButton* speedButton(QWidget* parent, int left, int top, const QString& hint)
{
    auto* button = new TSpeedButton(parent);
    button->setGeometry(left, top, 30, 30);
    button->SetHint(hint);
    return button;
}

void setFontColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1(std::unique_ptr<audio::MediaDeviceFactory> mediaDevices) : QWidget(nullptr)
{
    // The unit's variables start afresh with the window that uses them.
    PlayState = Stopped;
    TitleText.clear();
    SelIndex = 0;
    ItemCount = 0;
    ListShown = ListShownYes;

    setWindowTitle(ProductTitle);
    setGeometry(329, 105, kClientWidth, kClientHeight);
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);

    createControls(std::move(mediaDevices));
    bindHandlers();
    FormCreate(this);
}

TForm1::~TForm1()
{
    // Windowed controls first, the last created first; then the others; then
    // the non-visual components, again the last created first.
    for (QObject* control : std::initializer_list<QObject*>{
             TrackBar3, TrackBar4, ListBox1, StatusBar1, MediaPlayer1, SpeedButton14, SpeedButton13,
             SpeedButton12, Label1, Label2, Label3, Image1, SpeedButton11, SpeedButton10, SpeedButton9,
             SpeedButton8, SpeedButton5, SpeedButton3, SpeedButton2, SpeedButton1, Image2, SpeedButton7,
             SpeedButton6, SpeedButton4, Label6, OpenDialog2, SaveDialog1, OpenDialog1, Timer2, Timer1})
        delete control;
}

void TForm1::createControls(std::unique_ptr<audio::MediaDeviceFactory> mediaDevices)
{
    Label6 = new TLabel(this);
    Label6->move(120, 144);
    Label6->SetCaption(QStringLiteral("Müzik Listesi"));

    SpeedButton4 = speedButton(this, 8, 504, QStringLiteral("Parça Ekle"));
    SpeedButton6 = speedButton(this, 40, 504, QStringLiteral("Parça Çıkart"));
    SpeedButton7 = speedButton(this, 72, 504, QStringLiteral("Hepsini Temizle"));

    Image2 = new QLabel(this);
    Image2->setGeometry(240, 504, 57, 57);
    Image2->installEventFilter(this);

    SpeedButton1 = speedButton(this, 8, 104, QStringLiteral("Oynat"));
    SpeedButton2 = speedButton(this, 136, 104, QStringLiteral("Durdur"));
    SpeedButton3 = speedButton(this, 40, 104, QStringLiteral("Bekle"));
    SpeedButton5 = speedButton(this, 72, 104, QStringLiteral("nceki Parça"));
    SpeedButton8 = speedButton(this, 104, 104, QStringLiteral("Sonraki Parça"));
    SpeedButton9 = speedButton(this, 232, 104, QStringLiteral("info"));
    SpeedButton10 = speedButton(this, 200, 104, QStringLiteral("Yardım Dosyası"));
    SpeedButton11 = speedButton(this, 264, 104, QStringLiteral("çıkış"));

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 313, 97);

    Label3 = new TLabel(this);
    Label3->move(24, 3);
    Label3->SetCaption(QStringLiteral("00:00"));

    Label2 = new TLabel(this);
    Label2->SetAutoSize(false);
    Label2->setGeometry(106, 5, 198, 22);
    Label2->SetCaption(QStringLiteral("Kestane SoftWare"));

    Label1 = new TLabel(this);
    Label1->move(16, 70);
    Label1->SetCaption(QStringLiteral("Volume"));

    SpeedButton12 = speedButton(this, 168, 104, QStringLiteral("Müzik Listesini Kapatır"));
    SpeedButton12->setText(QStringLiteral("ML"));
    setFontColour(SpeedButton12, clGreen);
    SpeedButton13 = speedButton(this, 104, 504, QStringLiteral("Müzik Listesini Kaydet"));
    SpeedButton14 = speedButton(this, 136, 504, QStringLiteral("Müzik Listesini Aç"));

    MediaPlayer1 = new TMediaPlayer(std::move(mediaDevices), this);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->setGeometry(0, kClientHeight - 19, kClientWidth, 19);

    ListBox1 = new TListBox(this);
    ListBox1->setGeometry(8, 168, 303, 329);
    QPalette listPalette = ListBox1->palette();
    listPalette.setColor(QPalette::Base, clMaroon);
    listPalette.setColor(QPalette::Text, clGreen);
    ListBox1->setPalette(listPalette);

    TrackBar4 = new TTrackBar(this);
    TrackBar4->setGeometry(8, 40, 297, 25);
    TrackBar4->SetMax(10);

    TrackBar3 = new TTrackBar(this);
    TrackBar3->setGeometry(72, 67, 234, 22);
    TrackBar3->SetMax(255);
    TrackBar3->SetPosition(57);

    Timer1 = new TTimer(this);
    Timer1->SetInterval(500);
    Timer2 = new TTimer(this);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetFilter(QStringLiteral("Tüm Müzik Parçaları|*.mp3;*.wav;*.rmi;*.midi"));
    SaveDialog1 = new TSaveDialog(this);
    OpenDialog2 = new TOpenDialog(this);
    OpenDialog2->SetFilter(QStringLiteral("Müzik Listesi|*.ml"));
}

void TForm1::bindHandlers()
{
    auto bind = [this](TSpeedButton* button, void (TForm1::*handler)(QObject*)) {
        button->OnClick = [this, handler](QObject* sender) { (this->*handler)(sender); };
    };
    bind(SpeedButton1, &TForm1::SpeedButton1Click);
    bind(SpeedButton2, &TForm1::SpeedButton2Click);
    bind(SpeedButton3, &TForm1::SpeedButton3Click);
    bind(SpeedButton4, &TForm1::SpeedButton4Click);
    bind(SpeedButton5, &TForm1::SpeedButton5Click);
    bind(SpeedButton6, &TForm1::SpeedButton6Click);
    bind(SpeedButton7, &TForm1::SpeedButton7Click);
    bind(SpeedButton8, &TForm1::SpeedButton8Click);
    bind(SpeedButton9, &TForm1::SpeedButton9Click);
    bind(SpeedButton10, &TForm1::SpeedButton10Click);
    bind(SpeedButton11, &TForm1::SpeedButton11Click);
    bind(SpeedButton12, &TForm1::SpeedButton12Click);
    ListBox1->OnDblClick = [this](QObject* sender) { ListBox1DblClick(sender); };
    Timer1->OnTimer = [this](QObject* sender) { Timer1Timer(sender); };
}

void TForm1::SpeedButton12Click(QObject*)
{
    if (ListShown == ListShownYes) {
        ListShown = ListShownNo;
        setFontColour(SpeedButton12, clRed);
        setFixedSize(kClientWidth, kFoldedClientHeight);
        SpeedButton12->SetHint(QStringLiteral("Müzik Listesini Açar"));
    } else if (ListShown == ListShownNo) {
        ListShown = ListShownYes;
        setFixedSize(kClientWidth, kClientHeight);
        setFontColour(SpeedButton12, clGreen);
        SpeedButton12->SetHint(QStringLiteral("Müzik Listesini Kapatır"));
    }
}

void TForm1::SpeedButton9Click(QObject*)
{
    AboutBox->ShowModal();
}

void TForm1::Image2Click(QObject*)
{
    AboutBox->ShowModal();
}

void TForm1::SpeedButton10Click(QObject*)
{
    Form3->Show();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, whatever else is open.
    event->accept();
    QCoreApplication::quit();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image2 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Image2->rect().contains(mouse->position().toPoint()))
            Application->HandleEvent([this] { Image2Click(Image2); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
