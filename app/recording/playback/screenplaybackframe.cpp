#include "screenplaybackframe.h"

#include "builtinshortcutmanage.h"
#include "clipboardoutput.h"
#include "clipfilecache.h"
#include "imagesave.h"
#include "recorddialogplacement.h"
#include "recordingsavepath.h"
#include "trigergraphicscene.h"
#include "trigergraphicview.h"
#include "zoractionsbarfollow.h"
#include "zorbel.h"
#include "zorplaybackexportdialog.h"
#include "zorplaybackkeyboardtrack.h"
#include "zorplaybackmousetrack.h"
#include "zorplaybacktimemap.h"
#include "zorplaybacktrackmanager.h"
#include "zorplaybackvoicetrack.h"
#include "zorrecordfolder.h"
#include "zorsettings.h"

#include "actionsbar.h"
#include "actionsbaritems.h"
#include "floatpanel.h"
#include "zordialogutils.h"
#include "zorfileutils.h"
#include "zoriconbutton.h"
#include "zorlocalstorage.h"
#include "zorlogsanitizer.h"
#include "zormemoryutils.h"
#include "zormovieconfig.h"
#include "zormsgbox.h"
#include "zorpathformat.h"
#include "zorpixelratio.h"
#include "zorplaywidgets.h"
#include "zortrack.h"
#include "zorwindowlevel.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

namespace {

const QString kCloseNoAskKey = QStringLiteral("Recording.PlaybackCloseNoAskAgain");
const char *const kOwnerProperty = "PlaybackOwnerWindow";

// The bar's worded controls ("Audio", "MP4"): in the bar's text font, as the
// speed label is, not in the icon font of its glyph labels.
void addTextLabel(ActionsBar *bar, QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    bar->addWidget(label, 0, nullptr, true);
}

int exportQuality(int index)
{
    switch (index) {
    case 0:
        return 0;
    case 2:
        return 100;
    default:
        return 55;
    }
}

QString formatName(int format)
{
    switch (format) {
    case 0:
        return QStringLiteral("MP4");
    case 1:
        return QStringLiteral("GIF");
    case 3:
        return QStringLiteral("WEBP");
    default:
        return QStringLiteral("Unknown");
    }
}

QString withSuffix(const QString &name, const QString &suffix)
{
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? name.left(dot) : name) + QLatin1Char('.') + suffix;
}

} // namespace

ScreenPlaybackFrame::ScreenPlaybackFrame(const QString &sessionDir, const QRect &shotRect, int trackFlags,
                                         QWidget *)
    : DynamicShotWidget(shotRect, true)
    , mSessionDir(sessionDir)
    , mTrackFlags(trackFlags)
{
    setObjectName(QStringLiteral("ScreenPlaybackWindow"));
    SetWindowTopmost(this, false, ZorWindowType::Default);
    if (gZorMovieConfig.encodeFormat > 3 || gZorMovieConfig.encodeFormat == 2)
        gZorMovieConfig.encodeFormat = 0;

    mView = new TrigerGraphicView(true, this, nullptr);
    mView->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0);border:0px"));
    mView->graphicScene()->setTransparentBackground(true);
    geometryLocked = true;
    setMainWidget(mView);

    mManager = new ZorPlaybackTrackManager(sessionDir, true, this);
    applyMouseConfig();
    applyPlaybackProgressConfig();
    mManager->play();
    mManager->seekToFrame(0);
    applyAudioConfig();
    mPixmapItem = new QGraphicsPixmapItem;
    mPixmapItem->setPos(0, 0);
    mView->graphicScene()->addItem(mPixmapItem);
    connect(mManager, &ZorPlaybackTrackManager::sigFrameChanged, this, &ScreenPlaybackFrame::onFrameChanged);
    renderCurrentPlaybackFrame();

    initActionsBar();
    show();
    raise();
    activateWindow();
    qInfo() << "[ScreenPlaybackWindow] Playing" << mManager->totalFrames() << "frames of"
            << ZorLogSanitizer::SafePathForLog(sessionDir);
}

ScreenPlaybackFrame::~ScreenPlaybackFrame()
{
    if (mUiTimer) {
        mUiTimer->stop();
        mUiTimer->deleteLater();
    }
    mFramePixmap = QPixmap();
    if (mPixmapItem)
        mPixmapItem->setPixmap(QPixmap());
    if (mManager) {
        mManager->pause();
        mManager->releaseResources();
        delete mManager;
        mManager = nullptr;
    }
    if (mView)
        mView->graphicScene()->clear();
    mPixmapItem = nullptr;
    if (actionsBar) {
        actionsBar->hide();
        delete actionsBar;
    }
    // Only this recording's folder goes: another recording may be running
    // in a sibling folder of the same Temp parent.
    const QString folder = mSessionDir;
    if (QFileInfo(folder).absolutePath().endsWith(QLatin1String("/RecordTempFile")))
        QTimer::singleShot(10, qApp, [folder] { removeTreeWithoutFollowingLinks(folder); });
    ScheduleMemoryPressureRelief();
}

QString ScreenPlaybackFrame::formatSuffix() const
{
    return ZorMovieFormatSuffix();
}

void ScreenPlaybackFrame::applyMouseConfig()
{
    if (!mManager)
        return;
    const ZorMovieConfig &c = gZorMovieConfig;
    mManager->setMouseTrackEnabled(c.showMouse);
    mManager->setMouseEffects(c.clickEffect, c.wheelEffect);
    if (ZorPlaybackMouseTrack *mouse = mManager->mouseTrack()) {
        mouse->setButtonMask(c.mouseButtonMask);
        mouse->setWheelEffectsOn(c.wheelEffectEnabled);
        mouse->setSimplifyAnimation(c.simplifyMouseAnimation);
        mouse->setSmoothTrack(c.smoothMouseTrack);
        mouse->setEffectSpeed(c.mouseEffectSpeed);
        mouse->setCursorSize(c.cursorSize);
    }
}

void ScreenPlaybackFrame::applyKeyboardStyle()
{
    ZorPlaybackKeyboardTrack *keyboard = mManager ? mManager->keyboardTrack() : nullptr;
    if (!keyboard)
        return;
    const ZorMovieConfig &c = gZorMovieConfig;
    KeyboardStyle style = keyboard->style();
    style.font = c.keyboardFont;
    style.fontPixelSize = c.keyboardFontPixelSize;
    style.textColor = c.keyboardTextColor;
    style.backgroundColor = c.keyboardBackgroundColor;
    style.keepTime = c.keyboardKeepTime;
    style.maxHistoryCount = c.keyboardMaxHistoryCount;
    style.maxContinueChar = c.keyboardMaxContinueChar;
    style.alignment = c.keyboardAlignment;
    style.kindMask = c.keyboardKindMask;
    keyboard->applyStyle(style);
    renderCurrentPlaybackFrame();
}

void ScreenPlaybackFrame::applyAudioConfig()
{
    ZorPlaybackVoiceTrack *voice = mManager ? mManager->voiceTrack() : nullptr;
    if (!voice)
        return;
    voice->setSystemAudioGain(gZorMovieConfig.systemAudioGain / 100.0);
    voice->setSystemAudioMuted(gZorMovieConfig.systemAudioMuted);
    voice->setMicrophoneGain(gZorMovieConfig.microphoneGain / 100.0);
    voice->setMicrophoneMuted(gZorMovieConfig.microphoneMuted);
}

void ScreenPlaybackFrame::applyPlaybackProgressConfig()
{
    if (!mManager)
        return;
    const ZorMovieConfig &c = gZorMovieConfig;
    mManager->setProgressVisible(c.showProgress);
    mManager->setProgressStyle(c.progressStyle);
    mManager->setProgressColor(c.progressStyle == 1 ? c.progressColor2 : c.progressColor1);
    mManager->setProgressBackgroundColor(c.progressStyle == 1 ? c.progressBackground2 : c.progressBackground1);
    mManager->setProgressBarThickness(c.progressSize);
    mManager->setProgressFontSize(c.progressSize);
    renderCurrentPlaybackFrame();
}

void ScreenPlaybackFrame::renderCurrentPlaybackFrame()
{
    if (!mManager || !mPixmapItem)
        return;
    if (mRendering) {
        qWarning() << "[ScreenPlaybackWindow::renderCurrentPlaybackFrame] Skip reentrant frame rendering";
        return;
    }
    mRendering = true;
    const QRect area = mManager->recordArea();
    if (area.right() >= area.left() && area.bottom() >= area.top()) {
        const QSize size(area.right() - area.left() + 1, area.bottom() - area.top() + 1);
        if (mFramePixmap.isNull() || mFramePixmap.size() != size)
            mFramePixmap = QPixmap(size);
        mFramePixmap.fill(Qt::transparent);
        QPainter painter(&mFramePixmap);
        mManager->paintTracks(&painter);
        painter.end();
        mPixmapItem->setPixmap(mFramePixmap);
    }
    mRendering = false;
}

void ScreenPlaybackFrame::initActionsBar()
{
    auto *bar = new ActionsBar(getPixelRatio(this), ActionsBar::ActionsBarModeIndenpWindow, nullptr, nullptr,
                               {QStringLiteral(":/ZorMovie/ZorPlayCtrlWidget")});
    actionsBar = bar;
    bar->setProperty(kOwnerProperty, QVariant::fromValue<QObject *>(this));
    bar->setProperty("NoTopmost", false);
    SetWindowTopmost(bar, true, ZorWindowType::ToolBar);

    mPlayButton = new PlayPauseButton(bar);
    mPlayButton->setToolTip(tr("Play/Pause"));
    bar->addWidget(mPlayButton, 0);
    mTimeLabel = new ZorPlayTimeLable(bar);
    bar->addWidget(mTimeLabel, 0);
    bar->addGapLine(0, 2, 4, 0.5);
    auto *speed = new PlaySpeedLabel(bar);
    bar->addWidget(speed, 0, nullptr, true);
    connect(speed, &PlaySpeedLabel::sigSpeedChanged, this, [this](double s) {
        if (mManager)
            mManager->setPlaybackSpeed(s);
    });
    auto *audio = new AudioCtrlWidget(bar);
    audio->setPlaybackManager(mManager);
    if (ZorPlaybackVoiceTrack *voice = mManager->voiceTrack())
        audio->setTracks(voice->hasSystemAudio(), voice->hasMicrophoneAudio());
    else
        audio->setTracks(false, false);
    addTextLabel(bar, audio);
    connect(audio, &AudioCtrlWidget::sigConfigUpdated, this, &ScreenPlaybackFrame::applyAudioConfig);
    auto *cursor = new CursorCtrlWidget(mTrackFlags & 2, mManager->mouseTrack(), bar);
    addTextLabel(bar, cursor);
    connect(cursor, &CursorCtrlWidget::sigConfigUpdated, this, [this] {
        applyMouseConfig();
        if (ZorPlaybackMouseTrack *mouse = mManager ? mManager->mouseTrack() : nullptr)
            mouse->resetEffects();
        if (mManager)
            mManager->seekToFrame(mManager->currentFrame());
    });
    if (mManager->keyboardTrack()) {
        mKeyboardCtrl = new KeyboardCtrlWidget(bar);
        addTextLabel(bar, mKeyboardCtrl);
        connect(mKeyboardCtrl, &KeyboardCtrlWidget::sigConfigUpdated, this, &ScreenPlaybackFrame::applyKeyboardStyle);
        applyKeyboardStyle();
    }
    auto *progress = new ProgressCtrlWidget(bar);
    addTextLabel(bar, progress);
    connect(progress, &ProgressCtrlWidget::sigConfigUpdated, this, &ScreenPlaybackFrame::applyPlaybackProgressConfig);
    auto *format = new EncodeFormatLabel(bar);
    addTextLabel(bar, format);
    for (ZorPlayPopupLabel *control : {static_cast<ZorPlayPopupLabel *>(mKeyboardCtrl),
                                       static_cast<ZorPlayPopupLabel *>(progress), static_cast<ZorPlayPopupLabel *>(format)}) {
        if (!control)
            continue;
        control->setProperty(kOwnerProperty, QVariant::fromValue<QObject *>(this));
        control->popup()->setProperty(kOwnerProperty, QVariant::fromValue<QObject *>(this));
    }
    SetWindowTopmost(format->popup(), true, ZorWindowType::ToolBar);

    auto *progressFrame = new QFrame(bar);
    progressFrame->setObjectName(QStringLiteral("PlayProgressFrame"));
    auto *progressLayout = new QHBoxLayout(progressFrame);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    mProgressBar = new PlayProgressBar(true, progressFrame);
    progressLayout->addWidget(mProgressBar);
    bar->addVerticalWidget(progressFrame, 0, true);

    connect(bar->addButton(QChar(0xE62E), tr("Close"), 0), &QAbstractButton::clicked, this,
            &ScreenPlaybackFrame::closePlaybackWindow);
    ZorIconButton *save = bar->addButton(QChar(0xE61D), tr("Save"), 0);
    connect(save, &QAbstractButton::clicked, this, &ScreenPlaybackFrame::saveToFile);
    connect(bar->addButton(QChar(0xE647), tr("Quick Save"), 0), &QAbstractButton::clicked, this,
            &ScreenPlaybackFrame::quickSave);
    connect(bar->addButton(QChar(0xE607), tr("Copy"), 0), &QAbstractButton::clicked, this,
            &ScreenPlaybackFrame::copyToClipboard);
    MoveControl *moveControl = bar->addMoveControl(this, 0);
    moveControl->setIconfont(QChar(0xE614), QChar(0xE605), QChar(0xE606));
    connect(moveControl, &MoveControl::sigMoveStart, this, [this] { update(); });
    connect(moveControl, &MoveControl::sigMoveEnd, this, [this] { update(); });
    mRerecordButton = bar->addButton(QChar(0xE625), tr("Rerecord"), 0);
    mRerecordButton->setObjectName(QStringLiteral("ReRecordButton"));
    connect(mRerecordButton, &QAbstractButton::clicked, this, &ScreenPlaybackFrame::returnToRecord);

    auto *qualityFloat = new FloatPanel(bar);
    auto *quality = new SaveQualityPanel(qualityFloat);
    qualityFloat->setCentralWidget(quality);
    qualityFloat->setAttachParentWidget(save);
    connect(quality, &SaveQualityPanel::qualitySelected, this, [this](int) { saveToFile(); });
    connect(bar, &ActionsBar::sigMove, this, [this](const QPoint &topLeft) { move(topLeft); });

    const qint64 duration = mManager->duration();
    mProgressBar->setDuration(duration);
    mProgressBar->setPlayTime(0);
    mTimeLabel->setDuration(duration);
    if (duration > 0) {
        mProgressBar->setPlayRange(0, duration);
        mManager->setProgressRange(0, int(duration));
    }
    installKeys();
    connectPlayback();
    mUiTimer = new QTimer(this);
    connect(mUiTimer, &QTimer::timeout, this, &ScreenPlaybackFrame::onTimerTick);
    mUiTimer->start(100);

    bar->prepareReAdjustSize(true);
    AdjustActionBarByFllowRect(bar, getShotRect(), QPoint(0, 0), true);
    bar->show();
}

void ScreenPlaybackFrame::installKeys()
{
    const auto shortcut = [this](const QKeySequence &key, bool repeat, Qt::ShortcutContext context,
                                 std::function<void()> action) {
        auto *s = new QShortcut(key, this);
        s->setContext(context);
        s->setAutoRepeat(repeat);
        connect(s, &QShortcut::activated, this, [action] {
            if (!QApplication::activeModalWidget())
                action();
        });
    };
    shortcut(Qt::Key_Space, false, Qt::ApplicationShortcut, [this] { togglePlaybackPause(); });
    shortcut(Qt::Key_Left, true, Qt::ApplicationShortcut, [this] { stepPlaybackFrame(-1); });
    shortcut(Qt::Key_Right, true, Qt::ApplicationShortcut, [this] { stepPlaybackFrame(1); });
    shortcut(Qt::Key_Home, false, Qt::ApplicationShortcut, [this] { jumpToPlaybackFrame(0); });
    shortcut(Qt::Key_End, false, Qt::ApplicationShortcut, [this] {
        if (mManager)
            jumpToPlaybackFrame(qMax(mManager->totalFrames(), 2) - 2);
    });
    const std::pair<int, void (ScreenPlaybackFrame::*)()> builtIn[] = {
        {3, &ScreenPlaybackFrame::saveToFile}, {4, &ScreenPlaybackFrame::quickSave}, {2, &ScreenPlaybackFrame::copyToClipboard}};
    for (const auto &[id, action] : builtIn) {
        const QKeySequence key = BuiltInShortcutManage::instance()->getKeySequenceById(id, QString());
        if (!key.isEmpty())
            shortcut(key, false, Qt::WindowShortcut, [this, action = action] { (this->*action)(); });
    }
}

void ScreenPlaybackFrame::connectPlayback()
{
    connect(mPlayButton, &PlayPauseButton::sigPlay, this, [this](bool play) {
        if (!play) {
            mManager->pause();
            return;
        }
        mManager->play();
        const ZorPlaybackTimeMap map{mManager->totalFrames(), mManager->duration()};
        if (mProgressBar->rangeStart() > 0 && map.duration > 0)
            mManager->seekToFrame(map.frameOfTime(mProgressBar->rangeStart()));
    });
    connect(mManager, &ZorPlaybackTrackManager::sigPlaybackStarted, mPlayButton, [this] { mPlayButton->setPlay(true); });
    connect(mManager, &ZorPlaybackTrackManager::sigPlaybackPaused, mPlayButton, [this] { mPlayButton->setPlay(false); });
    connect(mManager, &ZorPlaybackTrackManager::sigPlaybackStopped, mPlayButton, [this] { mPlayButton->setPlay(false); });
    mPlayButton->setPlay(mManager->playbackState() == ZorPlaybackTrackManager::Playing);

    connect(mProgressBar, &PlayProgressBar::sigPlayTimeChanged, this, [this](int ms) {
        const ZorPlaybackTimeMap map{mManager->totalFrames(), mManager->duration()};
        if (map.duration > 0)
            mManager->seekToFrame(map.frameOfTime(ms));
    });
    connect(mProgressBar, &PlayProgressBar::sigPlayRangeChanged, this, [this](int start, int end, int handle) {
        const ZorPlaybackTimeMap map{mManager->totalFrames(), mManager->duration()};
        if (map.valid()) {
            const qint64 t = map.timeOfFrame(mManager->currentFrame());
            if (handle == PlayProgressBar::EndHandle)
                mManager->seekToFrame(map.frameOfBoundary(end));
            else if (handle == PlayProgressBar::StartHandle || t < start || t > end)
                mManager->seekToFrame(map.frameOfBoundary(start));
        }
        mManager->setProgressRange(start, end);
    });
    connect(mProgressBar, &PlayProgressBar::sigRangeAdjustStart, this, [this](int) { mManager->pause(); });
    connect(mProgressBar, &PlayProgressBar::sigRangeAdjustEnd, this, [this](int) {
        const ZorPlaybackTimeMap map{mManager->totalFrames(), mManager->duration()};
        if (mProgressBar->rangeStart() > 0 || mProgressBar->rangeEnd() < map.duration)
            emit Zorbel::instance()->sigFeatureUsed(26);
        if (map.valid())
            mManager->seekToFrame(map.frameOfBoundary(mProgressBar->rangeStart()));
    });
}

void ScreenPlaybackFrame::onFrameChanged(int frame)
{
    renderCurrentPlaybackFrame();
    const ZorPlaybackTimeMap map{mManager->totalFrames(), mManager->duration()};
    if (mProgressBar && mProgressBar->rangeEnd() > 0 && map.duration > 0 && map.frames >= 2
        && map.timeOfFrame(frame) >= mProgressBar->rangeEnd()) {
        mManager->pause();
        const int start = map.frameOfBoundary(mProgressBar->rangeStart());
        if (start != frame)
            mManager->seekToFrame(start);
    }
}

void ScreenPlaybackFrame::onTimerTick()
{
    if (!mManager)
        return;
    const ZorPlaybackTimeMap map{mManager->totalFrames(), mManager->duration()};
    if (map.valid()) {
        const qint64 t = map.timeOfFrame(mManager->currentFrame());
        mTimeLabel->setPlayTime(t);
        mTimeLabel->setDuration(map.duration);
        mProgressBar->setDuration(map.duration);
        if (!mProgressBar->isInteracting())
            mProgressBar->setPlayTime(t);
    } else {
        mProgressBar->setDuration(map.duration);
    }
}

void ScreenPlaybackFrame::togglePlaybackPause()
{
    if (!mManager)
        return;
    if (mManager->playbackState() != ZorPlaybackTrackManager::Playing)
        mManager->play();
    else
        mManager->pause();
}

void ScreenPlaybackFrame::stepPlaybackFrame(int delta)
{
    if (!delta || !mManager)
        return;
    mManager->pause();
    const int n = mManager->totalFrames();
    if (n <= 0)
        return;
    mManager->seekToFrame(qBound(0, mManager->currentFrame() + delta, n - 1));
}

void ScreenPlaybackFrame::jumpToPlaybackFrame(int frame)
{
    if (!mManager)
        return;
    mManager->pause();
    const int n = mManager->totalFrames();
    if (n > 0)
        mManager->seekToFrame(qBound(0, frame, n - 1));
}

void ScreenPlaybackFrame::onShotRectChanged()
{
    if (actionsBar)
        AdjustActionBarByFllowRect(actionsBar, getShotRect(), QPoint(0, 0), true);
}

void ScreenPlaybackFrame::showExportingBox(const QString &message)
{
    if (mMsgBox)
        return;
    const QPointer<ScreenPlaybackFrame> self(this);
    auto *box = new ZorMsgBox(this);
    mMsgBox = box;
    box->setTitle(tr("Exporting"));
    box->setMessage(message);
    box->setNotAskAgainVisible(false);
    box->setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    PlaceRecordingDialog(box, frameGeometry(), {actionsBar});
    box->exec();
    if (self && mMsgBox) {
        mMsgBox->deleteLater();
        mMsgBox = nullptr;
    }
}

bool ScreenPlaybackFrame::confirmCloseUnsavedRecording()
{
    if (mSaved)
        return true;
    if (mExporting) {
        showExportingBox(tr("Video is being exported, please wait for the export to complete."));
        return false;
    }
    if (LocalStorage.get(kCloseNoAskKey, false).toBool())
        return true;
    const QPointer<ScreenPlaybackFrame> self(this);
    QPointer<ZorMsgBox> box = new ZorMsgBox(this);
    box->setTitle(tr("Close Recording"));
    box->setMessage(tr("Do you want to close this recording? The recording data will be deleted."));
    box->setMsgType(ZorMsgBox::Warning);
    box->setNotAskAgainVisible(true);
    box->setNotAskAgainText(tr("Don't ask again"));
    box->setButton(ZorMsgBox::Confirm, tr("Close Recording"), ZorMsgBox::Danger);
    box->setButton(ZorMsgBox::Cancel, tr("Cancel"));
    PlaceRecordingDialog(box, frameGeometry(), {actionsBar});
    const int answer = box->exec();
    if (!self || !box)
        return false;
    const bool noAsk = box->isNotAskAgainChecked();
    box->deleteLater();
    if (answer == 1 && noAsk)
        LocalStorage.set(kCloseNoAskKey, true);
    return answer == 1;
}

void ScreenPlaybackFrame::hideAndDeleteLater()
{
    hide();
    if (actionsBar)
        actionsBar->hide();
    deleteLater();
}

void ScreenPlaybackFrame::closePlaybackWindow()
{
    if (!confirmCloseUnsavedRecording())
        return;
    if (ZorTrack *track = ZorTrack::instance())
        track->trackEvent(QStringLiteral("ScreenRecordPlaybackClose"), QJsonObject());
    hideAndDeleteLater();
}

void ScreenPlaybackFrame::returnToRecord()
{
    if (mExporting) {
        showExportingBox(tr("Video is being exported, please wait for the export to complete before re-recording."));
        return;
    }
    if (ZorTrack *track = ZorTrack::instance())
        track->trackEvent(QStringLiteral("ScreenRecordPlaybackRerecord"), QJsonObject());
    Zorbel::instance()->gifScreenShotOfDeviceRect(getShotDeviceRect(), pathVars);
    hideAndDeleteLater();
}

QString ScreenPlaybackFrame::saveFilter(int format)
{
    if (format == 3)
        return QStringLiteral("WEBP (*.webp)");
    if (format == 1)
        return QStringLiteral("GIF (*.gif)");
    return QStringLiteral("MP4 (*.mp4)");
}

QString ScreenPlaybackFrame::quickSaveTemplate(const QString &pathTemplate, const QString &suffix)
{
    return withSuffix(pathTemplate, suffix);
}

QString ScreenPlaybackFrame::copyFileName(const QString &manualTemplate, const QString &suffix)
{
    const int dot = manualTemplate.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? manualTemplate.left(dot + 1) + suffix : manualTemplate + QLatin1Char('.') + suffix;
}

void ScreenPlaybackFrame::saveToFile()
{
    const QString filter = saveFilter(gZorMovieConfig.encodeFormat);
    QString suffix;
    const QPointer<ScreenPlaybackFrame> self(this);
    const QString proposed = GetSaveImagePath(suffix, formatSuffix(), [self](const QString &name, bool *ok) {
        if (self)
            return self->getPathVar(name, ok);
        if (ok)
            *ok = false;
        return QString();
    });
    const QString path = GetSaveFileNameByDialog(this, tr("Save Recording"), RecordingSavePath(proposed), filter);
    if (!self || path.isEmpty())
        return;
    // The export replaces an existing file only once the new one is whole.
    saveWidthEncodeDialog(path, QStringLiteral("Save"), {});
}

void ScreenPlaybackFrame::quickSave()
{
    const QPointer<ScreenPlaybackFrame> self(this);
    // The suffix is the export's before the free name is chosen, so an
    // existing file of the export's type counts as a conflict.
    DirectSavePixmap(
        [self](QString &path) {
            path = withSuffix(path, ZorMovieFormatSuffix());
            return self && self->saveWidthEncodeDialog(path, QStringLiteral("QuickSave"), {});
        },
        quickSaveTemplate(gSet.saveQuickSave, formatSuffix()), gSet.saveQuickSaveWhenConflict,
        gSet.saveQuickSaveShowNotification,
        [self](const QString &name, bool *ok) {
            if (self)
                return self->getPathVar(name, ok);
            if (ok)
                *ok = false;
            return QString();
        },
        gSet.saveQuickSaveNotifAction);
}

void ScreenPlaybackFrame::copyToClipboard()
{
    QString error;
    const QString name = parseFormattedPath(copyFileName(gSet.saveManualSave, formatSuffix()), {}, &error);
    if (!error.isEmpty()) {
        qWarning().noquote() << "[ScreenPlaybackWindow::copyToClipboard] Path parse error:" << error;
        return;
    }
    // In the private folder of copied files, which outlives the clipboard's
    // hold within this run; Temp is aged out.
    const QString target = ClipFileCache::newFilePath(QFileInfo(name).fileName(), &error);
    if (target.isEmpty()) {
        qWarning().noquote() << "[ScreenPlaybackWindow::copyToClipboard] No place for the copy:" << error;
        return;
    }
    saveWidthEncodeDialog(target, QStringLiteral("Copy"), [target] { ClipSetFile(target); });
}

bool ScreenPlaybackFrame::saveWidthEncodeDialog(QString outputPath, const QString &source,
                                                std::function<void()> onSuccess)
{
    if (!mManager)
        return false;
    const QPointer<ScreenPlaybackFrame> self(this);
    if (actionsBar)
        actionsBar->hide();
    mExporting = true;
    mRerecordButton->setEnabled(false);

    ExportParams params;
    params.format = gZorMovieConfig.encodeFormat;
    params.useAsyncH264Encoder = gZorMovieConfig.hardwareAcceleration && params.format == 0;
    params.fps = qMax(1, mManager->fps());
    params.quality = exportQuality(gZorMovieConfig.encodeQuality);
    params.speed = mManager->playbackSpeed();
    params.outputPath = outputPath;
    params.sessionDir = mSessionDir;
    params.trackManager = mManager;
    if (mProgressBar) {
        params.rangeStartMs = int(mProgressBar->rangeStart());
        params.rangeEndMs = int(mProgressBar->rangeEnd());
        if (params.rangeEndMs <= 0) {
            qWarning() << "[ScreenPlaybackWindow::saveToFile] rangeEndMs is 0, using duration:" << mManager->duration();
            params.rangeStartMs = 0;
            params.rangeEndMs = int(mManager->duration());
        }
    } else {
        qWarning() << "[ScreenPlaybackWindow::saveToFile] mPlayProgressBar is null!";
    }
    params.showCompletion = true;
    params.autoExit = gZorMovieConfig.exitRecordAfterEncode;
    // A file of the user's holds the recording now; a copy's file goes at
    // the next start, so a copied recording is still offered for recovery.
    if (source != QLatin1String("Copy")) {
        params.onExported = [folder = mSessionDir] {
            QString error;
            if (!ZorMarkRecordingExported(folder, &error))
                qWarning().noquote() << "[ScreenPlaybackWindow::saveToFile] Export mark not written:" << error;
        };
    }
    params.storeAutoExit = [](bool on) {
        gZorMovieConfig.exitRecordAfterEncode = on;
        if (gZorMovieConfigIO)
            gZorMovieConfigIO->setBool(QStringLiteral("ZorMovie.encode.exitRecordAfterEncode"), on);
    };

    ZorPlaybackExportDialog dialog(params, this);
    PlaceRecordingDialog(&dialog, frameGeometry(), {actionsBar});
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const bool leave = dialog.exitRecordRequested();
    if (!self)
        return accepted;
    ZorTrack *track = ZorTrack::instance();
    if (accepted) {
        mSaved = true;
        if (track)
            track->trackEvent(QStringLiteral("ScreenRecordPlaybackEncode"),
                              QJsonObject{{QStringLiteral("Source"), source},
                                          {QStringLiteral("Format"), formatName(params.format)},
                                          {QStringLiteral("ShowProgress"), gZorMovieConfig.showProgress},
                                          {QStringLiteral("ShowMouse"), gZorMovieConfig.showMouse},
                                          {QStringLiteral("ShowMouseAction"),
                                           gZorMovieConfig.showMouse && gZorMovieConfig.mouseButtonMask != 0},
                                          {QStringLiteral("ShowKeyboard"), mManager->keyboardTrack() != nullptr},
                                          {QStringLiteral("PlaybackSpeed"), mManager->playbackSpeed()}});
        if (onSuccess)
            onSuccess();
        if (leave)
            hideAndDeleteLater();
    } else if (track) {
        track->trackFailure(QStringLiteral("screen_record_playback"), QStringLiteral("encode_failed"), source);
    }
    setLastSaveInfo(SaveInfoType::SaveInfoPath, QFileInfo(outputPath).absolutePath());
    mExporting = false;
    mRerecordButton->setEnabled(true);
    if (actionsBar)
        actionsBar->show();
    return accepted;
}

void RegisterScreenPlaybackFrame()
{
    ScreenPlaybackWindow::registerFactory(
        [](const QString &folder, const QRect &rect, int flags, const QMap<QString, QString> &vars) {
            auto *window = new ScreenPlaybackFrame(folder, rect, flags);
            window->pathVars = vars;
            return true;
        });
}
