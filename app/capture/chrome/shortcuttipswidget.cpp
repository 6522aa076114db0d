#include "shortcuttipswidget.h"

#include "laidoutsizehint.h"
#include "screenshotview.h"
#include "trigergraphicrectselectitem.h"
#include "zorcommandroute.h"
#include "zorpixelratio.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorshellresources.h"
#include "zorstyletheme.h"
#include "zw2shortcutinput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QFormLayout>
#include <QGraphicsProxyWidget>

namespace {

constexpr unsigned int kEveryStatus = 0xFFFFFFFFu;
constexpr unsigned int kDrawing = 8;
constexpr unsigned int kAnnotating = 32;

QKeySequence shortcut(int id)
{
    return ZorCommandRoute::instance()->viewShortcut(id);
}

QString tipText(const char *text)
{
    return QCoreApplication::translate("ShortcutTipsWidget", text);
}

} // namespace

QString KeySeqToText(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return QString();
    const int first = sequence[0];
    // The exact key code: other keys share some of the pseudo-key's bits.
    if ((first & ~int(Qt::KeyboardModifierMask)) != kWheelPseudoKey)
        return ZorWidget2::ShortcutInput::QKeySeqToStr(sequence);
    QString text;
    if (first & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (first & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (first & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    return text + QCoreApplication::translate("QObject", "Wheel");
}

QKeyLabel::QKeyLabel(QWidget *parent) : QLabel(parent) {}

void QKeyLabel::setKeySequence(const QKeySequence &sequence)
{
    setText(KeySeqToText(sequence));
}

void QKeyLabel::setKeySequence(const QList<QKeySequence> &sequences)
{
    QStringList texts;
    for (const QKeySequence &sequence : sequences)
        texts.append(KeySeqToText(sequence));
    setText(texts.join(QStringLiteral(" / ")));
}

ShortcutTipsWidget::ShortcutTipsWidget(ScreenShotView *view) : mView(view)
{
    mRows.fill(-1);
    initShellResources();
    QFile qss(QStringLiteral(":/qss/ShortcutTips"));
    if (qss.open(QIODevice::ReadOnly))
        mQss = QString::fromUtf8(qss.readAll());
    mFormLayout = new QFormLayout(this);
    mFormLayout->setObjectName(QStringLiteral("formLayout_2"));
    mFormLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mFormLayout->setHorizontalSpacing(16);
    mFormLayout->setVerticalSpacing(0);
    setObjectName(QStringLiteral("ShortcutTips"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setProperty("class", QStringLiteral("ShortcutTips"));
    initShortcutTips();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShortcutTipsWidget::initShortcutTips()
{
    const QKeySequence wheel(kWheelPseudoKey);
    const QKeySequence ctrlWheel(int(Qt::ControlModifier) | kWheelPseudoKey);
    mRows[TipMoveCursor] = addShortcut(QList<QKeySequence>{shortcut(12), shortcut(14), shortcut(13), shortcut(15)},
                                       tipText("Move mouse cursor"), kEveryStatus);
    if (gSet.screenshotUIDetection == 2)
        mRows[TipUiLevel] = addShortcut(wheel, tipText("Select parent or child UI elements"), 4);
    mRows[TipBrush] = addShortcut(QList<QKeySequence>{wheel, ctrlWheel},
                                  tipText("Adjust brush size/color transparency"), kAnnotating);
    mRows[TipOcr] = addShortcut(shortcut(59), tipText("Detect text and copy"), 52);
    mRows[TipHistory] =
        addShortcut(QList<QKeySequence>{shortcut(57), shortcut(58)}, tipText("View screenshot history"), 6);
    mRows[TipHistoryArea] =
        addShortcut(QList<QKeySequence>{shortcut(21), shortcut(22)}, tipText("Use the history screenshot area"), 6);
    mRows[TipCursor] = addShortcut(shortcut(19), tipText("Show or hide the cursor"), kEveryStatus & ~kAnnotating);
    mRows[TipSelectMode] =
        addShortcut(mView ? mView->selectModeShortcut() : QKeySequence(), QString(), 6);
    mRows[TipDetection] = addShortcut(shortcut(37), tipText("Toggle detection window or element"), 4);
    mRows[TipLongShot] =
        addShortcut(QList<QKeySequence>{shortcut(23), shortcut(24)}, tipText("Long screenshot/Record video"), 52);
    mRows[TipPin] = addShortcut(shortcut(16), tipText("Pin to screen"), 52);
    mRows[TipClearMark] = addShortcut(shortcut(7), tipText("Clear all mark"), 48);
    mRows[TipSerial] = addShortcut(
        QList<QKeySequence>{QKeySequence(Qt::Key_Z), QKeySequence(Qt::Key_X)},
        QStringLiteral("%1/%2").arg(QCoreApplication::translate("SerialActions", "Increase serial number"),
                                    QCoreApplication::translate("SerialActions", "Decrease serial number")),
        kAnnotating);
    // A double click is no key: the cap names it.
    auto *doubleClick = new QKeyLabel(this);
    doubleClick->setText(tipText("Double click"));
    mRows[TipPolygonFinish] = addShortcut(doubleClick, tipText("Finish the polygon"), kDrawing);
    refreshSelectModeTip();
}

int ShortcutTipsWidget::addShortcut(const QKeySequence &keys, const QString &text, unsigned int statusMask)
{
    if (keys.isEmpty())
        return -1;
    auto *label = new QKeyLabel(this);
    label->setKeySequence(keys);
    return addShortcut(label, text, statusMask);
}

int ShortcutTipsWidget::addShortcut(QList<QKeySequence> keys, const QString &text, unsigned int statusMask)
{
    keys.removeAll(QKeySequence());
    if (keys.isEmpty())
        return -1;
    auto *label = new QKeyLabel(this);
    label->setKeySequence(keys);
    return addShortcut(label, text, statusMask);
}

int ShortcutTipsWidget::addShortcut(QKeyLabel *keys, const QString &text, unsigned int statusMask)
{
    auto *label = new QLabel(text, this);
    keys->setProperty("showStatus", statusMask);
    keys->setProperty("class", QStringLiteral("QKeyLabelIcon"));
    label->setProperty("class", QStringLiteral("QKeyLabelText"));
    const int row = mFormLayout->rowCount();
    mFormLayout->addRow(keys, label);
    return row;
}

int ShortcutTipsWidget::rowCount() const { return mFormLayout->rowCount(); }

static QWidget *cellWidget(QFormLayout *layout, int row, QFormLayout::ItemRole role)
{
    QLayoutItem *item = layout->itemAt(row, role);
    return item ? item->widget() : nullptr;
}

bool ShortcutTipsWidget::isRowVisible(int row) const
{
    QWidget *keys = cellWidget(mFormLayout, row, QFormLayout::LabelRole);
    return keys && !keys->isHidden();
}

QString ShortcutTipsWidget::rowText(int row) const
{
    auto *label = qobject_cast<QLabel *>(cellWidget(mFormLayout, row, QFormLayout::FieldRole));
    return label ? label->text() : QString();
}

QString ShortcutTipsWidget::rowKeys(int row) const
{
    auto *label = qobject_cast<QLabel *>(cellWidget(mFormLayout, row, QFormLayout::LabelRole));
    return label ? label->text() : QString();
}

void ShortcutTipsWidget::onScreenshotStatusChanged(int status)
{
    refreshSelectModeTip();
    for (int i = 0; i < mFormLayout->rowCount(); ++i) {
        QWidget *keys = cellWidget(mFormLayout, i, QFormLayout::LabelRole);
        if (!keys)
            continue;
        const bool matches = keys->property("showStatus").toUInt() & unsigned(status);
        if (i == mRows[TipSerial])
            setItemVisible(i, matches && mSerialNumberVisible);
        else if (i == mRows[TipPolygonFinish])
            setItemVisible(i, matches && drawsPolygon());
        else
            setItemVisible(i, matches);
    }
    refreshVisibleState();
}

bool ShortcutTipsWidget::drawsPolygon() const
{
    return mView && mView->selectItem() && mView->selectItem()->selectMode() == ZorMultiScreenShot::SelectPolygon;
}

void ShortcutTipsWidget::refreshSelectModeTip()
{
    const QString text = tipText("Switch to %1").arg(mView ? mView->nextSelectModeText() : QString());
    const int row = mRows[TipSelectMode];
    if (row >= 0 && row < mFormLayout->rowCount())
        setShortcutDesc(row, text);
}

void ShortcutTipsWidget::setItemVisible(int row, bool visible)
{
    if (row < 0 || row >= mFormLayout->rowCount())
        return;
    for (QFormLayout::ItemRole role : {QFormLayout::LabelRole, QFormLayout::FieldRole}) {
        if (QWidget *cell = cellWidget(mFormLayout, row, role))
            cell->setVisible(visible);
    }
}

void ShortcutTipsWidget::setShortcutDesc(int row, const QString &text)
{
    if (row < 0 || row >= mFormLayout->rowCount())
        return;
    if (auto *label = qobject_cast<QLabel *>(cellWidget(mFormLayout, row, QFormLayout::FieldRole)))
        label->setText(text);
}

void ShortcutTipsWidget::setAvoidRect(AvoidRectType type, const QRect &rect)
{
    if (int(type) < 0 || int(type) >= int(mAvoidRects.size())) {
        qWarning() << "[ShortcutTipsWidget::setAvoidRect] Invalid avoid rect type:" << int(type);
        return;
    }
    mAvoidRects[type] = rect;
    refreshVisibleState();
}

void ShortcutTipsWidget::setPixelRatio(double ratio)
{
    if (ratio == mPixelRatio)
        return;
    mPixelRatio = ratio;
    setStyleSheet(ZorStyleTheme::instance()->handleQss(mQss, ratio));
}

bool ShortcutTipsWidget::updateScreenGeometry()
{
    const QPoint cursor = QCursor::pos();
    const ZorScreen screen = ZorScreenManager::instance()->screenAt(cursor, false, false);
    if (!screen)
        return false;
    const QRect s = screen.geometry();
    if (s != mCurrentScreen) {
        setPixelRatio(getPixelRatio(cursor));
        mCurrentScreen = s;
    }
    const QSize hint = laidOutSizeHint(this);
    mTipsRect = QRect(QPoint(s.left() + 10, s.bottom() - hint.height() - 10),
                      QPoint(s.left() + hint.width() + 9, s.bottom() - 11));
    if (QGraphicsProxyWidget *proxy = graphicsProxyWidget()) {
        const QPoint origin = ZorScreenManager::instance()->wholeRect().topLeft();
        proxy->setGeometry(QRectF(mTipsRect.topLeft() - origin, hint));
    } else if (parentWidget()) {
        setGeometry(QRect(zorWidgetFromGlobal(parentWidget(), mTipsRect.topLeft()), hint));
    } else {
        setGeometry(mTipsRect);
    }
    return true;
}

bool ShortcutTipsWidget::event(QEvent *event)
{
    const bool handled = QFrame::event(event);
    // A row's new text or font lays the rows out again: the panel takes
    // their new size at its corner.
    if (event->type() == QEvent::LayoutRequest && !isHidden())
        updateScreenGeometry();
    return handled;
}

void ShortcutTipsWidget::refreshVisibleState()
{
    if (!updateScreenGeometry()) {
        hide();
        return;
    }
    for (const QRect &avoid : mAvoidRects) {
        if (avoid.intersects(mTipsRect)) {
            hide();
            return;
        }
    }
    setVisible(!mTipsRect.contains(QCursor::pos()));
}

void ShortcutTipsWidget::setSerialNumberShortcutVisible(bool visible)
{
    if (visible == mSerialNumberVisible)
        return;
    mSerialNumberVisible = visible;
    if (mView)
        onScreenshotStatusChanged(int(mView->getScreenshotStatus()));
}
