/*
 * Runs TVolumeControl against fake volume devices, from the arithmetic on packed volume words up
 * to the traffic between devices and track bars. A test fills a FakeVolumeState and hands it to
 * the control through FakeVolumeDevices, keeping its own pointer so that it can change a device's
 * word behind the control's back and inspect the recorded writes. Changes travel both ways:
 * UpdateTrackBars copies device volume into the bars, and moving a bar writes to the device. Tests
 * that call UpdateTrackBars themselves need not wait for the control's interval.
 */
#include "platform/toolkit/application.h"
#include "platform/toolkit/ttrackbar.h"
#include "tests/support/fake_volume_devices.h"
#include "tests/support/scripted_modal_host.h"
#include "volume/tvolumecontrol.h"

#include <QTest>

namespace {

// These numbers serve both as the kind passed to DeviceID and as the first half of the keys in the
// fake's maps, so the two uses must agree.
constexpr int kCd = 0, kWave = 1, kMidi = 2;

// All three kinds with devices: CD 0 lacks volume control, CD 1 has it;
// one wave and one MIDI device.
std::shared_ptr<FakeVolumeState> threeKinds()
{
    // No volume words are filled in here; a test that needs a starting volume sets it before
    // attaching its bar.
    auto state = std::make_shared<FakeVolumeState>();
    state->counts = {{kCd, 2}, {kWave, 1}, {kMidi, 1}};
    state->capable = {{{kCd, 0}, false}, {{kCd, 1}, true}, {{kWave, 0}, true}, {{kMidi, 0}, true}};
    return state;
}

std::uint32_t word(std::uint16_t left, std::uint16_t right)
{
    // The casts come before the shift because a 16-bit value would otherwise be promoted to signed
    // int, which 0x8000 shifted by 16 overflows. The left channel takes the low half: word(0x3000,
    // 0x9000) is 0x90003000.
    return std::uint32_t(left) | std::uint32_t(right) << 16;
}

}  // namespace

class TstVolumeControl : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplication> application_;

private slots:
    // Qt Test calls this before each test function and each data row, so no application state
    // carries over from one to the next.
    void init()
    {
        application_ = std::make_unique<TApplication>();
        application_->SetModalHost(std::make_unique<ScriptedModalHost>());
    }
    void cleanup() { application_.reset(); }

    // The byte is the mean of both channels divided by 256, rounded down. Left alone at 0xFFFF
    // gives 65535 / 512 = 127, and the last two rows pin the rounding: 0x01FF / 512 is 0, 0x0200 /
    // 512 is 1.
    void readWord_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<int>("volume");
        QTest::newRow("both full") << uint(word(0xFFFF, 0xFFFF)) << 255;
        QTest::newRow("left only") << uint(word(0xFFFF, 0)) << 127;
        QTest::newRow("both half") << uint(word(0x8000, 0x8000)) << 128;
        QTest::newRow("just below one") << uint(word(0x01FF, 0)) << 0;
        QTest::newRow("just one") << uint(word(0x0200, 0)) << 1;
    }
    void readWord()
    {
        QFETCH(uint, word);
        QFETCH(int, volume);
        QCOMPARE(int(volumeByteFromWord(word)), volume);
    }

    // The byte becomes the high byte of both channels and the low bytes stay zero, so full volume
    // is written as 0xFF00, not 0xFFFF.
    void writeWord_data()
    {
        QTest::addColumn<int>("volume");
        QTest::addColumn<uint>("word");
        QTest::newRow("0") << 0 << uint(word(0, 0));
        QTest::newRow("1") << 1 << uint(word(0x0100, 0x0100));
        QTest::newRow("128") << 128 << uint(word(0x8000, 0x8000));
        QTest::newRow("255") << 255 << uint(word(0xFF00, 0xFF00));
    }
    void writeWord()
    {
        QFETCH(int, volume);
        QFETCH(uint, word);
        QCOMPARE(uint(volumeWordFromByte(std::uint8_t(volume))), word);
    }

    void everyByteReadsBackAndDevicesAreChosen()
    {
        auto state = threeKinds();
        TVolumeControl control(nullptr, std::make_unique<FakeVolumeDevices>(state));
        QCOMPARE(control.DeviceID(kCd), 1);  // the first that supports volume
        QCOMPARE(control.DeviceID(kWave), 0);
        QCOMPARE(control.DeviceID(kMidi), 0);
        // The round trip is exact: v is written as v * 256 per channel, and the mean of two equal
        // channels divided by 256 is v again.
        for (int v = 0; v <= 255; ++v) {
            control.SetWaveVolume(std::uint8_t(v));
            QCOMPARE(int(control.WaveVolume()), v);
        }
        QCOMPARE(control.GetInterval(), 500);
    }

    // Without a device of a kind the bar sits at 0; its moves write nothing.
    void noDeviceKeepsTheBarAtZero()
    {
        auto state = std::make_shared<FakeVolumeState>();
        TVolumeControl control(nullptr, std::make_unique<FakeVolumeDevices>(state));
        TTrackBar bar;
        // Starting away from 0 shows that attaching the bar moves it, rather than that it was
        // there already.
        bar.SetPosition(7);
        control.SetWaveTrackBar(&bar);
        QCOMPARE(control.DeviceID(kWave), -1);
        QCOMPARE(bar.Position(), 0);
        bar.setValue(100);  // the user's move
        QVERIFY(state->writes.isEmpty());
        control.UpdateTrackBars(nullptr);
        QCOMPARE(bar.Position(), 0);
    }

    // The first copy into a bar writes nothing; a later change made
    // elsewhere moves the bar and is written back with equal channels; a
    // change that gives the byte the bar shows writes nothing.
    void followsAndWritesBack()
    {
        auto state = threeKinds();
        state->words[{kWave, 0}] = word(0x6400, 0x6400);  // 100
        TVolumeControl control(nullptr, std::make_unique<FakeVolumeDevices>(state));
        TTrackBar bar;
        // The old maximum of 10 lies below the device's 100, so the bar can show the volume only
        // once attaching has widened its range to 255.
        bar.SetMax(10);
        bar.SetPosition(5);
        control.SetWaveTrackBar(&bar);
        QCOMPARE(bar.Max(), 255);
        QCOMPARE(bar.Position(), 100);
        QVERIFY(state->writes.isEmpty());

        // (0x3000 + 0x9000) / 512 = 96. Moving the bar to 96 triggers the write-back, which
        // replaces the uneven balance with 0x6000 on both sides.
        state->words[{kWave, 0}] = word(0x3000, 0x9000);  // balance set elsewhere: byte 96
        control.UpdateTrackBars(nullptr);
        QCOMPARE(bar.Position(), 96);
        QCOMPARE(state->writes.size(), 1);
        QCOMPARE(uint(state->writes[0].word), uint(word(0x6000, 0x6000)));

        // 0x5000 + 0x7000 has the same sum, so the bar does not move and the uneven balance stays
        // on the device.
        state->words[{kWave, 0}] = word(0x5000, 0x7000);  // the same byte, 96
        control.UpdateTrackBars(nullptr);
        QCOMPARE(state->writes.size(), 1);
    }

    // A vertical bar shows 255 minus the volume, since its position grows downwards. One bar may
    // fill two slots, and a single move then writes to both kinds, wave first.
    void verticalBarAndTwoKinds()
    {
        auto state = threeKinds();
        state->words[{kWave, 0}] = word(0xFFFF, 0xFFFF);
        state->words[{kMidi, 0}] = word(0xFFFF, 0xFFFF);
        TVolumeControl control(nullptr, std::make_unique<FakeVolumeDevices>(state));
        TTrackBar bar;
        bar.SetOrientation(TTrackBar::trVertical);
        control.SetWaveTrackBar(&bar);
        QCOMPARE(bar.Position(), 0);  // the top is loudest
        control.SetMidiTrackBar(&bar);
        // Drops anything recorded while attaching, so the count below covers the drag alone.
        state->writes.clear();
        bar.setValue(255);  // the user drags it to the bottom
        QCOMPARE(state->writes.size(), 2);
        QCOMPARE(state->writes[0].kind, kWave);
        QCOMPARE(state->writes[1].kind, kMidi);
        QCOMPARE(uint(state->writes[0].word), 0u);
        bar.setValue(0);
        QCOMPARE(uint(state->writes.last().word), uint(word(0xFF00, 0xFF00)));
    }

    // Setting a slot to the bar it holds runs nothing; to none empties it,
    // unhooks the bar and re-syncs the others.
    void slotChanges()
    {
        auto state = threeKinds();
        TVolumeControl control(nullptr, std::make_unique<FakeVolumeDevices>(state));
        TTrackBar wave, midi;
        control.SetWaveTrackBar(&wave);
        control.SetMidiTrackBar(&midi);
        // Changed after both bars were attached at 0, these words reveal whether a sync ran: it
        // would move the wave bar to 64 and the midi bar to 32.
        state->words[{kWave, 0}] = word(0x4000, 0x4000);
        state->words[{kMidi, 0}] = word(0x2000, 0x2000);
        control.SetWaveTrackBar(&wave);
        QCOMPARE(wave.Position(), 0);
        QCOMPARE(midi.Position(), 0);
        control.SetWaveTrackBar(nullptr);
        QVERIFY(!wave.OnChange);
        QCOMPARE(midi.Position(), 32);
        QCOMPARE(wave.Position(), 0);
        state->writes.clear();
        // The detached bar still moves, but no longer reaches the device.
        wave.setValue(200);
        QVERIFY(state->writes.isEmpty());
    }

    // A bar its owner destroys leaves the component; ticks go on without it.
    void barDestroyedByItsOwner()
    {
        auto state = threeKinds();
        QObject owner;
        auto* control = new TVolumeControl(&owner, std::make_unique<FakeVolumeDevices>(state));
        // A short interval lets several ticks fall within the 100 ms wait below, where a pointer
        // kept to the deleted bar would be used.
        control->SetInterval(20);
        auto* bar = new TTrackBar;
        control->SetWaveTrackBar(bar);
        delete bar;
        QCOMPARE(control->WaveTrackBar(), nullptr);
        QTest::qWait(100);
        control->UpdateTrackBars(nullptr);
    }

    void intervalZeroStopsTheCopyButNotTheWrites()
    {
        auto state = threeKinds();
        TVolumeControl control(nullptr, std::make_unique<FakeVolumeDevices>(state));
        TTrackBar bar;
        control.SetWaveTrackBar(&bar);
        control.SetInterval(0);
        state->words[{kWave, 0}] = word(0x8000, 0x8000);
        // Longer than the default interval of 500 ms, so a timer still running would have moved
        // the bar to 128 by now.
        QTest::qWait(700);
        QCOMPARE(bar.Position(), 0);
        bar.setValue(10);
        QCOMPARE(uint(state->writes.last().word), uint(word(0x0A00, 0x0A00)));
        control.SetInterval(50);
        QTRY_COMPARE(bar.Position(), 10);
    }

    // The bar is declared outside the inner block so that it outlives the control; a handler left
    // in OnChange would then call into a destroyed object.
    void destructionUnhooksTheBars()
    {
        auto state = threeKinds();
        TTrackBar bar;
        {
            TVolumeControl control(nullptr, std::make_unique<FakeVolumeDevices>(state));
            control.SetCDTrackBar(&bar);
            QVERIFY(bar.OnChange);
        }
        QVERIFY(!bar.OnChange);
        bar.setValue(3);  // calls nothing
    }
};

QTEST_MAIN(TstVolumeControl)
#include "tst_volume_control.moc"
