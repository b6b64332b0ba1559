// The window for a keyboard user: every button's shortcut does what the
// button does, and a screen reader reads it; Enter in the playlist plays the
// selected entry; the keys the list and the sliders use stay theirs; the
// focused entry and slider show a focus rectangle once the keyboard has
// moved the focus, and not after a click.

#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttrackbar.h"
#include "tests/support/form_fixture.h"
#include "ui/about/taboutbox.h"
#include "ui/help/tform3.h"
#include "ui/main_window/unit1.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// The window shown and active, with three entries, the second selected
// and known to the 500 ms tick.
void prepare(FormFixture& fixture, bool tabToList = true)
{
    TForm1& form = fixture.form();
    fixture.addEntries({"a.mp3", "b.mp3", "c.mp3"});
    form.ListBox1->SetItemIndex(1);
    fixture.tick();
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    if (!tabToList)
        return;
    // Tab from the volume slider comes round to the list.
    form.TrackBar3->setFocus();
    QTest::keyClick(form.TrackBar3, Qt::Key_Tab);
    QVERIFY(form.ListBox1->hasFocus());
}

bool dotted(const QImage& image, const QPoint& at)
{
    return image.pixelColor(at) == Qt::white && image.pixelColor(at + QPoint(1, 0)) == Qt::black;
}

}  // namespace

class TstKeyboard : public QObject {
    Q_OBJECT

private slots:
    void shortcuts()
    {
        struct Case {
            const char* button;
            QKeySequence key;
            // Run before the key, e.g. to start a track.
            std::function<void(FormFixture&)> before;
            std::function<bool(FormFixture&)> done;
        };
        auto playing = [](FormFixture& f) { f.form().SpeedButton1->Click(); };
        auto dialogAsked = [](FileDialogRequest::Kind kind) {
            return [kind](FormFixture& f) {
                return f.boxes().fileDialogs.size() == 1 && f.boxes().fileDialogs[0].kind == kind;
            };
        };
        auto logEnds = [](const QStringList& tail) {
            return [tail](FormFixture& f) { return f.media().log.mid(f.media().log.size() - tail.size()) == tail; };
        };
        const Case cases[] = {
            {"SpeedButton1", QKeySequence("Alt+X"), {}, logEnds({"open b.mp3", "play"})},
            {"SpeedButton3", QKeySequence("Alt+C"), playing, logEnds({"play", "pause"})},
            {"SpeedButton2", QKeySequence("Alt+V"), playing, logEnds({"close b.mp3"})},
            {"SpeedButton5", QKeySequence("Alt+Z"), {}, logEnds({"open a.mp3", "play"})},
            {"SpeedButton8", QKeySequence("Alt+B"), {}, logEnds({"open c.mp3", "play"})},
            {"SpeedButton12", QKeySequence("Ctrl+L"), {}, [](FormFixture& f) { return f.form().height() == 157; }},
            {"SpeedButton10", QKeySequence("F1"), {}, [](FormFixture&) { return Form3->isVisible(); }},
            {"SpeedButton4", QKeySequence("Ctrl+E"), [](FormFixture& f) { f.boxes().queueFileAnswer("/d.mp3"); },
             [](FormFixture& f) { return f.entries().size() == 4 && f.entries().last() == "/d.mp3"; }},
            {"SpeedButton6", QKeySequence("Del"), {},
             [](FormFixture& f) { return f.entries() == QStringList{"a.mp3", "c.mp3"}; }},
            {"SpeedButton7", QKeySequence("Ctrl+Del"), {}, [](FormFixture& f) { return f.entries().isEmpty(); }},
            {"SpeedButton13", QKeySequence("Ctrl+S"), {}, dialogAsked(FileDialogRequest::Kind::Save)},
            {"SpeedButton14", QKeySequence("Ctrl+O"), {}, dialogAsked(FileDialogRequest::Kind::Open)},
            {"SpeedButton9", QKeySequence("Shift+F1"), {}, [](FormFixture&) { return AboutBox->isVisible(); }},
        };
        for (const Case& c : cases) {
            FormFixture fixture;
            TAboutBox about;
            TForm3 help;
            AboutBox = &about;
            Form3 = &help;
            prepare(fixture);
            TForm1& form = fixture.form();
            auto* button = qobject_cast<TSpeedButton*>(control(form, c.button));
            QVERIFY2(button, c.button);
            QCOMPARE(button->accessibleDescription(), "Kısayol: " + c.key.toString());
            if (c.before)
                c.before(fixture);
            bool seen = false;
            // The About box is modal: it is looked at and closed from inside.
            QTimer::singleShot(300, &about, [&] {
                seen = c.done(fixture);
                about.close();
            });
            QTest::keySequence(form.ListBox1, c.key);
            QTest::qWait(400);
            QVERIFY2(seen, c.button);
            AboutBox = nullptr;
            Form3 = nullptr;
        }
    }

    // A disabled transport button ignores its key as it ignores a click.
    void disabledButtonIgnoresItsKey()
    {
        FormFixture fixture;
        prepare(fixture);
        fixture.form().SpeedButton7->Click();
        fixture.tick();
        QVERIFY(!fixture.form().SpeedButton1->isEnabled());
        QTest::keySequence(fixture.form().ListBox1, QKeySequence("Alt+X"));
        QTest::qWait(300);
        QCOMPARE(fixture.media().log, QStringList());
    }

    void enterPlaysTheSelectedEntry_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterPlaysTheSelectedEntry()
    {
        QFETCH(int, key);
        FormFixture fixture;
        prepare(fixture);
        TListBox& list = *fixture.form().ListBox1;
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.ItemIndex(), 2);
        QTest::keyClick(&list, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        fixture.awaitOpen();
        QCOMPARE(fixture.media().log, (QStringList{"open c.mp3", "play"}));
        QCOMPARE(PlayState, Playing);
    }

    // The keys screen readers keep for themselves (Insert for Orca's
    // desktop layout, also on the keypad; Caps Lock for its laptop one)
    // reach no command of the player.
    void screenReaderKeysStayTheirs()
    {
        FormFixture fixture;
        prepare(fixture);
        TListBox& list = *fixture.form().ListBox1;
        QTest::keyClick(&list, Qt::Key_Insert);
        QTest::keyClick(&list, Qt::Key_Insert, Qt::KeypadModifier);
        QTest::keyClick(&list, Qt::Key_CapsLock);
        QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);  // after keypad Insert: plays, as Enter does
        QTest::qWait(300);
        QCOMPARE(fixture.boxes().fileDialogs.size(), 0);
        QCOMPARE(fixture.entries().size(), 3);
        QCOMPARE(fixture.media().log, (QStringList{"open b.mp3", "play"}));
    }

    // Delete leaves the focus on an entry the reader can say: the one
    // selected after it, or the one now in the removed one's place, or the
    // list when it is empty. Folding the list moves the focus out of it,
    // and unfolding gives it back.
    void focusAfterDeleteAndFold()
    {
        FormFixture fixture;
        prepare(fixture);
        TForm1& form = fixture.form();
        TListBox& list = *form.ListBox1;
        QTest::keyClick(&list, Qt::Key_Home);
        fixture.tick();
        // A shortcut presses its button as a click does, a moment later.
        QTest::keySequence(&list, QKeySequence("Del"));
        QTRY_COMPARE(fixture.entries(), (QStringList{"b.mp3", "c.mp3"}));
        QCOMPARE(list.ItemIndex(), -1);
        QVERIFY(list.hasFocus());
        QCOMPARE(list.currentIndex().row(), 0);  // b.mp3, in a.mp3's place
        QTest::keyClick(&list, Qt::Key_End);
        fixture.tick();
        QTest::keySequence(&list, QKeySequence("Del"));
        QTRY_COMPARE(fixture.entries(), QStringList{"b.mp3"});
        QCOMPARE(list.ItemIndex(), 0);  // the one before, as Delete selects it
        QCOMPARE(list.currentIndex().row(), 0);

        QTest::keySequence(&list, QKeySequence("Ctrl+L"));
        QTRY_VERIFY(!list.isVisible());
        QVERIFY(form.TrackBar4->hasFocus());
        QTest::keySequence(form.TrackBar4, QKeySequence("Ctrl+L"));
        QTRY_VERIFY(list.hasFocus());
    }

    // The list's own keys move the selection and do nothing else.
    void listKeysStayTheLists()
    {
        FormFixture fixture;
        prepare(fixture);
        TListBox& list = *fixture.form().ListBox1;
        const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Home, 0}, {Qt::Key_End, 2}, {Qt::Key_Up, 1},
                                                {Qt::Key_PageUp, 0}, {Qt::Key_PageDown, 2}, {Qt::Key_Space, 2}};
        for (const auto& [key, selected] : keys) {
            QTest::keyClick(&list, key);
            QCOMPARE(list.ItemIndex(), selected);
        }
        QTest::qWait(200);
        QCOMPARE(fixture.media().log, QStringList());
        QCOMPARE(fixture.boxes().fileDialogs.size(), 0);
        QCOMPARE(fixture.entries().size(), 3);
    }

    void focusRectangles()
    {
        FormFixture fixture;
        prepare(fixture);
        TForm1& form = fixture.form();
        const QRect entry = form.ListBox1->visualRect(form.ListBox1->model()->index(1, 0));
        QVERIFY(dotted(form.ListBox1->viewport()->grab().toImage(), entry.topLeft()));
        QTest::keyClick(form.ListBox1, Qt::Key_Backtab);
        QVERIFY(form.TrackBar3->hasFocus());
        QVERIFY(dotted(form.TrackBar3->grab().toImage(), {0, 0}));

    }

    // A mouse user who has not pressed Tab sees no rectangle.
    void noFocusRectangleAfterAClick()
    {
        FormFixture fixture;
        prepare(fixture, false);
        TForm1& form = fixture.form();
        const QRect entry = form.ListBox1->visualRect(form.ListBox1->model()->index(1, 0));
        QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {}, entry.center());
        QVERIFY(form.ListBox1->hasFocus());
        QVERIFY(!dotted(form.ListBox1->viewport()->grab().toImage(), entry.topLeft()));
    }
};

QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
