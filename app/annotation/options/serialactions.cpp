#include "serialactions.h"

#include "actionsbar.h"
#include "editactionsbuilders.h"
#include "editctrlsizectrl.h"
#include "embeddedtextactions.h"
#include "edititemserial.h"
#include "markserialconfig.h"
#include "serialformat.h"
#include "serialwidgets.h"
#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"
#include "zorarrowheadpicker.h"
#include "zorcolordesc.h"
#include "zorcolorpalette.h"
#include "zoriconbutton.h"
#include "zorcombobox.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsView>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <cmath>

namespace {

QString trSerial(const char *text)
{
    return QCoreApplication::translate("SerialActions", text);
}

TrigerGraphicEditManage *sessionOf(const QObject *actions)
{
    return qobject_cast<TrigerGraphicEditManage *>(actions->parent());
}

} // namespace

SerialActions::SerialActions(QObject *parent)
    : EditActions(parent)
    , mCurSerialIndex(minimumSerialIndex())
{
    mRefreshTimer = new QTimer(this);
    mRefreshTimer->setSingleShot(true);
    connect(mRefreshTimer, &QTimer::timeout, this, &SerialActions::refreshSerialIndex);
    if (TrigerGraphicEditManage *session = sessionOf(this)) {
        if (QGraphicsScene *scene = session->scene())
            scene->installEventFilter(this);
        // Style 1's outline follows the picture under the pointer.
        if (TrigerGraphicScene *scene = session->trigerScene()) {
            connect(scene, &TrigerGraphicScene::sigSceneMouseUpdate, this, [this, session] {
                if (!session->getFocusEditItem() && refreshPreEditForegroundColor())
                    refreshEditCursor();
            });
        }
    }
}

bool SerialActions::refreshPreEditForegroundColor()
{
    const MarkSerialConfig &config = markSerialConfig();
    if (gSet.markSerialOutlineColorMode == QLatin1String("color") || config.style != 1)
        return false;
    TrigerGraphicEditManage *session = sessionOf(this);
    QColor sample;
    if (session && session->view() && session->trigerScene()) {
        const QPoint viewPoint = zorWidgetFromGlobal(session->view()->viewport(), QCursor::pos());
        sample = session->trigerScene()->getSourcePixelColor(session->view()->mapToScene(viewPoint));
    }
    if (!sample.isValid()) {
        const bool wasValid = mAutoForegroundColor.isValid();
        mAutoForegroundColor = QColor();
        if (wasValid)
            mCursorDirty = true;
        return wasValid;
    }
    const QColor wanted = clacBackgroudColorAuto(config.color(), gSet.markSerialOutlineColor, sample);
    if (wanted == mAutoForegroundColor)
        return false;
    mAutoForegroundColor = wanted;
    mCursorDirty = true;
    return true;
}

int SerialActions::minimumSerialIndex()
{
    return gSet.markSerialStartFromZero && markSerialConfig().serialType == 0 ? 0 : 1;
}

int SerialActions::nextSerialIndex(int index) const { return qMax(minimumSerialIndex(), index + 1); }

void SerialActions::refreshStyleButtons()
{
    for (SerialStyleButton *button : qAsConst(mStyleButtons)) {
        button->setIndex(mCurSerialIndex);
        button->setChecked(button->style() == markSerialConfig().style);
    }
}

void SerialActions::setCurSerialIndex(int index)
{
    mCurSerialIndex = qMax(minimumSerialIndex(), index);
    refreshStyleButtons();
    if (gSet.markSerialGlobalCounting)
        SerialGlobalCounter::Save(mCurSerialIndex);
    mCursorDirty = true;
}

void SerialActions::applyCurrentSerialIndex(int index)
{
    setCurSerialIndex(index);
    refreshEditCursor();
}

void SerialActions::adjustCurrentSerialIndex(int delta) { applyCurrentSerialIndex(mCurSerialIndex + delta); }

void SerialActions::prepareRefreshSerialIndex() { mRefreshTimer->start(0); }

void SerialActions::refreshSerialIndex()
{
    const int lowest = minimumSerialIndex();
    int base = lowest;
    const bool global = gSet.markSerialGlobalCounting;
    if (global) {
        if (mGlobalBase < lowest)
            mGlobalBase = qMax(lowest, SerialGlobalCounter::Load(lowest));
        base = mGlobalBase;
    }
    int highest = base - 1;
    const int type = markSerialConfig().serialType;
    if (TrigerGraphicEditManage *session = sessionOf(this)) {
        for (EditItem *item : session->editItems()) {
            auto *badge = dynamic_cast<EditItemSerial *>(item);
            if (!badge || badge->isDeleted())
                continue;
            if (global || badge->serialType() == type)
                highest = qMax(highest, badge->serialIndex());
            // A badge of another format cannot take this format's options.
            if (badge->serialType() != type && badge->hasFocus())
                badge->clearFocus();
        }
    }
    mCurSerialIndex = qMax(lowest, highest + 1);
    refreshStyleButtons();
    if (global)
        SerialGlobalCounter::Save(mCurSerialIndex);
    mCursorDirty = true;
    refreshEditCursor();
}

void SerialActions::applyDialogResult(int value, bool resetRequested)
{
    if (resetRequested) {
        mGlobalBase = minimumSerialIndex();
        setCurSerialIndex(mGlobalBase);
    } else {
        setCurSerialIndex(value);
    }
    refreshEditCursor();
}

void SerialActions::openSerialIndexDialog()
{
    auto *dialog = new SerialIndexDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumValue(minimumSerialIndex());
    dialog->setCurrentValue(mCurSerialIndex);
    dialog->setResetMode(gSet.markSerialGlobalCounting);
    connect(dialog, &QDialog::accepted, this,
            [this, dialog] { applyDialogResult(dialog->currentValue(), dialog->isResetRequested()); });
    if (TrigerGraphicEditManage *session = sessionOf(this))
        session->showWindowAboveView(dialog);
    else
        dialog->show();
}

void SerialActions::refreshEditCursor()
{
    if (TrigerGraphicEditManage *session = sessionOf(this))
        session->refreshCursor();
}

bool SerialActions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *scene = qobject_cast<QGraphicsScene *>(watched);
        const bool editingText = scene && dynamic_cast<QGraphicsTextItem *>(scene->focusItem());
        if (key->modifiers() == Qt::NoModifier && !editingText
            && (key->key() == Qt::Key_Z || key->key() == Qt::Key_X)) {
            adjustCurrentSerialIndex(key->key() == Qt::Key_Z ? 1 : -1);
            return true;
        }
    }
    return EditActions::eventFilter(watched, event);
}

QCursor *SerialActions::getPreEditCursor()
{
    refreshPreEditForegroundColor();
    if (!mCursorDirty)
        return &mCursor;
    const MarkSerialConfig &config = markSerialConfig();
    TrigerGraphicEditManage *session = sessionOf(this);
    const double zoom = session ? session->getSceneScaleVal() : 1.0;
    QFont font = config.embeddedTextFont;
    QRectF textRect;
    QPainterPath path = GenSerialPath(config.size, NumberToSerialType(mCurSerialIndex, config.serialType), QPointF(),
                                      QPointF(), textRect, font, 12, false, nullptr, config.style);
    const QTransform scale = QTransform::fromScale(zoom, zoom);
    path = scale.map(path);
    textRect = scale.mapRect(textRect);
    font.setPixelSize(qMax(1, qRound(font.pixelSize() * zoom)));
    const double s = zoom * config.size;
    const double margin = std::ceil(0.1 * s);
    const QRectF grown = path.boundingRect().adjusted(-margin, -margin, margin, margin);
    path.translate(-grown.topLeft());
    textRect.translate(-grown.topLeft());
    QPixmap pixmap(qMax(1, qRound(grown.width())), qMax(1, qRound(grown.height())));
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        const bool sampled = config.style == 1 && mAutoForegroundColor.isValid();
        PaintSerial(s, &painter, path, config.color(), config.style, NumberToSerialType(mCurSerialIndex, config.serialType),
                    textRect, font, sampled ? QStringLiteral("color") : gSet.markSerialOutlineColorMode,
                    sampled ? mAutoForegroundColor : gSet.markSerialOutlineColor, QPainterPath());
    }
    mCursor = QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
    mCursorDirty = false;
    return &mCursor;
}

void SerialActions::changed()
{
    mCursorDirty = true;
    Q_EMIT sigConfigUpdated();
}

void SerialActions::configSetColor(const QColor &color)
{
    markSerialConfig().setColor(color);
    changed();
}

void SerialActions::configSetPenWidth(double width)
{
    markSerialConfig().setSize(width);
    changed();
}

void SerialActions::configSetSytleType(int style)
{
    markSerialConfig().setStyle(style);
    refreshStyleButtons();
    changed();
}

void SerialActions::configSetSerialType(int type)
{
    markSerialConfig().setSerialType(type);
    changed();
}

void SerialActions::configSetArrowType(int type)
{
    markSerialConfig().setArrowType(type);
    changed();
}

void SerialActions::configSetEmbeddedTextIndicate(int indicate)
{
    markSerialConfig().setEmbeddedTextIndicate(indicate);
    changed();
}

void SerialActions::configSetEmbeddedTextFont(const QFont &font)
{
    markSerialConfig().setEmbeddedTextFont(font);
    changed();
}

void SerialActions::configSetEmbeddedTextSizeFactor(double factor)
{
    markSerialConfig().setEmbeddedTextSizeFactor(factor);
    changed();
}

void SerialActions::configSetEmbeddedTextOutline(bool outline)
{
    markSerialConfig().setEmbeddedTextOutline(outline);
    changed();
}

void SerialActions::setActionsBar(ActionsBar *bar, int layer)
{
    bar->addGap(8, layer);
    // The triangle is kept for old badges and not offered.
    for (int style : {0, 1, 2, 3, 5}) {
        auto *button = new SerialStyleButton(bar->pixelRatio(), style, bar->getLayer(layer));
        bar->addWidget(button, layer, nullptr, false);
        connect(button, &SerialStyleButton::sigStyleChanged, this, &SerialActions::configSetSytleType);
        mStyleButtons.append(button);
    }
    refreshStyleButtons();
    mAdjustWidget = new SerialIndexAdjustWidget(bar->buttonHeight(), bar->pixelRatio(), bar->getLayer(layer));
    bar->addWidget(mAdjustWidget, layer, nullptr, false);
    connect(mAdjustWidget->increaseButton(), &QPushButton::clicked, this, [this] { adjustCurrentSerialIndex(1); });
    connect(mAdjustWidget->decreaseButton(), &QPushButton::clicked, this, [this] { adjustCurrentSerialIndex(-1); });
    auto *number = bar->addButton(QChar(0xE620), trSerial("Serial Number"), layer);
    connect(number, &QAbstractButton::clicked, this,
            [this] { QTimer::singleShot(0, this, &SerialActions::openSerialIndexDialog); });
    bar->addGapLine(layer, 2, 8, 1);
    prepareRefreshSerialIndex();

    mSerialTypeComboBox = new ZorComboBox(bar->getLayer(layer), 1, false);
    mSerialTypeComboBox->setObjectName(QStringLiteral("SerialTypeCombox"));
    mSerialTypeComboBox->setFocusPolicy(Qt::NoFocus);
    for (int type = 0; type <= 4; ++type)
        mSerialTypeComboBox->addItem(SerialTypeExample(type), type);
    bar->addWidget(mSerialTypeComboBox, layer, nullptr, true);
    // A new format starts its own numbering; a badge of the old one keeps its format.
    connect(mSerialTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        markSerialConfig().setSerialType(mSerialTypeComboBox->itemData(index).toInt());
        mCursorDirty = true;
        prepareRefreshSerialIndex();
    });

    mSizeCtrl = new EditCtrl::SizeCtrl(bar->getLayer(layer));
    EditCtrl::SizeCtrl::Params params;
    params.minimum = 1;
    params.maximum = gSet.markMaxPencilWidth;
    params.singleStep = 1;
    params.value = 2;
    params.mainTitle = trSerial("Size");
    params.title = trSerial("Pencil");
    params.tips = trSerial("Can also be adjusted with wheel.");
    mSizeCtrl->setParams(params);
    bar->addWidget(mSizeCtrl, layer, nullptr, false);
    connect(bar, &ActionsBar::sigWheelEvent, mSizeCtrl, &EditCtrl::SizeCtrl::applyWheelEvent);
    connect(mSizeCtrl, &EditCtrl::SizeCtrl::sigValueChanged, this, &SerialActions::configSetPenWidth);

    bar->addGapLine(layer);
    mColorCtrl = addColorCtrl(bar, layer, this, false);
    connect(mColorCtrl, &ZorColorPalette::sigMainColorChanged, this, &SerialActions::configSetColor);

    bar->addGapLine(layer);
    mTextActions = new EmbeddedTextActions(bar, layer, true, [this, bar, layer] {
        auto *guide = bar->addButton(QChar(0xE659), trSerial("Text guide line"), layer);
        guide->setCheckable(true);
        bar->setWidgetToAdvanced(guide, layer, true);
        mGuideLineButton = guide;
        connect(guide, &QAbstractButton::clicked, this,
                [this](bool checked) { configSetEmbeddedTextIndicate(checked ? 1 : 0); });
    });
    connect(mTextActions, &EmbeddedTextActions::sigEmbeddedTextFontChanged, this,
            &SerialActions::configSetEmbeddedTextFont);
    connect(mTextActions, &EmbeddedTextActions::sigEmbeddedTextSizeFactorChanged, this,
            &SerialActions::configSetEmbeddedTextSizeFactor);
    connect(mTextActions, &EmbeddedTextActions::sigEmbeddedTextOutlineChanged, this,
            &SerialActions::configSetEmbeddedTextOutline);

    mArrowTypeComboBox = new ArrowHeadComboBox(ArrowHeadDelegate::End, bar->getLayer(layer),
                                               ArrowHeadComboBox::WithPullOut);
    mArrowTypeComboBox->setArrowType(markSerialConfig().arrowType);
    bar->addWidget(mArrowTypeComboBox, layer, nullptr, true);
    bar->setWidgetToAdvanced(mArrowTypeComboBox, layer, true);
    connect(mArrowTypeComboBox, &ArrowHeadComboBox::arrowTypeChanged, this, &SerialActions::configSetArrowType);
    bar->addAdvancedButton(QChar(0xF303), QChar(0xE658), layer);
}

void SerialActions::loadConfig()
{
    const QSignalBlocker blocker(this);
    const MarkSerialConfig &config = markSerialConfig();
    if (mSizeCtrl)
        mSizeCtrl->setValue(config.size);
    if (mColorCtrl)
        mColorCtrl->setMainColor(config.color(), false);
    if (mSerialTypeComboBox) {
        const QSignalBlocker boxBlocker(mSerialTypeComboBox);
        mSerialTypeComboBox->setCurrentIndex(mSerialTypeComboBox->findData(config.serialType));
    }
    refreshStyleButtons();
    if (mGuideLineButton)
        mGuideLineButton->setChecked(config.embeddedTextIndicate == 1);
    if (mTextActions) {
        const QSignalBlocker textBlocker(mTextActions);
        mTextActions->setEmbeddedTextFont(config.embeddedTextFont);
        mTextActions->setEmbeddedTextSizeFactor(config.embeddedTextSizeFactor);
        mTextActions->setEmbeddedTextOutline(config.embeddedTextOutline);
    }
    if (mArrowTypeComboBox) {
        const QSignalBlocker boxBlocker(mArrowTypeComboBox);
        mArrowTypeComboBox->setArrowType(config.arrowType);
    }
    prepareRefreshSerialIndex();
}
