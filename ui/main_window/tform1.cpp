#include "ui/main_window/tform1.h"

#include "ui/main_window/unit1.h"
#include "platform/audio/media_device.h"
#include "platform/audio/playable_types.h"
#include "platform/mixer/volume_devices.h"
#include "platform/text/cut_text.h"
#include "platform/toolkit/announcer.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/aside.h"
#include "platform/toolkit/tfiledialog.h"
#include "platform/toolkit/timage.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/toolkit_style.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/tstatusbar.h"
#include "platform/toolkit/ttimer.h"
#include "platform/toolkit/ttrackbar.h"
#include "playback/time_format.h"
#include "playback/playback_controller.h"
#include "playback/tmediaplayer.h"
#include "ui/about/taboutbox.h"
#include "ui/help/tform3.h"
#include "volume/tvolumecontrol.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>
#include <utility>

// Outside any namespace, as Qt's resource initialisation requires.
static void loadPictures()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

constexpr int kClientWidth = 322;
constexpr int kClientHeight = 586;
constexpr int kFoldedClientHeight = 157;
// The area the controls cover: the banner's right edge and the logo's
// bottom edge, with the status line below it.
constexpr int kCoveredWidth = 313;
constexpr int kCoveredHeight = 561 + 19;
constexpr int kStatusHeight = 19;

const QColor clBlack(0, 0, 0);
const QColor clWhite(255, 255, 255);
const QColor clRed(255, 0, 0);
const QColor clGreen(0, 128, 0);
const QColor clMaroon(128, 0, 0);
const QColor clAqua(0, 255, 255);
// The system colours, as this platform offers them.
const QColor clInactiveCaption(191, 205, 219);
// clNone reaches the system as the text colour 0x1FFFFFFF, which draws white.
const QColor clNoneText(255, 255, 255);

const QFont& windowFont()
{
    static const QFont f = designFont(QStringLiteral("MS Sans Serif"), 11);
    return f;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setFontColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

QString picturePath(const QString& picture)
{
    return QStringLiteral(":/pictures/%1.png").arg(picture);
}

TSpeedButton* speedButton(QWidget* parent, int left, int top, const QString& hint, const QString& glyph)
{
    auto* button = new TSpeedButton(parent);
    button->setGeometry(left, top, 30, 30);
    button->SetHint(hint);
    button->setFont(windowFont());
    if (!glyph.isEmpty())
        button->SetGlyph(TPicture(picturePath(glyph)));
    return button;
}

TLabel* label(QWidget* parent, int left, int top, const QString& caption, const QFont& f, const QColor& colour)
{
    auto* l = new TLabel(parent);
    l->setFont(f);
    setFontColour(l, colour);
    l->move(left, top);
    l->SetCaption(caption);
    return l;
}

TImage* image(QWidget* parent, const QRect& rect, const QString& picture)
{
    auto* i = new TImage(parent);
    i->setGeometry(rect);
    i->SetPicture(TPicture(picturePath(picture)));
    return i;
}

TTrackBar* trackBar(QWidget* parent, const QRect& rect, int max)
{
    auto* bar = new TTrackBar(parent);
    bar->setGeometry(rect);
    bar->setFont(windowFont());
    bar->setAutoFillBackground(true);
    setColour(bar, QPalette::Window, clBlack);
    bar->SetMax(max);
    return bar;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<audio::MediaDeviceFactory> mediaDevices,
               std::unique_ptr<mixer::VolumeDevices> volumeDevices, Startup startup)
    : TForm(nullptr), startup_(startup)
{
    loadPictures();
    // The unit's variables start afresh with the window that uses them.
    PlayState = Stopped;
    TitleText.clear();
    SelIndex = 0;
    ItemCount = 0;
    ListShown = ListShownYes;

    setWindowTitle(ProductTitle);
    setAccessibleName(ProductTitle);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QIcon icon;
    for (int size : {16, 32})
        icon.addFile(QStringLiteral(":/pictures/window-icon-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFont(windowFont());
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, clBlack);
    move(329, 105);
    setFixedSize(kClientWidth, kClientHeight);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setFocusPolicy(Qt::NoFocus);
    scrollArea_->setWidgetResizable(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(true);
    setColour(content_, QPalette::Window, clBlack);
    scrollArea_->setWidget(content_);
    scrollArea_->viewport()->setAutoFillBackground(true);
    setColour(scrollArea_->viewport(), QPalette::Window, clBlack);

    readRegionalTime();
    createControls(std::move(mediaDevices), std::move(volumeDevices));
    layoutContent();
    bindHandlers();
    // As the toolkit's CreateForm does, the window's variable names it
    // before its creation handler runs: the desktop's services read the
    // volume while the start-up message is up.
    Form1 = this;
    FormCreate(this);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
    PlayState.Bind(nullptr);
    // What is being read aside is abandoned first: nothing it gives comes
    // back to a window that is going.
    delete reading_;
    // Windowed controls first, the last created first; then the others; then
    // the non-visual components, again the last created first.
    for (QObject* control : std::initializer_list<QObject*>{
             TrackBar3, TrackBar4, ListBox1, StatusBar1, MediaPlayer1, SpeedButton14, SpeedButton13,
             SpeedButton12, Label1, Label2, Label3, Image1, SpeedButton11, SpeedButton10, SpeedButton9,
             SpeedButton8, SpeedButton5, SpeedButton3, SpeedButton2, SpeedButton1, Image2, SpeedButton7,
             SpeedButton6, SpeedButton4, Label6, OpenDialog2, SaveDialog1, OpenDialog1, Timer2, Timer1,
             VolumeControl1})
        delete control;
}

void TForm1::createControls(std::unique_ptr<audio::MediaDeviceFactory> mediaDevices,
                            std::unique_ptr<mixer::VolumeDevices> volumeDevices)
{
    QWidget* c = content_;
    const QString times = QStringLiteral("Times New Roman");

    Label6 = label(c, 120, 144, QStringLiteral("Müzik Listesi"), designFont(times, 16, true, true), clNoneText);

    SpeedButton4 = speedButton(c, 8, 504, QStringLiteral("Parça Ekle"), QStringLiteral("add"));
    SpeedButton6 = speedButton(c, 40, 504, QStringLiteral("Parça Çıkart"), QStringLiteral("remove"));
    SpeedButton7 = speedButton(c, 72, 504, QStringLiteral("Hepsini Temizle"), QStringLiteral("clear"));

    Image2 = image(c, {240, 504, 57, 57}, QStringLiteral("logo"));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setAccessibleName(QStringLiteral("Hakkımızda"));

    SpeedButton1 = speedButton(c, 8, 104, QStringLiteral("Oynat"), QStringLiteral("play"));
    SpeedButton2 = speedButton(c, 136, 104, QStringLiteral("Durdur"), QStringLiteral("stop"));
    SpeedButton3 = speedButton(c, 40, 104, QStringLiteral("Bekle"), QStringLiteral("pause"));
    SpeedButton5 = speedButton(c, 72, 104, QStringLiteral("nceki Parça"), QStringLiteral("previous"));
    SpeedButton5->SetSpokenName(QStringLiteral("Önceki Parça"));
    SpeedButton8 = speedButton(c, 104, 104, QStringLiteral("Sonraki Parça"), QStringLiteral("next"));
    SpeedButton9 = speedButton(c, 232, 104, QStringLiteral("info"), QStringLiteral("info"));
    SpeedButton10 = speedButton(c, 200, 104, QStringLiteral("Yardım Dosyası"), QStringLiteral("help"));
    SpeedButton11 = speedButton(c, 264, 104, QStringLiteral("çıkış"), QStringLiteral("exit"));

    Image1 = image(c, {0, 0, 313, 97}, QStringLiteral("banner"));

    Label3 = label(c, 24, 3, QStringLiteral("00:00"), designFont(times, 21, true), clAqua);
    // A fixed name: the time changes every second, and a screen reader
    // reads it from the progress bar's value instead.
    Label3->setAccessibleName(QStringLiteral("Geçen süre"));
    announcer_ = new Announcer(c);
    Label2 = label(c, 106, 5, QStringLiteral("Kestane SoftWare"), designFont(times, 19), clWhite);
    Label2->SetAutoSize(false);
    Label2->resize(198, 22);
    nameBanner(Label2->Caption());
    Label1 = label(c, 16, 70, QStringLiteral("Volume"), designFont(QStringLiteral("MS Sans Serif"), 13, true),
                   clInactiveCaption);

    SpeedButton12 = speedButton(c, 168, 104, QStringLiteral("Müzik Listesini Kapatır"), QString());
    SpeedButton12->setText(QStringLiteral("ML"));
    SpeedButton12->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton12->setLayoutDirection(Qt::LeftToRight);
    SpeedButton12->setFont(designFont(QStringLiteral("MS Sans Serif"), 11, true));
    setFontColour(SpeedButton12, clGreen);
    SpeedButton13 = speedButton(c, 104, 504, QStringLiteral("Müzik Listesini Kaydet"), QStringLiteral("save"));
    SpeedButton14 = speedButton(c, 136, 504, QStringLiteral("Müzik Listesini Aç"), QStringLiteral("open"));

    MediaPlayer1 = new TMediaPlayer(std::move(mediaDevices), this);
    // The player's rules read the list: how long it is, and the entry the
    // end-of-track advance would start now, opened ahead of the end.
    PlayState.Bind(&MediaPlayer1->Controller());
    MediaPlayer1->Controller().setPlaylist(
        {[this] { return ListBox1->Items().Count(); },
         [this] {
             const int count = ListBox1->Items().Count();
             return count > 0 ? ListBox1->Items().Get(entryAfter(ListBox1->ItemIndex(), count)) : QString();
         }});
    reading_ = new AsideQueue(this);

    StatusBar1 = new TStatusBar(c);
    setColour(StatusBar1, QPalette::Window, StatusBar1->palette().color(QPalette::Button));
    setColour(StatusBar1, QPalette::WindowText, Qt::black);

    ListBox1 = new TListBox(c);
    ListBox1->setGeometry(8, 168, 303, 329);
    ListBox1->setFont(designFont(times, 13));
    ListBox1->SetItemHeight(15);
    QPalette listPalette = ListBox1->palette();
    listPalette.setColor(QPalette::Base, clMaroon);
    listPalette.setColor(QPalette::Text, clGreen);
    ListBox1->setPalette(listPalette);
    ListBox1->setAccessibleName(Label6->Caption());

    TrackBar4 = trackBar(c, {8, 40, 297, 25}, 10);
    TrackBar4->setTickPosition(QSlider::NoTicks);
    TrackBar4->setAccessibleName(QStringLiteral("Çalma konumu"));
    // Told as the banner's time of the track's length ("01:07 / 03:20").
    TrackBar4->SetSpokenAsProgress([bar = TrackBar4] {
        return FormatMinSec(bar->Position() * 1000) + QStringLiteral(" / ") + FormatMinSec(bar->Max() * 1000);
    });

    TrackBar3 = trackBar(c, {72, 67, 234, 22}, 255);
    TrackBar3->setTickPosition(QSlider::TicksBelow);
    TrackBar3->setTickInterval(1);
    TrackBar3->SetPosition(57);
    TrackBar3->setAccessibleName(QStringLiteral("Ses düzeyi"));
    TrackBar3->setAccessibleDescription(QStringLiteral("Yüzde olarak"));
    // In per cent of the sink's full volume, as the desktop shows it.
    TrackBar3->SetSpokenMaximum(100, fullScaleBarPosition());

    // Windowed controls lie above pictures and labels.
    for (QWidget* windowed : std::initializer_list<QWidget*>{StatusBar1, ListBox1, TrackBar4, TrackBar3})
        windowed->raise();
    // Only the list, the progress bar and the volume slider take the focus.
    for (QWidget* focusable : std::initializer_list<QWidget*>{ListBox1, TrackBar4, TrackBar3})
        focusable->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(ListBox1, TrackBar4);
    setTabOrder(TrackBar4, TrackBar3);

    VolumeControl1 = new TVolumeControl(this, std::move(volumeDevices));
    Timer1 = new TTimer(this);
    Timer1->SetInterval(500);
    Timer2 = new TTimer(this);

    OpenDialog1 = new TOpenDialog(this);
    // After the designed entries, the rest of what the player takes: every
    // type it plays, other players' lists, and M3U8 for saving.
    QStringList playable;
    for (const QString& suffix : audio::playableSuffixes())
        playable << QStringLiteral("*.") + suffix;
    OpenDialog1->SetFilter(QStringLiteral("Tüm Müzik Parçaları|*.mp3;*.wav;*.rmi;*.midi|Çalınabilen Tüm Türler|") +
                           playable.join(u';') + QStringLiteral(";*.cue"));
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetFilter(QStringLiteral("Müzik Listesi|*.ml|M3U8 Müzik Listesi|*.m3u8"));
    OpenDialog2 = new TOpenDialog(this);
    OpenDialog2->SetFilter(
        QStringLiteral("Müzik Listesi|*.ml|Diğer Oynatıcıların Listeleri|*.m3u;*.m3u8;*.pls;*.xspf"));

    // The layout's binding, resolved once every component exists.
    VolumeControl1->SetWaveTrackBar(TrackBar3);
    assignShortcuts();
}

void TForm1::assignShortcuts()
{
    // The transport keys of the desktop's players (Z X C V B) held with Alt,
    // because the playlist takes plain letters to find an entry; the others
    // as desktop programs have them. None is a key the list or the sliders
    // use (letters, Space, Enter, the arrows, Home, End, Page Up and Down).
    const std::pair<TSpeedButton*, QKeySequence> keys[] = {
        {SpeedButton5, QKeySequence(Qt::ALT | Qt::Key_Z)},
        {SpeedButton1, QKeySequence(Qt::ALT | Qt::Key_X)},
        {SpeedButton3, QKeySequence(Qt::ALT | Qt::Key_C)},
        {SpeedButton2, QKeySequence(Qt::ALT | Qt::Key_V)},
        {SpeedButton8, QKeySequence(Qt::ALT | Qt::Key_B)},
        {SpeedButton12, QKeySequence(Qt::CTRL | Qt::Key_L)},
        {SpeedButton10, QKeySequence(Qt::Key_F1)},
        {SpeedButton9, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {SpeedButton11, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        // Not Insert: screen readers take it as their own key.
        {SpeedButton4, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {SpeedButton6, QKeySequence(Qt::Key_Delete)},
        {SpeedButton7, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {SpeedButton13, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {SpeedButton14, QKeySequence(Qt::CTRL | Qt::Key_O)},
    };
    for (const auto& [button, key] : keys)
        button->SetShortcutKey(key);
}

void TForm1::nameBanner(const QString& title)
{
    const QString name = cutText(title, kMaxLineCharacters);
    Image1->setAccessibleName(name);
    // The scrolling label keeps the whole title as its name, so its turning
    // does not tell a screen reader of a new name every second.
    Label2->setAccessibleName(name);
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
    bind(SpeedButton13, &TForm1::SpeedButton13Click);
    bind(SpeedButton14, &TForm1::SpeedButton14Click);
    ListBox1->OnDblClick = [this](QObject* sender) { ListBox1DblClick(sender); };
    ListBox1->OnEnter = [this](QObject* sender) { ListBox1Enter(sender); };
    Image2->OnClick = [this](QObject* sender) { Image2Click(sender); };
    // Files dropped from a file manager are added; nothing starts playing.
    ListBox1->OnDropFiles = [this](const QStringList& paths) { OpenFiles(paths, false); };
    Timer1->OnTimer = [this](QObject* sender) {
        try {
            Timer1Timer(sender);
        } catch (...) {
            emit Ticked();
            throw;
        }
        emit Ticked();
    };
    connect(&MediaPlayer1->Controller(), &PlaybackController::trackOpened, this, &TForm1::startOpenedTrack);
    Timer2->OnTimer = [this](QObject* sender) { Timer2Timer(sender); };
}

bool TForm1::Reading() const
{
    return reading_->busy();
}

void TForm1::layoutContent()
{
    const QSize client = size();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bool vertical = client.height() < kCoveredHeight;
    bool horizontal = client.width() - (vertical ? barWidth : 0) < kCoveredWidth;
    vertical = vertical || client.height() - (horizontal ? barWidth : 0) < kCoveredHeight;
    scrollArea_->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scrollArea_->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scrollArea_->setGeometry(rect());

    const QSize viewport(client.width() - (vertical ? barWidth : 0), client.height() - (horizontal ? barWidth : 0));
    const QSize contentSize(qMax(viewport.width(), kCoveredWidth), qMax(viewport.height(), kCoveredHeight));
    content_->resize(contentSize);
    StatusBar1->setGeometry(0, contentSize.height() - kStatusHeight, contentSize.width(), kStatusHeight);
    if (!vertical && !horizontal) {
        scrollArea_->horizontalScrollBar()->setValue(0);
        scrollArea_->verticalScrollBar()->setValue(0);
    }
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (scrollArea_ && StatusBar1)
        layoutContent();
}

void TForm1::SpeedButton12Click(QObject*)
{
    if (ListShown == ListShownYes) {
        ListShown = ListShownNo;
        // The folded list takes no focus: the focus moves to the position
        // slider, and comes back when the list is shown again.
        listHadFocus_ = ListBox1->hasFocus();
        if (listHadFocus_)
            TrackBar4->setFocus(Qt::OtherFocusReason);
        ListBox1->hide();
        setFontColour(SpeedButton12, clRed);
        setFixedSize(kClientWidth, kFoldedClientHeight);
        SpeedButton12->SetHint(QStringLiteral("Müzik Listesini Açar"));
    } else if (ListShown == ListShownNo) {
        ListShown = ListShownYes;
        setFixedSize(kClientWidth, kClientHeight);
        ListBox1->show();
        if (std::exchange(listHadFocus_, false))
            ListBox1->setFocus(Qt::OtherFocusReason);
        setFontColour(SpeedButton12, clGreen);
        SpeedButton12->SetHint(QStringLiteral("Müzik Listesini Kapatır"));
    }
    layoutContent();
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

void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        readRegionalTime();
}
