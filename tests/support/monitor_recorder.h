#pragma once

#include <QProcess>
#include <QVector>

// Records what the test server's null sink "out" plays, through its monitor,
// as mono float samples at 44.1 kHz.
class MonitorRecorder {
public:
    static constexpr int kRate = 44100;

    // Returns once the recording runs (the monitor's first samples have
    // come), or after 5 s.
    void start();
    // What has been recorded so far, the recording going on: a test waits
    // on it for what it needs to hear.
    QVector<float> soFar();
    QVector<float> stop();

private:
    QVector<float> takeRecorded();

    QProcess parec_;
    QByteArray raw_;  // everything recorded so far, stereo
};

namespace signal {

// Root mean square of samples [from, to).
double rms(const QVector<float>& samples, qsizetype from, qsizetype to);
// The frequency, in steps of 5 Hz between 100 and 5000 Hz, with the most
// energy in the loudest 0.25 s of the recording.
int dominantFrequency(const QVector<float>& samples);
// Milliseconds in which 10 ms blocks are louder than `threshold` (RMS).
int audibleMs(const QVector<float>& samples, double threshold);
// The longest run of quiet 10 ms blocks between the first and the last
// audible one, in milliseconds.
int longestInnerSilenceMs(const QVector<float>& samples, double threshold);

}  // namespace signal
