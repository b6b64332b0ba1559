#pragma once

#include "platform/audio/output.h"

#include <QVector>
#include <memory>

// A sink that plays nothing and hears a whole track at once: when an
// output starts, its decoder's frames are read to the end, faster than real
// time, and kept as mono samples at 44.1 kHz (the channels averaged), as
// MonitorRecorder records the test server's sink, so that the same checks
// serve both. MIDI is rendered at 44.1 kHz.
class CaptureSink : public audio::AudioSink {
public:
    static constexpr int kRate = 44100;

    explicit CaptureSink(std::shared_ptr<QVector<float>> heard) : heard_(std::move(heard)) {}
    int outputRate(const QString&) override { return kRate; }
    std::unique_ptr<audio::Output> open(std::unique_ptr<audio::Decoder> decoder, const QString& path,
                                        const QString& name) override;

private:
    std::shared_ptr<QVector<float>> heard_;
};
