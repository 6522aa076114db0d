#include "zorcolorpicker.h"

#include "zorcolorpickercontrols.h"
#include "zordevicepointer.h"
#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorscreenutils.h"
#include "zorstyletheme.h"
#include "zorwindowlist.h"

#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char kColorTypeKey[] = "ZorColorPicker.ColorType";
enum ColorType { Hex = 0, Rgb = 1, Hsv = 2 };
// Saturation and value are shown, ranged and read back on one percent scale.
constexpr int kHsvScale = 100;

} // namespace

struct ZorColorPickerForm
{
    QVBoxLayout *verticalLayout = nullptr;
    ColorPanel *colorPanel = nullptr;
    QVBoxLayout *mainLayout = nullptr;
    QPushButton *btnPickScreen = nullptr;
    ColorHueSlider *slidHue = nullptr;
    ColorOpacitySlider *slidOpacity = nullptr;
    QComboBox *cmbColorType = nullptr;
    ColorHexEdit *edtHex = nullptr;
    QSpinBox *edtColorVal1 = nullptr;
    QSpinBox *edtColorVal2 = nullptr;
    QSpinBox *edtColorVal3 = nullptr;
    QSpinBox *edtColorOpacity = nullptr;
    QFrame *line = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnCancel = nullptr;

    void setupUi(QDialog *dialog);
};

namespace {

template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpinBox *numberField(const char *name)
{
    auto *edit = named(new QSpinBox, name);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return edit;
}

} // namespace

void ZorColorPickerForm::setupUi(QDialog *dialog)
{
    verticalLayout = named(new QVBoxLayout(dialog), "verticalLayout");
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    colorPanel = named(new ColorPanel, "colorPanel");
    colorPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout->addWidget(colorPanel);
    mainLayout = named(new QVBoxLayout, "mainLayout");
    verticalLayout->addLayout(mainLayout);

    auto *row1 = named(new QHBoxLayout, "horizontalLayout");
    btnPickScreen = named(new QPushButton, "btnPickScreen");
    btnPickScreen->setCheckable(true);
    btnPickScreen->setProperty("IconFontButton", "1");
    row1->addWidget(btnPickScreen);
    auto *sliders = named(new QVBoxLayout, "verticalLayout_2");
    slidHue = named(new ColorHueSlider, "slidHue");
    slidHue->setMinimumHeight(10);
    slidOpacity = named(new ColorOpacitySlider, "slidOpacity");
    slidOpacity->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sliders->addWidget(slidHue);
    sliders->addWidget(slidOpacity);
    row1->addLayout(sliders);
    mainLayout->addLayout(row1);

    auto *row2 = named(new QHBoxLayout, "horizontalLayout_2");
    row2->setSpacing(0);
    cmbColorType = named(new QComboBox, "cmbColorType");
    row2->addWidget(cmbColorType);
    row2->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    edtHex = named(new ColorHexEdit, "edtHex");
    edtHex->setMaxLength(7);
    row2->addWidget(edtHex);
    edtColorVal1 = numberField("edtColorVal1");
    edtColorVal2 = numberField("edtColorVal2");
    edtColorVal3 = numberField("edtColorVal3");
    edtColorOpacity = numberField("edtColorOpacity");
    edtColorOpacity->setRange(0, 100);
    edtColorOpacity->setSuffix(QStringLiteral("%"));
    for (QSpinBox *edit : {edtColorVal1, edtColorVal2, edtColorVal3, edtColorOpacity})
        row2->addWidget(edit);
    mainLayout->addLayout(row2);

    line = named(new QFrame, "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("class", "SplitLine");
    mainLayout->addWidget(line);

    auto *row3 = named(new QHBoxLayout, "horizontalLayout_3");
    row3->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnConfirm = named(new QPushButton(ZorColorPicker::tr("Confirm")), "btnConfirm");
    btnConfirm->setProperty("MainButton", "1");
    btnCancel = named(new QPushButton(ZorColorPicker::tr("Cancel")), "btnCancel");
    row3->addWidget(btnConfirm);
    row3->addWidget(btnCancel);
    mainLayout->addLayout(row3);

    dialog->setWindowTitle(ZorColorPicker::tr("Color Picker"));
}

// Holds mouse and keyboard for the dialog while a screen colour is picked.
class QColorPickingEventFilter : public QObject
{
public:
    QColorPickingEventFilter(ZorColorPickerPrivate *picker, QObject *parent)
        : QObject(parent)
        , m_picker(picker)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZorColorPickerPrivate *m_picker;
};

class ZorColorPickerPrivate
{
public:
    explicit ZorColorPickerPrivate(ZorColorPicker *dialog)
        : q(dialog)
    {
    }

    // The device pixel under the pointer, on any monitor at any ratio.
    static QColor grabScreenColor(const QPoint &device) { return GetScreenDevicePixelColor(device).toRgb(); }

    void _q_pickScreenColor()
    {
        if (!filter)
            filter = new QColorPickingEventFilter(this, q);
        q->installEventFilter(filter);
        beforePicking = q->getColor();
        q->grabMouse(Qt::CrossCursor);
        q->grabKeyboard();
        q->setMouseTracking(true);
        q->setColor(grabScreenColor(zorDevicePointerNow()));
    }

    bool handleColorPickingMouseMove(QMouseEvent *event)
    {
        q->setColor(grabScreenColor(zorDevicePointerOf(event)));
        return true;
    }

    bool handleColorPickingMouseButtonRelease(QMouseEvent *event)
    {
        q->setColor(grabScreenColor(zorDevicePointerOf(event)));
        releaseColorPicking();
        return true;
    }

    bool handleColorPickingKeyPress(QKeyEvent *event)
    {
        if (event->matches(QKeySequence::Cancel)) {
            releaseColorPicking();
            q->setColor(beforePicking);
        } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            q->setColor(grabScreenColor(zorDevicePointerAtKey()));
            releaseColorPicking();
            q->accept();
        } else if (event->key() == Qt::Key_Space) {
            q->setColor(grabScreenColor(zorDevicePointerAtKey()));
            releaseColorPicking();
        }
        event->accept();
        return true;
    }

    // By the button or its shortcut.
    void confirmColorPicking()
    {
        q->setColor(grabScreenColor(zorDevicePointerAtKey()));
        releaseColorPicking();
    }

    void cancelColorPicking()
    {
        releaseColorPicking();
        q->setColor(beforePicking);
    }

    void releaseColorPicking()
    {
        q->removeEventFilter(filter);
        q->releaseMouse();
        q->releaseKeyboard();
        q->setMouseTracking(false);
        q->onPickScreenColorFinish();
    }

    ZorColorPicker *q;
    QColorPickingEventFilter *filter = nullptr;
    QColor beforePicking;
};

bool QColorPickingEventFilter::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        return m_picker->handleColorPickingMouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return m_picker->handleColorPickingMouseButtonRelease(static_cast<QMouseEvent *>(event));
    case QEvent::KeyPress:
        return m_picker->handleColorPickingKeyPress(static_cast<QKeyEvent *>(event));
    default:
        return false;
    }
}

void setEdtColorValue(QSpinBox *edit, int value)
{
    const QSignalBlocker blocker(edit);
    edit->setValue(value);
}

ZorColorPicker::ZorColorPicker(const QColor &initial, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<ZorColorPickerForm>())
    , d(std::make_unique<ZorColorPickerPrivate>(this))
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZorColorPicker"));
    ui->setupUi(this);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ui->btnPickScreen->setDefault(false);
    ui->btnPickScreen->setAutoDefault(false);
    ui->btnCancel->setDefault(false);
    ui->btnCancel->setAutoDefault(false);
    ui->btnConfirm->setDefault(true);
    ui->btnConfirm->setAutoDefault(true);
    setFocusPolicy(Qt::StrongFocus);

    const int opacity = static_cast<int>(std::floor(initial.alphaF() * 100 + 0.5));
    ui->slidOpacity->setOpacity(opacity);
    ui->edtColorOpacity->setValue(opacity);

    updateQSS();
    ui->btnPickScreen->setText(QString(QChar(0xE67F)));
    ui->btnPickScreen->setToolTip(tr("Pick a colour from the screen"));
    ui->btnPickScreen->setAccessibleName(ui->btnPickScreen->toolTip());
    setColor(initial);
    initColorTypeCheckbox();

    connect(ui->colorPanel, &ColorPanel::sigSVChanged, this, &ZorColorPicker::onHsvSaturationValueChange);
    connect(ui->slidHue, &ColorHueSlider::sigHueChanged, this, &ZorColorPicker::onHueValueChange);
    connect(ui->slidOpacity, &ColorOpacitySlider::sigOpacityChanged, this, &ZorColorPicker::setOpacityValue);
    connect(ui->edtColorOpacity, QOverload<int>::of(&QSpinBox::valueChanged), ui->slidOpacity,
            &ColorOpacitySlider::setOpacity);
    connect(ui->edtHex, &ColorHexEdit::sigColorChanged, this, &ZorColorPicker::setColor);
    for (QSpinBox *edit : {ui->edtColorVal1, ui->edtColorVal2, ui->edtColorVal3})
        connect(edit, QOverload<int>::of(&QSpinBox::valueChanged), this, &ZorColorPicker::onColorEdtValueChanged);
    connect(ui->btnConfirm, &QPushButton::clicked, this, &ZorColorPicker::onAcceptRequested);
    connect(ui->btnPickScreen, &QPushButton::clicked, this, [this](bool checked) {
        if (checked)
            d->_q_pickScreenColor();
        else
            d->confirmColorPicking();
    });

    const auto addShortcut = [this](const QKeySequence &keys, void (ZorColorPicker::*slot)()) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    addShortcut(QKeySequence(Qt::Key_Space), &ZorColorPicker::togglePickScreenColor);
    addShortcut(QKeySequence(Qt::Key_Return), &ZorColorPicker::onAcceptRequested);
    addShortcut(QKeySequence(Qt::Key_Enter), &ZorColorPicker::onAcceptRequested);
    setFocus();
}

ZorColorPicker::~ZorColorPicker() = default;

QColor ZorColorPicker::getColor() const
{
    return QColor::fromHsvF(ui->slidHue->hueF(), ui->colorPanel->saturation, ui->colorPanel->value,
                            ui->slidOpacity->opacity() / 100.0);
}

void ZorColorPicker::setColor(const QColor &color)
{
    const QColor hsv = color.toHsv();
    setSlotBlock(true);
    ui->colorPanel->setHsvHueF(hsv.hslHueF());
    ui->colorPanel->saturation = hsv.hsvSaturationF();
    ui->colorPanel->value = hsv.valueF();
    ui->colorPanel->updateSelectPoint(ui->colorPanel->saturation, ui->colorPanel->value);
    ui->colorPanel->update();
    ui->slidHue->setHueF(hsv.hsvHueF());
    ui->slidOpacity->baseColor = color;
    ui->slidOpacity->refreshIndicatorColor();
    refreshEdtColorValue();
    setSlotBlock(false);
}

void ZorColorPicker::setOptions(QColorDialog::ColorDialogOptions options)
{
    const bool alpha = options.testFlag(QColorDialog::ShowAlphaChannel);
    ui->slidOpacity->setVisible(alpha);
    ui->edtColorOpacity->setVisible(alpha);
}

void ZorColorPicker::setSlotBlock(bool block)
{
    const QList<QObject *> controls = {ui->colorPanel, ui->slidHue, ui->slidOpacity, ui->edtHex,
                                       ui->edtColorVal1, ui->edtColorVal2, ui->edtColorVal3};
    for (QObject *control : controls)
        control->blockSignals(block);
}

void ZorColorPicker::updateQSS()
{
    const QPoint cursor = QCursor::pos();
    QScreen *screen = ZorScreenAt(cursor);
    const double r = getPixelRatio(cursor);
    ui->colorPanel->pixelRatio = r;
    ui->colorPanel->margin = static_cast<int>(8 * r);
    ui->slidHue->setPixelRatio(r);
    ui->slidOpacity->setPixelRatio(r);
    ui->edtHex->setMaximumWidth(static_cast<int>(90 * r));
    const int margin = static_cast<int>(10 * r);
    ui->mainLayout->setContentsMargins(margin, margin, margin, margin);

    QString sheet = QStringLiteral(":/ZorWidget/ZorColorPickerQss");
#ifndef QT_NO_DEBUG
    // Developers restyle the dialog from the working folder without rebuilding.
    const QString overrideSheet = QStringLiteral("./ThirdParty/ZorUtils/res/qss/ZorColorPicker.qss");
    if (QFile::exists(overrideSheet))
        sheet = overrideSheet;
#endif
    AppleStyleParams params;
    params.qssFiles = QStringList{sheet};
    params.pixelRatio = r;
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, params);

    const QSize size(static_cast<int>(260 * r), static_cast<int>(370 * r));
    setFixedSize(size);
    QRect frame(QPoint(0, 0), size);
    if (screen)
        frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
}

void ZorColorPicker::initColorTypeCheckbox()
{
    ui->cmbColorType->addItem(tr("Hex"), Hex);
    ui->cmbColorType->addItem(tr("RGB"), Rgb);
    ui->cmbColorType->addItem(tr("HSV"), Hsv);
    const int stored = LocalStorage.get(QLatin1String(kColorTypeKey), Hex).toInt();
    const int index = ui->cmbColorType->findData(stored);
    if (index >= 0)
        ui->cmbColorType->setCurrentIndex(index);
    onColorTypeChange();
    connect(ui->cmbColorType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZorColorPicker::onColorTypeChange);
}

void ZorColorPicker::onColorTypeChange()
{
    const int type = ui->cmbColorType->currentData().toInt();
    LocalStorage.set(QLatin1String(kColorTypeKey), type);
    ui->edtHex->setVisible(type == Hex);
    for (QSpinBox *edit : {ui->edtColorVal1, ui->edtColorVal2, ui->edtColorVal3})
        edit->setVisible(type != Hex);
    setSlotBlock(true);
    if (type == Rgb) {
        for (QSpinBox *edit : {ui->edtColorVal1, ui->edtColorVal2, ui->edtColorVal3})
            edit->setRange(0, 255);
    } else if (type == Hsv) {
        ui->edtColorVal1->setRange(0, 360);
        ui->edtColorVal2->setRange(0, kHsvScale);
        ui->edtColorVal3->setRange(0, kHsvScale);
    }
    setSlotBlock(false);
    refreshEdtColorValue();
}

void ZorColorPicker::refreshEdtColorValue()
{
    const QColor color = getColor();
    switch (ui->cmbColorType->currentData().toInt()) {
    case Rgb:
        setEdtColorValue(ui->edtColorVal1, color.red());
        setEdtColorValue(ui->edtColorVal2, color.green());
        setEdtColorValue(ui->edtColorVal3, color.blue());
        break;
    case Hsv:
        setEdtColorValue(ui->edtColorVal1, static_cast<int>(ui->slidHue->hueF() * 360));
        setEdtColorValue(ui->edtColorVal2, qRound(color.hsvSaturationF() * kHsvScale));
        setEdtColorValue(ui->edtColorVal3, qRound(color.valueF() * kHsvScale));
        break;
    default:
        ui->edtHex->setColor(color);
        break;
    }
    if (color != m_lastEmitted) {
        m_lastEmitted = color;
        emit currentColorChanged(color);
    }
}

void ZorColorPicker::onHsvSaturationValueChange()
{
    setSlotBlock(true);
    ui->slidOpacity->baseColor = getColor();
    ui->slidOpacity->refreshIndicatorColor();
    refreshEdtColorValue();
    setSlotBlock(false);
}

void ZorColorPicker::onHueValueChange(double hue)
{
    setSlotBlock(true);
    ui->colorPanel->setHsvHueF(hue);
    ui->slidHue->setHueF(hue);
    ui->slidOpacity->baseColor = getColor();
    ui->slidOpacity->refreshIndicatorColor();
    refreshEdtColorValue();
    setSlotBlock(false);
}

void ZorColorPicker::setOpacityValue(int opacity)
{
    setSlotBlock(true);
    ui->edtColorOpacity->setValue(opacity);
    setSlotBlock(false);
    refreshEdtColorValue();
}

void ZorColorPicker::onColorEdtValueChanged()
{
    const int a = ui->edtColorVal1->value();
    const int b = ui->edtColorVal2->value();
    const int c = ui->edtColorVal3->value();
    switch (ui->cmbColorType->currentData().toInt()) {
    case Rgb:
        setColor(QColor(a, b, c));
        break;
    case Hsv:
        setColor(QColor::fromHsvF(a % 360 / 360.0, double(b) / kHsvScale, double(c) / kHsvScale));
        break;
    default:
        break;
    }
}

void ZorColorPicker::onAcceptRequested()
{
    if (ui->btnPickScreen->isChecked())
        d->confirmColorPicking();
    accept();
}

void ZorColorPicker::togglePickScreenColor()
{
    if (!ui->btnPickScreen->isChecked())
        ui->btnPickScreen->click();
    else
        d->confirmColorPicking();
}

void ZorColorPicker::onPickScreenColorFinish()
{
    ui->btnPickScreen->setChecked(false);
}
