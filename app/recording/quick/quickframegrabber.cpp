#include "quickframegrabber.h"

#include "zorasyncencoder.h"
#include "zorscreenstreamer.h"

#include <QThread>

namespace {

// Due frames older than this wait no longer for the encoder: they are
// skipped.
constexpr int kBacklogMs = 250;
// The encoder derives its frame reordering delay from the spacing of the
// first frames; a gap among them would shift the whole video late, so no
// frame number before this one is ever skipped.
constexpr int kLeadFrames = 4;

} // namespace

QuickFrameGrabber::QuickFrameGrabber(std::unique_ptr<ZorScreenStreamer> streamer, ZorAsyncEncoder *encoder,
                                     QSize frameSize, int fps)
    : m_streamer(std::move(streamer)), m_encoder(encoder), m_frameSize(frameSize), m_fps(qMax(fps, 1)),
      m_area(m_streamer->area())
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("ZorQuickGrab"));
    m_thread->start();
}

QuickFrameGrabber::~QuickFrameGrabber()
{
    finish();
}

int QuickFrameGrabber::backlogLimitFor(int fps)
{
    return qMax(1, qMax(fps, 1) * kBacklogMs / 1000);
}

void QuickFrameGrabber::setArea(const QRect &area)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_area = area;
}

void QuickFrameGrabber::request(qint64 target)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        m_target = qMax(m_target, target);
        m_pending = true;
    }
    m_changed.notify_one();
}

void QuickFrameGrabber::finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_one();
    m_thread->wait();
}

void QuickFrameGrabber::run()
{
    for (;;) {
        qint64 target = -1;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_pending || m_stop; });
            if (!m_pending)
                return; // a stop with nothing left to do
            m_pending = false;
            target = m_target;
            if (m_streamer->area() != m_area)
                m_streamer->updateArea(m_area);
        }
        grab(target);
    }
}

void QuickFrameGrabber::grab(qint64 target)
{
    if (m_lastFrameIndex >= target)
        return;
    m_streamer->captureTo(m_frame);
    if (m_frame.isNull())
        return;
    if (m_frame.size() != m_frameSize)
        m_frame = m_frame.scaled(m_frameSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    handDueFrames(target);
}

// Every due frame number gets the newest picture. Numbers that waited
// longer than the backlog allows are skipped: the frame before them shows a
// little longer and the file keeps the recording's length.
void QuickFrameGrabber::handDueFrames(qint64 target)
{
    const qint64 oldest = target - backlogLimitFor(m_fps) + 1;
    const int last = m_lastFrameIndex;
    if (last + 1 >= kLeadFrames && last + 1 < oldest) {
        m_droppedFrames += int(oldest - last - 1);
        m_lastFrameIndex = int(oldest - 1);
    }
    for (qint64 i = m_lastFrameIndex + 1; i <= target; ++i) {
        if (m_encoder->addFrame(int(i), m_frame) == -1)
            return; // the rest waits for the next request
        m_lastFrameIndex = int(i);
    }
}
