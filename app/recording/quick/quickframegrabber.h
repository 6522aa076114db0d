#pragma once

// The quick recorder's frames, captured on a thread of their own: the GUI
// thread only says up to which frame number frames are due, and the grab
// thread captures the newest picture and hands it to the encoder under
// every due number. Numbers that waited longer than the backlog allows are
// skipped, so an encoder that falls behind costs frames, never length.

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QThread;

class ZorAsyncEncoder;
class ZorScreenStreamer;

class QuickFrameGrabber
{
public:
    // The encoder must outlive the grabber.
    QuickFrameGrabber(std::unique_ptr<ZorScreenStreamer> streamer, ZorAsyncEncoder *encoder, QSize frameSize, int fps);
    ~QuickFrameGrabber();
    QuickFrameGrabber(const QuickFrameGrabber &) = delete;
    QuickFrameGrabber &operator=(const QuickFrameGrabber &) = delete;

    void setArea(const QRect &area);
    // Frame numbers up to target are due. Returns at once; requests that
    // come while a capture runs merge into one.
    void request(qint64 target);
    // Deals with the requests so far and ends the thread; afterwards the
    // figures below are final and lastFrame() may be read.
    void finish();

    // The last frame number handed over or skipped.
    int lastFrameIndex() const { return m_lastFrameIndex; }
    int droppedFrames() const { return m_droppedFrames; }
    QImage lastFrame() const { return m_frame; }

    static int backlogLimitFor(int fps);

private:
    void run();
    void grab(qint64 target);
    void handDueFrames(qint64 target);

    std::unique_ptr<ZorScreenStreamer> m_streamer;
    ZorAsyncEncoder *m_encoder;
    const QSize m_frameSize;
    const int m_fps;
    QImage m_frame; // the grab thread's until finish()

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QRect m_area;
    qint64 m_target = -1;
    bool m_pending = false;
    bool m_stop = false;

    std::atomic<int> m_lastFrameIndex{-1};
    std::atomic<int> m_droppedFrames{0};
    std::unique_ptr<QThread> m_thread;
};
