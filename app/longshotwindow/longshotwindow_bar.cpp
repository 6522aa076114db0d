// The long screenshot window: its bar, the size label and the bar's place.

#include "longshotwindow.h"

#include "zorsettings.h"

#include "actionsbar.h"
#include "builtinshortcutmanage.h"
#include "longshotmaskoverlay.h"
#include "longshotresources.h"
#include "longshotwindow_p.h"
#include "zoractionsbarfollow.h"
#include "zoriconbutton.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zw2tooltip.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>

using namespace LongShotWindowPrivate;

void LongShotWindow::updateSizeLabel()
{
    if (!sizeLabel || !stitcher)
        return;
    const QSize size = stitcher->getLogicalImageSize();
    sizeLabel->setText(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()));
    // A style that came later may have widened the text.
    if (sizeLabel->sizeHint().width() > sizeLabel->width())
        fitSizeLabelToWidestSize();
}

// The size grows while capturing, and the bar keeps the width it was laid
// out with: the label takes from the start the width of the widest size it
// can show (any frame width, any length up to the limit).
void LongShotWindow::fitSizeLabelToWidestSize()
{
    if (!sizeLabel)
        return;
    sizeLabel->ensurePolished();
    const QString text = sizeLabel->text();
    const QString digit(QLatin1Char('8'));
    const int lengthDigits = int(QString::number(kLengthLimit).size());
    sizeLabel->setText(QStringLiteral("%1 x %2").arg(digit.repeated(5), digit.repeated(lengthDigits)));
    const int width = std::max(sizeLabel->sizeHint().width(), sizeLabel->width());
    sizeLabel->setText(text);
    sizeLabel->setFixedWidth(width);
}

QKeySequence LongShotWindow::longShotKeySequence(int id)
{
    if (!gSet.screenshotLongShotRespondToShortcuts)
        return QKeySequence();
    return BuiltInShortcutManage::instance()->getKeySequenceById(id, QString());
}

ZorIconButton *LongShotWindow::buttonFor(const QString &toolTip) const
{
    if (!actionsBar)
        return nullptr;
    for (ZorIconButton *button : actionsBar->findChildren<ZorIconButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

void LongShotWindow::actionBarInit()
{
    auto *bar = new ActionsBar(getPixelRatio(this), ActionsBar::ActionsBarModeIndenpWindow);
    actionsBar = bar;
    bar->installEventFilter(this);
    connect(bar, &QObject::destroyed, this, &LongShotWindow::onActionBarDestroyed);

    sizeLabel = bar->addLabel(QStringLiteral("%1 x %2").arg(getShotRect().width()).arg(getShotRect().height()), 0, 0);
    fitSizeLabelToWidestSize();
    moveControl = bar->addMoveControl(bar, 0);
    moveControl->setIconfont(QChar(0xE614), QChar(0xE605), QChar(0xE606));
    connect(moveControl, &MoveControl::sigMove, this, &LongShotWindow::onBarMove);
    connect(moveControl, &MoveControl::sigMoveEnd, this, &LongShotWindow::onShotRectChanged);
    bar->addGapLine(0);
    dirCtrl = new LongShotDirCtrl(dir, bar->getLayer(0) ? bar->getLayer(0)->mainWidget() : nullptr);
    bar->addWidget(dirCtrl, 0);
    connect(dirCtrl, &LongShotDirCtrl::sigDirChanged, this, &LongShotWindow::changeDir);

    const auto add = [this, bar](ushort glyph, const char *tip, int shortcutId, auto slot) {
        ZorIconButton *button = bar->addButton(QChar(glyph), tr(tip), 0);
        if (shortcutId >= 0)
            ZorWidget2::ZorTooltip::setKeySequence(button, longShotKeySequence(shortcutId));
        connect(button, &QAbstractButton::clicked, this, slot);
        return button;
    };
    autoScrollButton = add(kGlyphAutoScrollOff, "Auto Scroll Screenshot", 91, &LongShotWindow::onAutoScrollButtonClicked);
    autoScrollButton->setCheckable(true);
    cropButton = bar->addButton(QChar(0xE745), tr("Crop"), 0);
    cropFloatPanel = new CropFloatPanel(this, bar->pixelRatio(), dir, gSet.screenshotLongShotAutoCrop);
    cropFloatPanel->updateShortcutTips(longShotKeySequence(92), longShotKeySequence(93));
    cropFloatPanel->setAutoCropChecked(gSet.screenshotLongShotAutoCrop);
    autoCropEnabled = cropFloatPanel->isAutoCropChecked();
    connect(cropFloatPanel, &CropFloatPanel::sigCropTop, this, &LongShotWindow::onCropTop);
    connect(cropFloatPanel, &CropFloatPanel::sigCropBottom, this, &LongShotWindow::onCropBottom);
    connect(cropFloatPanel, &CropFloatPanel::sigCropLeft, this, &LongShotWindow::onCropLeft);
    connect(cropFloatPanel, &CropFloatPanel::sigCropRight, this, &LongShotWindow::onCropRight);
    connect(cropFloatPanel, &CropFloatPanel::sigAutoCropChanged, this, &LongShotWindow::onAutoCropChanged);
    cropFloatPanel->setAttachParentWidget(cropButton);
    startStopButton = add(kGlyphIdle, "Start/Stop", 94, &LongShotWindow::onShotButton);
    startStopButton->setObjectName(QStringLiteral("StartStopButton"));
    const int init = gSet.screenshotAfterLongShotInitAction;
    startStopButton->setVisible(init == 0 || init == 3);
    editButton = add(0xE69F, "Edit", 95, &LongShotWindow::edit);
    ocrButton = add(0xE9CE, "Ocr and copy", 59, &LongShotWindow::copyOcrText);
    ocrButton->setEnabled(false);
    pinButton = add(0xE617, "Pin", 16, &LongShotWindow::pinToScreen);
    ZorIconButton *save = add(0xE61D, "Save", 3, &LongShotWindow::saveToFile);
    ZorIconButton *quick = add(0xE647, "Quick Save", 4, &LongShotWindow::quickSave);
    add(0xE62E, "Close", 0, &LongShotWindow::closeLongShot);
    copyCloseButton = add(0xE607, "Copy and close", 2, &LongShotWindow::copy);
    resultButtons = {pinButton, save, quick, copyCloseButton};
    for (const auto &button : resultButtons)
        button->setEnabled(false);

    bar->prepareReAdjustSize(true);
    AdjustActionBarByFllowRect(bar, barFollowRect(), QPoint(), true);
    bar->show();
    updateQSS();
    updateActionBarAvoidanceState();
}

void LongShotWindow::updateQSS()
{
    if (!actionsBar)
        return;
    initLongShotResources();
    QString sheet = QStringLiteral(":/qss/LongShotActionsBar");
#ifndef NDEBUG
    // A developer's edited sheet in the working folder wins in Debug builds.
    const QString development = QStringLiteral("resources/qss/LongShotActionsBar.qss");
    if (QFile::exists(development))
        sheet = development;
#endif
    actionsBar->addQssFile(sheet);
    actionsBar->refreshStyleSheet();
}

void LongShotWindow::onActionBarDestroyed()
{
    captureTimer.stop();
    focusTimer.stop();
    autoScrollEnabled = false;
    sizeLabel = nullptr;
    moveControl = nullptr;
    resultButtons.clear();
    if (destroying)
        return;
    qWarning() << "[LongShotWidget::actionBarInit] ActionsBar was destroyed before LongShotWidget";
    closing = true;
    deleteLater();
}

void LongShotWindow::onBarMove(const QPoint &proposed)
{
    if (!actionsBar)
        return;
    if (actionsBar->posMode() != ActionsBar::PosModeManual)
        actionsBar->setPosMode(ActionsBar::PosModeManual);
    const QPoint d = proposed - actionsBar->getPosGlobal();
    QRect desktop;
    if (ZorScreenManager::isInited())
        desktop = ZorScreenManager::instance()->wholeRect();
    else if (QGuiApplication::primaryScreen())
        desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    if (std::abs(d.x()) > std::max(100, desktop.width() / 3) || std::abs(d.y()) > std::max(100, desktop.height() / 3))
        return;
    move(pos() + d);
}

void LongShotWindow::onShotRectChanged()
{
    if (shotMask)
        shotMask->updateCaptureRect(getShotDeviceRect());
    if (imagePreview)
        imagePreview->initGeometry(geometry(), actionsBar ? actionsBar->calcRealGlobalGeometry() : QRect());
    if (actionsBar && actionsBar->posMode() == ActionsBar::PosModeAuto) {
        AdjustActionBarByFllowRect(actionsBar, barFollowRect(), QPoint(), true);
        updateActionBarAvoidanceState();
    }
}

void LongShotWindow::updateActionBarAvoidanceState()
{
    barAvoidance = false;
    hasSavedBarPos = false;
    if (!actionsBar)
        return;
    const QRect bar = actionsBar->geometryGlobal();
    const QRect rect = getShotRect();
    if (!bar.isValid() || !rect.isValid())
        return;
    barAvoidance = rect.left() < bar.right() && rect.right() > bar.left() && rect.top() < bar.bottom()
                   && rect.bottom() > bar.top();
    if (!barAvoidance)
        return;
    hasSavedBarPos = true;
    savedBarPos = actionsBar->getPosGlobal();
    const bool horizontal = dir == LongShotDir::Horizontal;
    const int rStart = horizontal ? rect.left() : rect.top();
    const int rEnd = horizontal ? rect.right() : rect.bottom();
    const int bStart = horizontal ? bar.left() : bar.top();
    const int bEnd = horizontal ? bar.right() : bar.bottom();
    if (rStart >= bEnd)
        barAtEnd = false;
    else if (rEnd <= bStart)
        barAtEnd = true;
    else
        barAtEnd = std::abs(rEnd - bEnd) <= std::abs(bStart - rStart);
}

void LongShotWindow::updateActionBarPositionForStitch(int side)
{
    if (barAvoidance && actionsBar && (side == -1) != barAtEnd)
        moveActionBarWithinShotRect(side == -1);
}

void LongShotWindow::moveActionBarWithinShotRect(bool toSaved)
{
    if (!actionsBar)
        return;
    const QPoint current = actionsBar->getPosGlobal();
    const QPoint base = hasSavedBarPos ? savedBarPos : current;
    const QRect rect = getShotRect();
    QPoint target = current;
    if (dir == LongShotDir::Horizontal)
        target.setX(toSaved ? base.x() : rect.left());
    else
        target.setY(toSaved ? base.y() : rect.top());
    actionsBar->setPosMode(ActionsBar::PosModeManual);
    actionsBar->setPosGlobal(target);
    barAtEnd = toSaved;
}
