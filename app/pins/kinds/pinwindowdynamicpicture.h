#pragma once

// The animated image pin: GIF, APNG and WebP files, and any image file
// whose reader reports several frames. The pin plays its own copy of the
// file in the Data folder; frames are decoded ahead on a worker thread.
// Play, pause, frame steps and speed come from the menu, keys and scripts.
// Annotation is off for this kind.

#include "pinwindow.h"
#include "pinwindowrouteentry.h"

#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QStringList>

class DynamicImageDecodeThread;
class QTimer;

class PinGraphicsDynamicItem : public QGraphicsObject
{
    Q_OBJECT
public:
    static constexpr double kMinSpeed = 0.1;
    static constexpr double kMaxSpeed = 8.0;
    static constexpr double kSpeedStep = 1.5;

    struct DecodedFrame
    {
        QImage image;
        int delayMs = 1;
        int frameIndex = 0;
    };

    explicit PinGraphicsDynamicItem(QGraphicsItem *parent = nullptr);
    ~PinGraphicsDynamicItem() override;

    bool load(const QString &path);
    void start();
    void pause();
    void resume() { start(); }
    void stop() { pause(); }
    void stepNextFrame();
    void stepPrevFrame();
    void setPlaybackSpeed(double speed);
    double playbackSpeed() const { return m_speed; }

    bool isPlaying() const { return m_playing; }
    bool isValid() const { return !m_image.isNull(); }
    int currentFrame() const { return m_currentFrame; }
    int totalFrames() const { return m_totalFrames; }
    int currentDelay() const { return m_delay; }
    QImage currentImage() const { return m_image; }
    QSize displaySize() const { return QSize(qRound(m_width), qRound(m_height)); }
    // The worker's generation, and whether it reported its end.
    int generation() const { return m_generation; }
    bool decodingFinished() const { return m_finished; }
    int queuedFrames() const { return m_queue.size(); }

    QRectF boundingRect() const override { return QRectF(0, 0, m_width, m_height); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public Q_SLOTS:
    void onFrameDecoded(int generation, const QImage &image, int delayMs, int frameIndex);
    void onDecodingFinished(int generation);
    void onDecodingFailed(int generation, const QString &message);
    void onMovieFrameTimeout();

private:
    void createDecodeThread(int startFrame);
    bool displayNextDecodedFrame();
    bool displayMovieFrame(int index);
    void startMovieFrameTimer();
    void armTimer();
    void endPlayback();

    DynamicImageDecodeThread *m_decoder = nullptr;
    QList<DecodedFrame> m_queue;
    QString m_path;
    QImage m_image;
    int m_delay = 1;
    int m_generation = 0;
    bool m_waiting = false;
    bool m_finished = false;
    QElapsedTimer m_clock;
    double m_nextDue = 0;
    QTimer *m_timer = nullptr;
    int m_currentFrame = 0;
    int m_totalFrames = 0;
    double m_width = -1;
    double m_height = -1;
    double m_speed = 1.0;
    bool m_playing = false;
};

class PinWindowDynamicPicture : public PinWindow
{
    Q_OBJECT
public:
    // Files with these suffixes count as animated without being opened.
    static const QStringList &animatedSuffixes();
    static bool isDynamicImageFile(const QString &path);

    PinWindowDynamicPicture(const QString &path, const QPoint *position);
    explicit PinWindowDynamicPicture(PinDataItem &row);

    static PinWindowRouteEntry pinWindowRouteEntry();
    // Null when the file cannot be played, so the image kind can take it;
    // `overBudget` set when its frames would take more memory than an
    // animation may, which no kind pins.
    static PinWindowDynamicPicture *fromFilePath(const QString &path, const QPoint *position,
                                                 bool *overBudget = nullptr);
    // `refused` set for an animation over the memory budget: the user is
    // told, and no other kind pins its first frame.
    static PinWindowDynamicPicture *fromQMimeData(const QMimeData *mime, bool *refused);
    static PinWindowDynamicPicture *fromDataItem(PinDataItem &row);

    Q_INVOKABLE QString pinType() const override { return QStringLiteral("DynamicImage"); }
    PinGraphicsDynamicItem *item() const { return m_item; }
    QString mediaPath() const { return m_mediaPath; }
    void setMarkEnable(bool) override {}
    void addTypeSpMenu(QContextMenuEvent *event, QMenu *menu) override;
    void setupPlaybackActions(QMenu *menu);

public Q_SLOTS:
    void togglePlayPause();
    void nextFrame();
    void prevFrame();
    void speedUp();
    void speedDown();
    void resetSpeed();
    void onDefaultCopy() override;

protected:
    QMimeData *getSpecificMimeData(QMouseEvent *event, QPixmap *pixmap) override;

private:
    // The pin's copy among its files: an animated suffix first, then any
    // other copy the pin recorded (a TIFF or an ICO keeps its own suffix).
    QString findMediaCopy();
    bool startItem();

    PinGraphicsDynamicItem *m_item = nullptr;
    QString m_mediaPath;
    bool m_overBudget = false;
};
