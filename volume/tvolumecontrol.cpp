/*
 * Keeps up to three track bars and the mixer devices' volumes in step. One index, 0 to 2, picks
 * the device kind, the device found for it and its bar. Every timer tick looks for missing
 * devices, then copies each volume to its bar; a moved bar comes back through OnChange, which
 * writes the volume to the device. Bars are not deleted here, only unhooked when they leave their
 * last slot or the component goes.
 */
#include "volume/tvolumecontrol.h"

#include "platform/mixer/volume_devices.h"
#include "platform/toolkit/ttimer.h"
#include "platform/toolkit/ttrackbar.h"

#include <algorithm>

namespace {

mixer::DeviceKind kindOf(int index)
{
    return static_cast<mixer::DeviceKind>(index);
}

}  // namespace

// Averages the two 16-bit channels and keeps the high byte in one shift: 0xFFFF on both sides sums
// to 131070, which shifted right by 9 gives 255.
std::uint8_t volumeByteFromWord(std::uint32_t word)
{
    const std::uint32_t left = word & 0xFFFF;
    const std::uint32_t right = word >> 16;
    return static_cast<std::uint8_t>((left + right) >> 9);
}

// Sets both channels alike, so a left-right difference is lost on writing. 255 becomes 0xFF00FF00,
// which volumeByteFromWord reads back as 255.
std::uint32_t volumeWordFromByte(std::uint8_t volume)
{
    const std::uint32_t channel = std::uint32_t(volume) * 256;
    return channel | channel << 16;
}

double fullScaleBarPosition()
{
    // 65535 / 256, about 255.996, slightly above the 255 that the bars take as their maximum.
    return 0xFFFF / static_cast<double>(volumeWordFromByte(1) & 0xFFFF);
}

TVolumeControl::TVolumeControl(QObject* owner, std::unique_ptr<mixer::VolumeDevices> devices)
    : QObject(owner), FTimer(new TTimer(this)), devices_(std::move(devices))
{
    FTimer->OnTimer = [this](QObject* sender) { UpdateTrackBars(sender); };
    FTimer->SetInterval(500);
    FindDevices();
}

TVolumeControl::~TVolumeControl()
{
    // The timer goes first, so no tick can hook a bar again once it is unhooked.
    delete FTimer;
    FTimer = nullptr;
    for (TTrackBar* bar : FTrackBars)
        if (bar)
            unhook(bar);
}

int TVolumeControl::GetInterval() const
{
    return FTimer->Interval();
}

void TVolumeControl::SetInterval(int milliseconds)
{
    FTimer->SetInterval(milliseconds);
}

// Picks, for each kind still without one, the first device that supports
// volume control. The system's devices may appear after the component (the
// sound server's connection is made in the background), so every tick looks
// again for the kinds still missing.
void TVolumeControl::FindDevices()
{
    for (int index = 0; index < 3; ++index) {
        if (FDeviceIDs[static_cast<size_t>(index)] != -1)
            continue;
        const int count = devices_->deviceCount(kindOf(index));
        for (int id = 0; id < count; ++id) {
            if (devices_->supportsVolume(kindOf(index), id)) {
                FDeviceIDs[static_cast<size_t>(index)] = id;
                break;
            }
        }
    }
}

std::uint8_t TVolumeControl::GetVolume(int index) const
{
    const int id = FDeviceIDs[static_cast<size_t>(index)];
    if (id == -1)
        return 0;
    return volumeByteFromWord(devices_->volume(kindOf(index), id));
}

void TVolumeControl::SetVolume(int index, std::uint8_t volume)
{
    const int id = FDeviceIDs[static_cast<size_t>(index)];
    if (id == -1)
        return;
    devices_->setVolume(kindOf(index), id, volumeWordFromByte(volume));
}

void TVolumeControl::SetTrackBar(int index, TTrackBar* bar)
{
    TTrackBar*& slot = FTrackBars[static_cast<size_t>(index)];
    if (bar == slot)
        return;
    TTrackBar* old = slot;
    slot = bar;
    // A bar taken out of its last slot no longer calls the component.
    if (old && !holds(old))
        unhook(old);
    // The slot is already filled, so a count of 1 means this is the bar's first; a bar in two
    // slots is connected once.
    if (bar && std::count(FTrackBars.begin(), FTrackBars.end(), bar) == 1)
        connect(bar, &QObject::destroyed, this, [this, bar] { Notification(bar, opRemove); });
    // Hooks OnChange and shows the volume now rather than at the next tick.
    UpdateTrackBars(this);
}

void TVolumeControl::Notification(QObject* component, TOperation operation)
{
    if (operation != opRemove)
        return;
    for (TTrackBar*& slot : FTrackBars)
        if (slot == component)
            slot = nullptr;
}

void TVolumeControl::UpdateTrackBars(QObject*)
{
    FindDevices();
    for (int index = 0; index < 3; ++index) {
        TTrackBar* bar = FTrackBars[static_cast<size_t>(index)];
        if (!bar)
            continue;
        bar->SetMin(0);
        bar->SetMax(255);
        const std::uint8_t v = GetVolume(index);
        // A vertical bar runs mirrored: volume 200 stands at 55, and TrackBarChange turns 55 back
        // into 200.
        bar->SetPosition(bar->Orientation() == TTrackBar::trVertical ? 255 - v : v);
        bar->OnChange = [this](QObject* sender) { TrackBarChange(sender); };
    }
}

void TVolumeControl::TrackBarChange(QObject* sender)
{
    for (int index = 0; index < 3; ++index) {
        TTrackBar* bar = FTrackBars[static_cast<size_t>(index)];
        // The search goes on after a match, since one bar may fill several slots.
        if (bar != sender)
            continue;
        const auto position = static_cast<std::uint8_t>(bar->Position() & 0xFF);
        SetVolume(index, bar->Orientation() == TTrackBar::trVertical ? 255 - position : position);
    }
}

bool TVolumeControl::holds(const TTrackBar* bar) const
{
    return std::find(FTrackBars.begin(), FTrackBars.end(), bar) != FTrackBars.end();
}

void TVolumeControl::unhook(TTrackBar* bar)
{
    bar->OnChange = nullptr;
    disconnect(bar, &QObject::destroyed, this, nullptr);
}
