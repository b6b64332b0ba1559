/*
 * Checks a newly created form: when its start-up message comes and what it says, which values the
 * shared globals hold before and after a first tick, and some designed captions, hints and
 * intervals. Each test builds its own fixture, which creates the form and records its message
 * boxes. The first tick is run by hand, so the state before it can be looked at.
 */
#include "ui/main_window/unit1.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttimer.h"
#include "tests/support/form_fixture.h"

#include <QApplication>
#include <QTest>

class TstStartup : public QObject {
    Q_OBJECT

private slots:
    // The form's creation ends with the start-up message, before the window
    // is shown; the shared state then holds its start values.
    void startupMessageComesBeforeTheWindow()
    {
        // Starts as true so that the check below also fails if the message callback is never
        // called.
        bool windowShownDuringMessage = true;
        FormFixture fixture([&](ScriptedModalHost& boxes) {
            boxes.onMessage = [&](const MessageBoxRequest&) {
                windowShownDuringMessage = false;
                // One visible top-level window is enough to set the flag.
                for (QWidget* window : QApplication::topLevelWidgets())
                    windowShownDuringMessage |= window->isVisible();
            };
        });
        QVERIFY(!windowShownDuringMessage);
        QCOMPARE(fixture.boxes().messages.size(), 1);
        const MessageBoxRequest& message = fixture.boxes().messages.first();
        QCOMPARE(message.text, StartupMessage);
        QCOMPARE(message.caption, QString("Ezgilik"));
        QCOMPARE(message.icon, MessageBoxRequest::Icon::None);

        QCOMPARE(PlayState, Stopped);
        QCOMPARE(ListShown, ListShownYes);
        QVERIFY(!fixture.form().Timer2->Enabled());
        QVERIFY(TitleText.isEmpty());
        QCOMPARE(fixture.form().windowTitle(), QString("Ezgilik"));
    }

    // Confirmed before the first 500 ms tick: the samples are still 0 and
    // the transport buttons keep their design-time state.
    void quickConfirmationLeavesDesignState()
    {
        FormFixture fixture;
        // 0 here means that no sample was taken yet; an empty selection would read -1.
        QCOMPARE(SelIndex, 0);
        QCOMPARE(ItemCount, 0);
        TForm1& form = fixture.form();
        for (TSpeedButton* button :
             {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3, form.SpeedButton5, form.SpeedButton8})
            QVERIFY(button->isEnabled());
        // This tick finds nothing selected: the index goes from 0 to -1 and the first button is
        // switched off.
        fixture.tick();
        QCOMPARE(SelIndex, -1);
        QVERIFY(!form.SpeedButton1->isEnabled());
    }

    void designedCaptionsAndHints()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        QCOMPARE(form.Label2->Caption(), QString("Kestane SoftWare"));
        QCOMPARE(form.Label3->Caption(), QString("00:00"));
        QCOMPARE(form.SpeedButton11->Hint(), QString("çıkış"));
        QCOMPARE(form.SpeedButton12->text(), QString("ML"));
        QCOMPARE(form.Timer1->Interval(), 500);
        QCOMPARE(form.Timer2->Interval(), 1000);
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
