// The recording frame: its toolbar, shortcuts and record modes, and
// whether the toolbar stays out of the video.

#include "screenrecordframe.h"

#include "screenrecordframe_p.h"

#include "builtinshortcutmanage.h"
#include "recorddialogplacement.h"
#include "recordwindowgeometry.h"
#include "trigergraphiceditmanage.h"
#include "zoractionsbarfollow.h"

#include "actionsbar.h"
#include "floatpanel.h"
#include "qxtglobalshortcut.h"
#include "zorlocalstorage.h"
#include "zormovieconfig.h"
#include "zormsgbox.h"
#include "zormultitrackrecorder.h"
#include "zorpixelratio.h"
#include "zorrecordwidgets.h"
#include "zorscreenmanager.h"

#include <QApplication>

using namespace ScreenRecordFramePrivate;

void ScreenRecordFrame::initActionsBar()
{
    auto *bar = new ActionsBar(getPixelRatio(this), ActionsBar::ActionsBarModeIndenpWindow, nullptr, nullptr,
                               {QStringLiteral(":/ZorMovie/ZorPlayCtrlWidget")});
    actionsBar = bar;

    m_timeLabel = new ZorRecordTimeLable(bar);
    bar->addWidget(m_timeLabel, 0);
    m_fpsLabel = new ZorRecordFpsLabel(bar);
    m_fpsLabel->setFps(gZorMovieConfig.fps);
    bar->addWidget(m_fpsLabel, 0);

    m_recordButton = new ZorRecordButton(bar);
    m_recordButton->setToolTip(tr("Record/Stop"));
    bar->addWidget(m_recordButton, 0);
    connect(m_recordButton, &ZorRecordButton::sigRecordStateChanged, this, [this](bool on) { setRecording(on); });
    gZorMovieConfig.recordMode = LocalStorage.get(kRecordModeKey, gZorMovieConfig.recordMode).toInt();
    m_modeFloat = new FloatPanel(bar);
    m_modePanel = new RecordModePanel(m_modeFloat);
    m_modeFloat->setCentralWidget(m_modePanel);
    m_modeFloat->setAttachParentWidget(m_recordButton);
    m_modePanel->setSelectedMode(gZorMovieConfig.recordMode);
    connect(m_modePanel, &RecordModePanel::sigRecordModeSelected, this, &ScreenRecordFrame::onRecordModeSelected);

    m_pauseButton = new ZorRecordPauseButton(bar);
    m_pauseButton->setToolTip(tr("Pause/Continue"));
    bar->addWidget(m_pauseButton, 0);
    connect(m_pauseButton, &ZorRecordPauseButton::sigPauseStateChanged, this, [this](bool p) { pauseRecord(p); });

    m_audioCtrl = new RecordAudioCtrlWidget(bar);
    bar->addWidget(m_audioCtrl, 0);
    m_keyMouseCtrl = new KeyboardMouseCtrlLabel(bar);
    bar->addWidget(m_keyMouseCtrl, 0);
    connect(m_keyMouseCtrl, &KeyboardMouseCtrlLabel::sigConfigUpdated, this, [this] {
        if (m_multiRecorder && isRecording() && m_multiRecorder->recordConfig().recordKeyboard
            && gZorMovieConfig.recordKeyboard && gZorMovieConfig.recordMouse)
            m_keysAndMouseRecorded = true;
    });
    m_cameraCtrl = new CameraCtrlWidget(bar);
    bar->addWidget(m_cameraCtrl, 0);
    updateRecordFeatureCtrlsVisible();
    relayoutToolbar();

    bar->addGapLine(0, 2, 4, 0.5);
    m_editManage->addEditBthsToActionBar(bar, true, true);
    bar->addGapLine(0, 2, 4, 0.5);

    MoveControl *moveControl = bar->addMoveControl(this, 0);
    moveControl->setIconfont(QChar(0xE614), QChar(0xE605), QChar(0xE606));
    connect(moveControl, &MoveControl::sigMoveStart, this, [this] { update(); });
    connect(moveControl, &MoveControl::sigMoveEnd, this, [this] { update(); });
    connect(bar, &ActionsBar::sigMove, this, [this](const QPoint &topLeft) { move(topLeft); });

    ZorIconButton *close = bar->addButton(QChar(0xE62E), tr("Close"), 0);
    connect(close, &QAbstractButton::clicked, this, &ScreenRecordFrame::onCloseButton);
    m_rerecordButton = bar->addButton(QChar(0xE625), tr("Rerecord"), 0);
    m_rerecordButton->setObjectName(QStringLiteral("ReRecordButton"));
    connect(m_rerecordButton, &QAbstractButton::clicked, this, &ScreenRecordFrame::returnToRecord);

    relayoutToolbar();
    bar->show();
    connect(m_editManage, &TrigerGraphicEditManage::sigActionBarChange, this, [this] {
        if (actionsBar)
            AdjustActionBarByFllowRect(actionsBar, barFollowShotRect(), QPoint(0, 0), true);
    });
}

void ScreenRecordFrame::relayoutToolbar()
{
    if (!actionsBar)
        return;
    actionsBar->prepareReAdjustSize(true);
    AdjustActionBarByFllowRect(actionsBar, barFollowShotRect(), QPoint(0, 0), true);
}

void ScreenRecordFrame::updateRecordFeatureCtrlsVisible()
{
    if (m_keyMouseCtrl)
        m_keyMouseCtrl->setVisible(gZorMovieConfig.recordMode != kQuickMode);
    if (m_cameraCtrl)
        m_cameraCtrl->setVisible(true);
}

void ScreenRecordFrame::setRecordAudioCtrlVisible(bool visible)
{
    const QPointer<ScreenRecordFrame> self(this);
    const QPointer<RecordAudioCtrlWidget> audio(m_audioCtrl);
    if (!audio)
        return;
    audio->setVisible(visible);
    if (!self || !audio) {
        qWarning() << "[ScreenRecordWindow::setRecordAudioCtrlVisible] Window or audio control was destroyed while "
                      "changing visibility";
        return;
    }
    audio->setAudioOptionsEnabled(visible);
    if (!self || !audio) {
        qWarning() << "[ScreenRecordWindow::setRecordAudioCtrlVisible] Window or audio control was destroyed while "
                      "updating options";
        return;
    }
    if (!actionsBar)
        return;
    actionsBar->prepareReAdjustSize(true);
    if (!self || !actionsBar) {
        qWarning() << "[ScreenRecordWindow::setRecordAudioCtrlVisible] Window or action bar was destroyed while "
                      "adjusting size";
        return;
    }
    AdjustActionBarByFllowRect(actionsBar, barFollowShotRect(), QPoint(0, 0), true);
}

void ScreenRecordFrame::initShortcuts()
{
    const QKeySequence key = BuiltInShortcutManage::instance()->getKeySequenceById(98, QString());
    if (key.isEmpty())
        return;
    m_pauseShortcut = new QxtGlobalShortcut(key, true, this);
    connect(m_pauseShortcut, &QxtGlobalShortcut::activated, this, &ScreenRecordFrame::onPauseShortcut);
}

void ScreenRecordFrame::onPauseShortcut()
{
    if (QApplication::activeModalWidget())
        return;
    if (m_state == Recording) {
        m_pauseButton->setPause(true);
        enterPause();
    } else if (m_state == Paused) {
        m_pauseButton->setPause(false);
        enterRecording();
    }
}

void ScreenRecordFrame::onRecordModeSelected(int mode)
{
    bool mayStart = true;
    if (mode == kQuickMode)
        mayStart = prepareQuickRecording(kQuickMode);
    else
        m_quickSavePath.clear();
    gZorMovieConfig.recordMode = mode;
    LocalStorage.set(kRecordModeKey, mode);
    LocalStorage.saveSoon();
    updateRecordFeatureCtrlsVisible();
    relayoutToolbar();
    if (mayStart && m_state == Prepare)
        setRecording(true);
}

// A grab on X11 sees every window, so a toolbar that must stay out of the
// picture goes beside the recording area; where there is no room it stays
// and the user is told that it will be recorded.
void ScreenRecordFrame::setToolbarHiddenInCapture(bool hide)
{
    if (!actionsBar)
        return;
    actionsBar->setProperty("ExcludeFromCapture", hide);
    if (!hide) {
        actionsBar->setPosMode(ActionsBar::PosModeAuto);
        relayoutToolbar();
        return;
    }
    const QRect shot = barFollowShotRect();
    const std::optional<QPoint> beside = RecordWindowRules::toolbarBesideRect(
        actionsBar->size(), shot, availableRectAt(shot.center()), getBorderWidth() + kToolbarGap);
    if (beside) {
        actionsBar->setPosMode(ActionsBar::PosModeManual);
        actionsBar->setPosGlobal(*beside);
        return;
    }
    showToast(ZorToastsMessage::Warning,
              tr("There is no room for the toolbar beside the recording area: it will be recorded."));
}

bool ScreenRecordFrame::decideToolbarHidden()
{
    if (!RecordWindowRules::toolbarOverlaps(actionsBar->geometry(), barFollowShotRect()))
        return gZorMovieConfig.recordToolbarDisplayType == 2;
    switch (gZorMovieConfig.recordToolbarDisplayType) {
    case 0:
        break;
    case 2:
        return true;
    default:
        return false;
    }
    const QPointer<ScreenRecordFrame> self(this);
    ZorMsgBox box;
    box.setTitle(tr("Toolbar Display in Recording"));
    box.setMessage(tr("The toolbar overlaps with the recording area.\nDo you want to hide the toolbar during "
                      "recording?\n\nNote: If using remote control software,\nhiding the toolbar may make it invisible "
                      "in the remote session.\n"));
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, tr("Hide Toolbar"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, tr("Show Toolbar"));
    PlaceRecordingDialog(&box, frameGeometry(), {actionsBar});
    const bool hide = box.exec() == ZorMsgBox::Confirm;
    if (box.isNotAskAgainChecked()) {
        gZorMovieConfig.recordToolbarDisplayType = hide ? 2 : 1;
        if (gZorMovieConfigIO)
            gZorMovieConfigIO->setInt(QStringLiteral("ZorMovie.record.recordToolbarDisplayType"),
                                      gZorMovieConfig.recordToolbarDisplayType);
    }
    if (!self)
        return false;
    return hide;
}
