// The main window as designed: geometry, folding, pictures and colours,
// focus, and the window commands.

#include "ui/main_window/unit1.h"
#include "platform/toolkit/timage.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/tstatusbar.h"
#include "platform/toolkit/ttrackbar.h"
#include "tests/support/form_fixture.h"
#include "ui/about/taboutbox.h"
#include "ui/help/tform3.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// Compares channel by channel, with the limit included and alpha ignored. With the default 40, an
// expected QColor(160, 0, 0) accepts red from 120 to 200 and green and blue up to 40, so
// antialiasing and small shade differences pass while another hue does not.
bool near(QColor actual, QColor expected, int tolerance = 40)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}


}  // namespace

// Qt Test runs the private slots in turn, and a slot ending in _data supplies the rows for the
// slot it is named after. Each test builds its own FormFixture, so window state does not pass from
// one to the next; globals such as AboutBox and Form3 do outlive a test and have to be reset by
// it.
class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    // Positions are relative to the widget's parent, since geometry() compares them with pos(). A
    // row of -1, -1 still carries a usable topLeft(), and its height is looked up by name in
    // geometry().
    void geometry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");  // width or height -1: follows the text
        QTest::newRow("Label6") << "Label6" << QRect(120, 144, -1, -1);
        QTest::newRow("SpeedButton4") << "SpeedButton4" << QRect(8, 504, 30, 30);
        QTest::newRow("SpeedButton6") << "SpeedButton6" << QRect(40, 504, 30, 30);
        QTest::newRow("SpeedButton7") << "SpeedButton7" << QRect(72, 504, 30, 30);
        QTest::newRow("Image2") << "Image2" << QRect(240, 504, 57, 57);
        QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(8, 104, 30, 30);
        QTest::newRow("SpeedButton2") << "SpeedButton2" << QRect(136, 104, 30, 30);
        QTest::newRow("SpeedButton3") << "SpeedButton3" << QRect(40, 104, 30, 30);
        QTest::newRow("SpeedButton5") << "SpeedButton5" << QRect(72, 104, 30, 30);
        QTest::newRow("SpeedButton8") << "SpeedButton8" << QRect(104, 104, 30, 30);
        QTest::newRow("SpeedButton9") << "SpeedButton9" << QRect(232, 104, 30, 30);
        QTest::newRow("SpeedButton10") << "SpeedButton10" << QRect(200, 104, 30, 30);
        QTest::newRow("SpeedButton11") << "SpeedButton11" << QRect(264, 104, 30, 30);
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 313, 97);
        QTest::newRow("Label3") << "Label3" << QRect(24, 3, -1, -1);
        QTest::newRow("Label2") << "Label2" << QRect(106, 5, 198, 22);
        QTest::newRow("Label1") << "Label1" << QRect(16, 70, -1, -1);
        QTest::newRow("SpeedButton12") << "SpeedButton12" << QRect(168, 104, 30, 30);
        QTest::newRow("SpeedButton13") << "SpeedButton13" << QRect(104, 504, 30, 30);
        QTest::newRow("SpeedButton14") << "SpeedButton14" << QRect(136, 504, 30, 30);
        // Reaches exactly to the bottom of the unfolded window: 567 + 19 = 586, at the full width
        // of 322.
        QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 567, 322, 19);
        QTest::newRow("ListBox1") << "ListBox1" << QRect(8, 168, 303, 329);
        QTest::newRow("TrackBar4") << "TrackBar4" << QRect(8, 40, 297, 25);
        QTest::newRow("TrackBar3") << "TrackBar3" << QRect(72, 67, 234, 22);
    }
    void geometry()
    {
        // Needs an entry for every row whose width is -1: value() returns 0 for a missing name,
        // and the label's height would then be compared with 0.
        const QHash<QString, int> designedHeights{{"Label6", 19}, {"Label3", 24}, {"Label1", 16}};
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        FormFixture fixture;
        fixture.form().show();
        QWidget* widget = control(fixture.form(), name);
        QVERIFY(widget);
        QCOMPARE(widget->pos(), rect.topLeft());
        // A negative width selects the tolerant check, which looks at the height alone. Label6,
        // designed 19 high, passes from 16 to 22.
        if (rect.width() >= 0)
            QCOMPARE(widget->size(), rect.size());
        else  // the designed size, within what another face's metrics give
            QVERIFY2(qAbs(widget->height() - designedHeights.value(name)) <= 3, qPrintable(QString::number(widget->height())));
    }

    void windowAndBars()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        QCOMPARE(form.size(), QSize(322, 586));
        QCOMPARE(form.pos(), QPoint(329, 105));
        QCOMPARE(form.windowTitle(), QString("Ezgilik"));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.TrackBar4->Min(), 0);
        QCOMPARE(form.TrackBar4->Max(), 10);
        QCOMPARE(form.TrackBar4->tickPosition(), QSlider::NoTicks);
        QCOMPARE(form.TrackBar3->Max(), 255);
        QCOMPARE(form.TrackBar3->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(form.TrackBar3->tickInterval(), 1);
        QCOMPARE(form.Label2->font().pixelSize(), 19);
        // QFontInfo reports the font actually found, whereas font() only repeats what was asked
        // for. The check therefore needs Liberation Serif to be available on the machine that runs
        // the test.
        QCOMPARE(QFontInfo(form.Label2->font()).family(), QString("Liberation Serif"));
        QCOMPARE(form.ListBox1->font().pixelSize(), 13);
    }

    // Two clicks on "ML" fold the playlist area away and bring it back.
    void folding_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("height");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("scrollBars");
        // The hint tells what the next click will do, so the unfolded rows offer to close the list
        // and the folded one to open it. The third row must equal the first, which proves that
        // folding leaves nothing behind.
        QTest::newRow("unfolded") << 0 << 586 << QColor(0, 128, 0) << "Müzik Listesini Kapatır" << false;
        QTest::newRow("folded") << 1 << 157 << QColor(255, 0, 0) << "Müzik Listesini Açar" << true;
        QTest::newRow("unfolded again") << 2 << 586 << QColor(0, 128, 0) << "Müzik Listesini Kapatır" << false;
    }
    void folding()
    {
        QFETCH(int, clicks);
        QFETCH(int, height);
        QFETCH(QColor, colour);
        QFETCH(QString, hint);
        QFETCH(bool, scrollBars);
        FormFixture fixture;
        TForm1& form = fixture.form();
        form.show();
        for (int i = 0; i < clicks; ++i) {
            // Scrolls before each click so that the unfolding click starts from a scrolled view;
            // the check for value 0 further down then shows that unfolding returns to the top.
            // While there is nothing to scroll, the bar clamps 200 to its range.
            form.ScrollArea()->verticalScrollBar()->setValue(200);
            fixture.click(form.SpeedButton12);
        }
        QCOMPARE(form.size(), QSize(322, height));
        QCOMPARE(form.pos(), QPoint(329, 105));
        QCOMPARE(form.SpeedButton12->palette().color(QPalette::ButtonText), colour);
        QCOMPARE(form.SpeedButton12->Hint(), hint);
        // An odd number of clicks leaves the list folded, an even one shown: 1 % 2 gives
        // ListShownNo, 0 and 2 give ListShownYes.
        QCOMPARE(ListShown, clicks % 2 ? ListShownNo : ListShownYes);
        QCOMPARE(form.ScrollArea()->verticalScrollBar()->isVisible(), scrollBars);
        QCOMPARE(form.ScrollArea()->horizontalScrollBar()->isVisible(), scrollBars);
        if (!scrollBars) {
            QCOMPARE(form.StatusBar1->geometry(), QRect(0, 567, 322, 19));
            QCOMPARE(form.ScrollArea()->verticalScrollBar()->value(), 0);
        } else {
            // Folded, the bar lies in the scrolled content and not at the bottom of the 157 pixel
            // window. Its top meets the lower edge of Image2, 504 + 57 = 561, and its width equals
            // that of Image1, 313.
            QCOMPARE(form.StatusBar1->geometry(), QRect(0, 561, 313, 19));
        }
    }

    // Folded, the playlist is scrolled into view and used as usual.
    void foldedPlaylistStillPlays()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        form.show();
        fixture.click(form.SpeedButton12);
        fixture.addEntries({"/m/a.mp3", "/m/b.mp3"});
        // The list starts at y 168, below the folded height of 157, so it has to be scrolled to
        // before a double click can land on it. The scroll value above 0 confirms that the view
        // really moved.
        form.ScrollArea()->ensureWidgetVisible(form.ListBox1);
        QVERIFY(form.ScrollArea()->verticalScrollBar()->value() > 0);
        fixture.doubleClickEntry(1);
        QCOMPARE(fixture.media().openFile, QString("/m/b.mp3"));
    }

    void picturesAndColours()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        form.show();
        fixture.addEntries({"/m/a.mp3"});
        fixture.tick();  // enables the transport buttons
        // One picture of the whole window serves all the points below, so their coordinates are
        // those of the form. They match image pixels at a device pixel ratio of 1.
        const QImage enabled = form.grab().toImage();
        // Glyph points are written as button corner + 3 to the glyph + offset inside it. The green
        // face of play is thus at x 8 + 3 + 4 = 15 and y 104 + 3 + 15 = 122.
        const struct {
            const char* what;
            QPoint at;
            QColor colour;
        } points[] = {
            {"time box fill", {90, 20}, QColor(160, 0, 0)},
            {"time box outline", {50, 5}, QColor(0, 0, 255)},
            {"title bar", {300, 20}, QColor(0, 0, 255)},
            {"banner's lower part", {310, 95}, QColor(0, 0, 0)},
            {"playlist background", {300, 480}, QColor(128, 0, 0)},
            {"play glyph: the green face", {8 + 3 + 4, 104 + 3 + 15}, QColor(0, 150, 0)},
            {"play glyph: the white triangle", {8 + 3 + 11, 104 + 3 + 11}, QColor(255, 255, 255)},
            {"pause glyph: a blue bar", {40 + 3 + 5, 104 + 3 + 12}, QColor(0, 0, 255)},
            {"add glyph: the white plus", {8 + 3 + 11, 504 + 3 + 11}, QColor(255, 255, 255)},
            {"logo strip beside the picture", {240 + 53, 504 + 20}, QColor(0, 0, 0)},
            {"logo circle", {240 + 25, 504 + 2}, QColor(255, 0, 0)},
        };
        for (const auto& point : points)
            QVERIFY2(near(enabled.pixelColor(point.at), point.colour),
                     qPrintable(QString("%1: %2").arg(point.what, enabled.pixelColor(point.at).name())));

        // The transport buttons follow the list on the next tick and not at once, so the tick has
        // to come between clearing and the second picture.
        form.ListBox1->Items().Clear();
        fixture.tick();  // disables them: the glyph is greyed
        // The same pixel, 15, 122, that was green while the button was enabled.
        const QColor disabled = form.grab().toImage().pixelColor(8 + 3 + 4, 104 + 3 + 15);
        // Grey means channels close to each other, whatever the brightness. The enabled green,
        // about 0, 150, 0, differs by 150 between red and green and would fail.
        QVERIFY2(qAbs(disabled.red() - disabled.green()) < 30 && qAbs(disabled.green() - disabled.blue()) < 30,
                 qPrintable(disabled.name()));
    }

    // The volume slider's tick marks, one per step below the track, show on
    // the black window in the groove's colour across the slider's width;
    // the progress bar has none.
    void volumeTicksAreVisible()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        form.show();
        const QImage volume = form.TrackBar3->grab().toImage();
        const QColor tick = form.TrackBar3->tickColour();
        // Without this the counting below would prove nothing: a tick colour close to black would
        // match the window's background in every column.
        QVERIFY(!near(tick, QColor(0, 0, 0)));
        int columns = 0;
        for (int x = 0; x < volume.width(); ++x) {
            bool found = false;
            // A column counts once however many of its pixels match, and starting at half the
            // height keeps the groove, drawn in the same colour, from being taken for a tick.
            for (int y = volume.height() / 2; y < volume.height(); ++y)  // below the groove
                found = found || near(volume.pixelColor(x, y), tick);
            columns += found;
        }
        // For the designed width of 234 the limit is 234 * 8 / 10 = 187, so at least 188 columns
        // must be marked. The remainder leaves room for the ends of the slider, where no tick
        // falls.
        QVERIFY2(columns > volume.width() * 8 / 10, qPrintable(QString::number(columns)));
        const QImage progress = form.TrackBar4->grab().toImage();
        for (int x = 0; x < progress.width(); ++x)
            QVERIFY(!near(progress.pixelColor(x, progress.height() - 2), tick));
    }

    void ampersandInTheTitleUnderlinesTheNextLetter()
    {
        FormFixture fixture;
        fixture.form().Label2->SetCaption("Rock&Roll");
        // The label shows rich text, in which white-space:pre keeps runs of spaces that would
        // otherwise collapse. Caption() still returns the string as it was set, ampersand
        // included.
        QCOMPARE(fixture.form().Label2->text(), QString("<span style=\"white-space:pre\">Rock<u>R</u>oll</span>"));
        QCOMPARE(fixture.form().Label2->Caption(), QString("Rock&Roll"));
    }

    void onlyListAndBarsTakeFocus()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        QList<QWidget*> focusable;
        // The form is not shown in this test, so isVisible() would be false for every child.
        // isVisibleTo() asks instead whether the child would appear if the form did.
        for (QWidget* widget : form.findChildren<QWidget*>())
            if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(&form))
                focusable << widget;
        QCOMPARE(focusable.size(), 3);
        // The focus chain is a ring that also holds widgets Tab skips, so the walk passes over
        // those. Coming round without a match returns the start, which makes the comparisons below
        // fail instead of looping for ever.
        auto nextTabStop = [&](QWidget* from) {
            for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain())
                if (focusable.contains(w))
                    return w;
            return from;
        };
        QCOMPARE(nextTabStop(form.ListBox1), static_cast<QWidget*>(form.TrackBar4));
        QCOMPARE(nextTabStop(form.TrackBar4), static_cast<QWidget*>(form.TrackBar3));
    }

    // The info button and the whole 57 x 57 logo open the same About box
    // modally; the help button shows the help window and brings it forward.
    void windowCommands()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        TAboutBox about;
        TForm3 help;
        // The buttons reach these windows through the globals, so they are set before the first
        // click. They are cleared at the end because both objects live on this function's stack.
        AboutBox = &about;
        Form3 = &help;
        form.show();
        QList<QWidget*> opened;
        // Must be called before the click: a modal box holds the click in its own event loop until
        // it closes, and the timer fires inside that loop. If no box opened, a null is recorded
        // and the comparison of opened fails.
        auto expectModal = [&] {
            QTimer::singleShot(50, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                opened << modal;
                if (modal)
                    modal->close();
            });
        };
        expectModal();
        fixture.click(form.SpeedButton9);
        expectModal();
        // A point near the lower right corner, outside the red circle, shows that the whole
        // picture takes the click.
        QTest::mouseClick(form.Image2, Qt::LeftButton, {}, QPoint(54, 54));  // the black strip
        QCOMPARE(opened, (QList<QWidget*>{&about, &about}));

        fixture.click(form.SpeedButton10);
        // The second click comes while the help window is already open; it can reach the main
        // window because help is not modal.
        fixture.click(form.SpeedButton10);
        QVERIFY(help.isVisible());
        QVERIFY(!help.isModal());
        AboutBox = nullptr;
        Form3 = nullptr;
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TstMainWindow)
#include "tst_main_window.moc"
