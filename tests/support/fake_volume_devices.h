#pragma once

#include "platform/mixer/volume_devices.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <memory>

// Volume devices of all three kinds, set up by the test. Every write is
// logged as (kind, id, word) and changes the stored word.
struct FakeVolumeState {
    QMap<int, int> counts;                // kind -> number of devices
    QMap<QPair<int, int>, bool> capable;  // (kind, id) -> supports volume
    QMap<QPair<int, int>, std::uint32_t> words;
    struct Write {
        int kind;
        int id;
        std::uint32_t word;
    };
    QList<Write> writes;
};

class FakeVolumeDevices : public mixer::VolumeDevices {
public:
    explicit FakeVolumeDevices(std::shared_ptr<FakeVolumeState> state) : state_(std::move(state)) {}

    int deviceCount(mixer::DeviceKind kind) override { return state_->counts.value(int(kind)); }
    bool supportsVolume(mixer::DeviceKind kind, int id) override
    {
        return state_->capable.value({int(kind), id});
    }
    std::uint32_t volume(mixer::DeviceKind kind, int id) override { return state_->words.value({int(kind), id}); }
    void setVolume(mixer::DeviceKind kind, int id, std::uint32_t word) override
    {
        state_->writes.append({int(kind), id, word});
        state_->words[{int(kind), id}] = word;
    }

private:
    std::shared_ptr<FakeVolumeState> state_;
};
