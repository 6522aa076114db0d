#pragma once

// The playback controls of the playback window's bar. Each paints itself or
// is a small form; options bind to gZorMovieConfig and are written through
// gZorMovieConfigIO when the program has set one. Controls with a pop-up
// expose it (popup()) so the window can mark it as its own.

#include "zormovie_export.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QSlider;
class QSpinBox;

// Play (a triangle) while paused, pause (two bars) while playing.
class ZORMOVIE_EXPORT PlayPauseButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PlayPauseButton(QWidget *parent = nullptr);
    void setPlay(bool playing);
    bool isPlaying() const { return m_playing; }
    QSize sizeHint() const override { return QSize(32, 32); }

Q_SIGNALS:
    // A click asks for the other state.
    void sigPlay(bool play);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_playing = false;
};

// "mm:ss / mm:ss" of the play time and the length.
class ZORMOVIE_EXPORT ZorPlayTimeLable : public QLabel
{
    Q_OBJECT
public:
    explicit ZorPlayTimeLable(QWidget *parent = nullptr);
    void setPlayTime(qint64 ms);
    void setDuration(qint64 ms);
    static QString timeText(qint64 ms);

private:
    void refresh();
    qint64 m_playMs = 0;
    qint64 m_durationMs = 0;
};

// The playback speed; a click steps through the offered speeds.
class ZORMOVIE_EXPORT PlaySpeedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PlaySpeedLabel(QWidget *parent = nullptr);
    void setSpeed(double speed);
    double speed() const { return m_speed; }
    static QList<double> speeds();

Q_SIGNALS:
    void sigSpeedChanged(double speed);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    double m_speed = 1.0;
};

// The time line: played part, a play head, and two trim handles that keep
// the range [start, end] in milliseconds.
class ZORMOVIE_EXPORT PlayProgressBar : public QWidget
{
    Q_OBJECT
public:
    enum Handle { StartHandle = 0, EndHandle = 1, PlayHead = 2, NoHandle = -1 };

    explicit PlayProgressBar(bool showRangeAnchors, QWidget *parent = nullptr);
    void setDuration(qint64 ms);
    qint64 duration() const { return m_duration; }
    void setPlayTime(qint64 ms);
    qint64 playTime() const { return m_playTime; }
    void setPlayRange(qint64 start, qint64 end);
    qint64 rangeStart() const { return m_start; }
    qint64 rangeEnd() const { return m_end; }
    // A drag is in progress: the owner leaves the play time alone.
    bool isInteracting() const { return m_drag != NoHandle; }
    // The x of a time and the time at an x, in widget pixels.
    int xOfTime(qint64 ms) const;
    qint64 timeAtX(int x) const;
    QSize sizeHint() const override { return QSize(360, 28); }

Q_SIGNALS:
    void sigPlayTimeChanged(int ms);
    void sigPlayRangeChanged(int start, int end, int handle);
    void sigRangeAdjustStart(int handle);
    void sigRangeAdjustEnd(int handle);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect trackRect() const;
    void dragTo(int x);

    bool m_anchors = true;
    qint64 m_duration = 0;
    qint64 m_playTime = 0;
    qint64 m_start = 0;
    qint64 m_end = 0;
    Handle m_drag = NoHandle;
};

// Base of the bar's controls with a pop-up: a glyph label that opens its
// panel under itself.
class ZORMOVIE_EXPORT ZorPlayPopupLabel : public QLabel
{
    Q_OBJECT
public:
    ZorPlayPopupLabel(const QString &text, QWidget *parent);
    QFrame *popup() const { return m_popup; }

Q_SIGNALS:
    void sigConfigUpdated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    QFrame *m_popup = nullptr;
};

// System audio and microphone: gain in percent and mute.
class ZORMOVIE_EXPORT AudioCtrlWidget : public ZorPlayPopupLabel
{
    Q_OBJECT
public:
    explicit AudioCtrlWidget(QWidget *parent = nullptr);
    // The manager whose voice track the panel describes (not owned).
    void setPlaybackManager(QObject *manager) { m_manager = manager; }
    // Only the rows of the tracks the session has show.
    void setTracks(bool systemAudio, bool microphone);

private:
    QObject *m_manager = nullptr;
    QList<QWidget *> m_systemRows;
    QList<QWidget *> m_microphoneRows;
};

// Show the mouse, its click effect.
class ZORMOVIE_EXPORT CursorCtrlWidget : public ZorPlayPopupLabel
{
    Q_OBJECT
public:
    CursorCtrlWidget(bool hasMouseRecord, bool hasMouseTrack, QWidget *parent = nullptr);
};

// Key bubble look: size, keep time and history.
class ZORMOVIE_EXPORT KeyboardCtrlWidget : public ZorPlayPopupLabel
{
    Q_OBJECT
public:
    explicit KeyboardCtrlWidget(QWidget *parent = nullptr);
};

// Progress overlay: shown, time text or bar.
class ZORMOVIE_EXPORT ProgressCtrlWidget : public ZorPlayPopupLabel
{
    Q_OBJECT
public:
    explicit ProgressCtrlWidget(QWidget *parent = nullptr);
};

// Export format: MP4, GIF or WebP.
class ZORMOVIE_EXPORT EncodeFormatLabel : public ZorPlayPopupLabel
{
    Q_OBJECT
public:
    explicit EncodeFormatLabel(QWidget *parent = nullptr);
    void refresh();
};

// Low, medium or high export quality; choosing one saves.
class ZORMOVIE_EXPORT SaveQualityPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SaveQualityPanel(QWidget *parent = nullptr);

Q_SIGNALS:
    void qualitySelected(int quality);
};
