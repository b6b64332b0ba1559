#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

class TForm1;
class TAboutBox;
class TForm3;
class PlaybackController;

// The state the main window's handlers share. It lives here, not in the
// window object, and every run starts from the values the main window's
// creation gives it.

// One letter: Playing or Stopped.
inline constexpr char16_t Playing = u'h';
inline constexpr char16_t Stopped = u'e';
// The play state is the playback controller's: the main window binds it
// to its own and unbinds it when it goes. Unbound, it reads Stopped and
// takes nothing.
class TPlayState {
public:
    operator char16_t() const;
    TPlayState& operator=(char16_t state);
    void Bind(PlaybackController* controller) { controller_ = controller; }

private:
    PlaybackController* controller_ = nullptr;
};
extern TPlayState PlayState;

// The rotating title: the playing entry's path followed by "-".
extern QString TitleText;

// Samples of the playlist's selection index (-1 for none) and item count,
// taken by every 500 ms tick; Previous and Next also step SelIndex.
extern std::int32_t SelIndex;
extern std::int32_t ItemCount;

// "a" while the playlist area is shown, "k" while it is folded away.
inline constexpr char16_t ListShownYes = u'a';
inline constexpr char16_t ListShownNo = u'k';
extern char16_t ListShown;

// The three windows, set at start-up and valid until shut-down.
extern TForm1* Form1;
extern TAboutBox* AboutBox;
extern TForm3* Form3;

// The message shown at start-up and after the playlist is cleared.
inline const QString StartupMessage = QStringLiteral("Başlatmak İçin Şarkı Listesine Şarkı Ekleyiniz");

// The product name, the application title until the first play.
inline const QString ProductTitle = QStringLiteral("Ezgilik");
