#pragma once

// A picture and a sound that happen together, for measuring how well a
// recording keeps them in step: a window that is black and flashes white
// once a second, and a tone into the session's sound server that beeps at
// 1 kHz in the same instants over a quiet 440 Hz hum. The sound is written
// in 5 ms blocks to a stream with a buffer of the given length (a player's
// long buffer makes the server play ahead); each flash is timed by the
// stream's latency to the moment its beep sounds.

#include <QElapsedTimer>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

class ZorFlashBeep : public QWidget
{
public:
    static constexpr int kRate = 48000;
    static constexpr int kPeriodMs = 1000;
    static constexpr int kBeepMs = 150;
    static constexpr double kHumAmplitude = 0.1;
    static constexpr double kBeepAmplitude = 0.6;

    ZorFlashBeep(const QRect &geometry, int bufferMs);
    ~ZorFlashBeep() override;

    // Connects to the sound server (PULSE_SERVER or the default) and starts
    // the sound; false with the reason when none answers.
    bool start(QString *error);
    void stop();
    // When each beep so far sounds, in microseconds of the monotonic clock
    // (std::chrono::steady_clock), by the stream's latency.
    QVector<qint64> onsetsUs() const { return m_onsetsUs; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void play();
    void flashAt(qint64 us);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_bufferMs;
    bool m_white = false;
    QVector<qint64> m_onsetsUs;
};

// Onsets in a recording, in seconds of its time line.
namespace ZorFlashBeepMeasure {

// Frames whose mean brightness rises past half way: the flashes.
QVector<double> flashOnsets(const QVector<QPair<double, double>> &frameBrightness);
// Beeps: where the 1 kHz power of mono samples rises past half its peak;
// a beep already sounding where the sound begins (after the silence a
// recording may begin with) has no onset.
QVector<double> beepOnsets(const QVector<float> &samples, int rate, double startSeconds);
// The first sample louder than the hum's half; -1 when none.
double firstSound(const QVector<float> &samples, int rate);
// Beep minus flash for each flash that has a beep within half a period.
QVector<double> offsets(const QVector<double> &flashes, const QVector<double> &beeps);

} // namespace ZorFlashBeepMeasure
