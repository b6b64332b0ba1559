#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <memory>

namespace mixer {
class VolumeDevices;
}
class TTimer;
class TTrackBar;

// A non-visual component that binds up to three track bars to the system
// volumes of the CD-audio, wave-output and MIDI-output devices. Every
// Interval milliseconds it copies each device's volume (0 to 255) into the
// bar bound to its kind; a move of a bound bar is written to the device as
// equal left and right volumes. Index 0 is CD, 1 Wave, 2 MIDI.
class TVolumeControl : public QObject {
    Q_OBJECT
public:
    enum TOperation { opInsert, opRemove };

    // Picks the devices (FindDevices) and starts the re-sync timer; kinds
    // without a device are looked for again at every copy.
    TVolumeControl(QObject* owner, std::unique_ptr<mixer::VolumeDevices> devices);
    // Stops the timer first, then unhooks the bars still bound.
    ~TVolumeControl() override;

    int GetInterval() const;
    void SetInterval(int milliseconds);

    std::uint8_t GetVolume(int index) const;
    void SetVolume(int index, std::uint8_t volume);
    TTrackBar* GetTrackBar(int index) const { return FTrackBars[static_cast<size_t>(index)]; }
    void SetTrackBar(int index, TTrackBar* bar);

    std::uint8_t CDVolume() const { return GetVolume(0); }
    void SetCDVolume(std::uint8_t v) { SetVolume(0, v); }
    std::uint8_t WaveVolume() const { return GetVolume(1); }
    void SetWaveVolume(std::uint8_t v) { SetVolume(1, v); }
    std::uint8_t MidiVolume() const { return GetVolume(2); }
    void SetMidiVolume(std::uint8_t v) { SetVolume(2, v); }
    TTrackBar* CDTrackBar() const { return GetTrackBar(0); }
    void SetCDTrackBar(TTrackBar* bar) { SetTrackBar(0, bar); }
    TTrackBar* WaveTrackBar() const { return GetTrackBar(1); }
    void SetWaveTrackBar(TTrackBar* bar) { SetTrackBar(1, bar); }
    TTrackBar* MidiTrackBar() const { return GetTrackBar(2); }
    void SetMidiTrackBar(TTrackBar* bar) { SetTrackBar(2, bar); }

    // The owner's notice that a component is inserted or removed; a removed
    // bar leaves every slot that holds it.
    void Notification(QObject* component, TOperation operation);

    // Copies the device volumes into the bound bars; the timer's handler.
    void UpdateTrackBars(QObject* sender);
    // Writes a bound bar's position to its devices; every bound bar's
    // OnChange.
    void TrackBarChange(QObject* sender);

    // The chosen device of each kind, -1 for none.
    int DeviceID(int index) const { return FDeviceIDs[static_cast<size_t>(index)]; }

private:
    void FindDevices();
    bool holds(const TTrackBar* bar) const;
    void unhook(TTrackBar* bar);

    std::array<std::int32_t, 3> FDeviceIDs{-1, -1, -1};
    std::array<TTrackBar*, 3> FTrackBars{nullptr, nullptr, nullptr};
    TTimer* FTimer;
    std::unique_ptr<mixer::VolumeDevices> devices_;
};

// The component's arithmetic on the 32-bit volume word.
std::uint8_t volumeByteFromWord(std::uint32_t word);
std::uint32_t volumeWordFromByte(std::uint8_t volume);
// Where on a bound bar (0 to 255) a device's channel would be at its full
// scale, 0xFFFF: just past 255, which is written as 0xFF00.
double fullScaleBarPosition();
