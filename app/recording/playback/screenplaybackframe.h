#pragma once

// The playback window: a multi-track recording composited frame by frame
// inside a capture frame at the place it was recorded, with a bar of play,
// time, speed, overlay and audio controls, a trimmable time line, and
// Close, Save, Quick Save, Copy and Rerecord. The track manager reads the
// folder and paints; the window asks it to play, pause, seek and paint.

#include "dynamicshotwidget.h"
#include "screenplaybackwindow.h"

#include <QPointer>

#include <functional>

class KeyboardCtrlWidget;
class PlayPauseButton;
class PlayProgressBar;
class QAbstractButton;
class QGraphicsPixmapItem;
class QTimer;
class TrigerGraphicView;
class ZorMsgBox;
class ZorPlayTimeLable;
class ZorPlaybackTrackManager;

class ScreenPlaybackFrame : public DynamicShotWidget, public ScreenPlaybackWindow
{
    Q_OBJECT
public:
    ScreenPlaybackFrame(const QString &sessionDir, const QRect &shotRect, int trackFlags, QWidget *parent = nullptr);
    ~ScreenPlaybackFrame() override;

    bool isExporting() const override { return mExporting; }
    bool hasOpenWork() const override { return mExporting || !mSaved; }
    void togglePlaybackPause();
    void stepPlaybackFrame(int delta);
    void jumpToPlaybackFrame(int frame);
    void renderCurrentPlaybackFrame();
    void applyPlaybackProgressConfig();
    bool confirmCloseUnsavedRecording();
    void closePlaybackWindow();
    void returnToRecord();
    void saveToFile();
    void quickSave();
    void copyToClipboard();
    bool saveWidthEncodeDialog(QString outputPath, const QString &source, std::function<void()> onSuccess);

    ZorPlaybackTrackManager *trackManager() const { return mManager; }
    PlayProgressBar *progressBar() const { return mProgressBar; }
    PlayPauseButton *playButton() const { return mPlayButton; }
    QString sessionDir() const { return mSessionDir; }
    bool isSaved() const { return mSaved; }
    // The picture shown for the current frame.
    QPixmap framePixmap() const { return mFramePixmap; }

    // The Quick Save target: the template with the format's suffix in
    // place of its own, before the free name is chosen.
    static QString quickSaveTemplate(const QString &pathTemplate, const QString &suffix);
    // Copy's file name from the manual-save template.
    static QString copyFileName(const QString &manualTemplate, const QString &suffix);
    static QString saveFilter(int format);

protected:
    void onShotRectChanged() override;

private:
    void initActionsBar();
    void installKeys();
    void connectPlayback();
    void applyAudioConfig();
    void applyKeyboardStyle();
    void applyMouseConfig();
    void onFrameChanged(int frame);
    void onTimerTick();
    void hideAndDeleteLater();
    void showExportingBox(const QString &message);
    QString formatSuffix() const;

    TrigerGraphicView *mView = nullptr;
    QGraphicsPixmapItem *mPixmapItem = nullptr;
    QPixmap mFramePixmap;
    ZorPlaybackTrackManager *mManager = nullptr;
    QString mSessionDir;
    int mTrackFlags = 0;
    QPointer<ZorMsgBox> mMsgBox;
    QAbstractButton *mRerecordButton = nullptr;
    PlayPauseButton *mPlayButton = nullptr;
    ZorPlayTimeLable *mTimeLabel = nullptr;
    PlayProgressBar *mProgressBar = nullptr;
    KeyboardCtrlWidget *mKeyboardCtrl = nullptr;
    bool mExporting = false;
    bool mSaved = false;
    bool mRendering = false;
    QTimer *mUiTimer = nullptr;
};

// Lets the recording window and the recovery open playback on a folder.
void RegisterScreenPlaybackFrame();
