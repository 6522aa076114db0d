#pragma once

// The recording controls of the recording toolbar. Each is a small widget
// with its own painting; options bind to gZorMovieConfig and are written
// through gZorMovieConfigIO when the program has set one.

#include "zormovie_export.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QSpinBox;
class QToolButton;
class ZorMultiTrackRecorder;

// Round record button: a dot while idle, a square while recording.
class ZORMOVIE_EXPORT ZorRecordButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZorRecordButton(QWidget *parent = nullptr);
    void setRecording(bool recording);
    bool isRecording() const { return m_recording; }
    QSize sizeHint() const override { return QSize(32, 32); }

Q_SIGNALS:
    // A click asks for the other state.
    void sigRecordStateChanged(bool recording);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_recording = false;
};

// Pause (two bars) while running, continue (a triangle) while paused.
class ZORMOVIE_EXPORT ZorRecordPauseButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZorRecordPauseButton(QWidget *parent = nullptr);
    void setPause(bool paused);
    bool isPause() const { return m_paused; }
    QSize sizeHint() const override { return QSize(32, 32); }

Q_SIGNALS:
    void sigPauseStateChanged(bool paused);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_paused = false;
};

// "hh:mm:ss" of the recording time, with a red dot while recording.
class ZORMOVIE_EXPORT ZorRecordTimeLable : public QLabel
{
    Q_OBJECT
public:
    explicit ZorRecordTimeLable(QWidget *parent = nullptr);
    void setIsRecording(bool recording);
    void setRecordTime(qint64 ms);
    static QString timeText(qint64 ms);

private:
    void refresh();
    bool m_recording = false;
    qint64 m_ms = 0;
};

// The configured frame rate, "25 FPS".
class ZORMOVIE_EXPORT ZorRecordFpsLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZorRecordFpsLabel(QWidget *parent = nullptr);
    void setFps(int fps);
};

// The two record modes: 0 multi-track, 1 quick.
class ZORMOVIE_EXPORT RecordModePanel : public QWidget
{
    Q_OBJECT
public:
    explicit RecordModePanel(QWidget *parent = nullptr);
    void setSelectedMode(int mode);
    int selectedMode() const { return m_mode; }

Q_SIGNALS:
    void sigRecordModeSelected(int mode);

private:
    QToolButton *m_buttons[2] = {};
    int m_mode = 0;
};

// System audio and microphone switches.
class ZORMOVIE_EXPORT RecordAudioCtrlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RecordAudioCtrlWidget(QWidget *parent = nullptr);
    void setAudioOptionsEnabled(bool enabled);
    // No microphone to record: the box is unticked and stored so.
    void markMicrophoneUnavailable();

Q_SIGNALS:
    void sigConfigUpdated();

private:
    QCheckBox *m_systemAudio = nullptr;
    QCheckBox *m_microphone = nullptr;
};

// Keyboard and mouse track switches. The keyboard track stores every key,
// passwords too, so it starts off.
class ZORMOVIE_EXPORT KeyboardMouseCtrlLabel : public QWidget
{
    Q_OBJECT
public:
    explicit KeyboardMouseCtrlLabel(QWidget *parent = nullptr);
    void setRecorder(ZorMultiTrackRecorder *recorder);

Q_SIGNALS:
    void sigConfigUpdated();

private:
    void apply();
    QCheckBox *m_keyboard = nullptr;
    QCheckBox *m_mouse = nullptr;
    QPointer<ZorMultiTrackRecorder> m_recorder;
};

// Camera switch and picture size.
class ZORMOVIE_EXPORT CameraCtrlWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CameraCtrlWidget(QWidget *parent = nullptr);
    void setCameraSizeLimit(int limit);
    int cameraSizeLimit() const;
    // The camera cannot be opened: the switch goes off and says why.
    void markCameraUnavailable();

Q_SIGNALS:
    // The switch changed: overlays open or close.
    void sigConfigUpdated();
    // Only the look changed: running cameras keep running.
    void sigApplyConfigOnly();

private:
    QCheckBox *m_enabled = nullptr;
    QSpinBox *m_size = nullptr;
    QLabel *m_note = nullptr;
};
