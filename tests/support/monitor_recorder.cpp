/*
 * Records the monitor of the sink "out" with parec and measures what was heard. The child process
 * writes raw stereo floats, which takeRecorded() gathers and mixes down to mono for both soFar()
 * and stop(). The functions in signal work on such mono samples at 44.1 kHz and keep no state, so
 * they serve samples from other sources too.
 */
#include "tests/support/monitor_recorder.h"

#include <QtMath>
#include <cstring>

void MonitorRecorder::start()
{
    parec_.start("parec", {"--device=out.monitor", "--format=float32le", "--rate=44100", "--channels=2", "--raw",
                           "--latency-msec=20"});
    parec_.waitForStarted(5000);
    // Recording once the monitor's first samples come: on a loaded machine
    // parec reaches the server late.
    parec_.waitForReadyRead(5000);
}

QVector<float> MonitorRecorder::soFar()
{
    // A zero timeout fetches what the pipe holds at this moment without waiting for more.
    parec_.waitForReadyRead(0);
    return takeRecorded();
}

QVector<float> MonitorRecorder::stop()
{
    parec_.terminate();
    parec_.waitForFinished(5000);
    return takeRecorded();
}

QVector<float> MonitorRecorder::takeRecorded()
{
    // The raw bytes are kept, so each call returns the recording from its start and not just the
    // new part. A frame takes 8 bytes: of 20 bytes, 16 give two samples and the other 4 wait for
    // the rest of their frame.
    raw_ += parec_.readAllStandardOutput();
    const qsizetype frames = raw_.size() / static_cast<qsizetype>(2 * sizeof(float));
    QVector<float> mono(frames);
    const auto* data = reinterpret_cast<const float*>(raw_.constData());
    for (qsizetype i = 0; i < frames; ++i)
        mono[i] = (data[2 * i] + data[2 * i + 1]) / 2;
    return mono;
}

namespace signal {

double rms(const QVector<float>& samples, qsizetype from, qsizetype to)
{
    from = qMax<qsizetype>(0, from);
    to = qMin(to, samples.size());
    if (to <= from)
        return 0;
    double sum = 0;
    for (qsizetype i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return qSqrt(sum / double(to - from));
}

int dominantFrequency(const QVector<float>& samples)
{
    // A quarter of a second, 11025 samples, moved on by a quarter of its length each time. The
    // loudest window is analysed, so silence around a tone does not blur the result. Input shorter
    // than one window is analysed from its start.
    const qsizetype window = MonitorRecorder::kRate / 4;
    qsizetype best = 0;
    double loudest = -1;
    for (qsizetype at = 0; at + window <= samples.size(); at += window / 4) {
        const double level = rms(samples, at, at + window);
        if (level > loudest) {
            loudest = level;
            best = at;
        }
    }
    int bestHz = 0;
    double bestPower = -1;
    for (int hz = 100; hz <= 5000; hz += 5) {
        // Goertzel.
        const double coefficient = 2 * qCos(2 * M_PI * hz / MonitorRecorder::kRate);
        double s1 = 0, s2 = 0;
        for (qsizetype i = best; i < qMin(best + window, samples.size()); ++i) {
            const double s = samples[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The squared strength of this frequency in the window. The answer is a multiple of 5 from
        // 100 to 5000; silent or empty input gives 100, because its first power of 0 already beats
        // -1.
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

int audibleMs(const QVector<float>& samples, double threshold)
{
    // Blocks of 441 samples, or 10 ms. Loud blocks are added up wherever they lie, so pauses
    // between them do not count, and an incomplete block at the end is dropped.
    const qsizetype block = MonitorRecorder::kRate / 100;
    int blocks = 0;
    for (qsizetype at = 0; at + block <= samples.size(); at += block)
        blocks += rms(samples, at, at + block) > threshold;
    return blocks * 10;
}

int longestInnerSilenceMs(const QVector<float>& samples, double threshold)
{
    const qsizetype block = MonitorRecorder::kRate / 100;
    QVector<bool> audible;
    for (qsizetype at = 0; at + block <= samples.size(); at += block)
        audible << (rms(samples, at, at + block) > threshold);
    const qsizetype first = audible.indexOf(true);
    const qsizetype last = audible.lastIndexOf(true);
    int longest = 0, run = 0;
    // Only blocks between the first and the last audible one are looked at, so silence at either
    // end does not count. Quiet, loud, quiet, quiet, loud gives a longest run of 2, or 20 ms. With
    // no audible block first is -1 and the result is 0.
    for (qsizetype i = first; first >= 0 && i <= last; ++i) {
        run = audible[i] ? 0 : run + 1;
        longest = qMax(longest, run);
    }
    return longest * 10;
}

}  // namespace signal
