#include "editactionsbuilders.h"

#include "actionsbar.h"
#include "btnactiongroup.h"
#include "confstorage.h"
#include "editactions.h"
#include "editctrlsizectrl.h"
#include "floatpanelhosts.h"
#include "floatpanelroundradius.h"
#include "linestylepickers.h"
#include "penwidthctrl.h"
#include "zorcolorpalette.h"
#include "zorcombobox.h"
#include "zorfontcombobox.h"
#include "zorfontfamilies.h"
#include "zoriconlabel.h"
#include "zorsettings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

constexpr int kWheelGapMs = 40;
// The wheel goes on to the bar; the popup is the kit's own list view.
constexpr int kComboOptions = 1;

QString trBuilder(const char *text)
{
    return QCoreApplication::translate("EditActions", text);
}

QWidget *layerWidget(ActionsBar *bar, int layer)
{
    return bar->getLayer(layer);
}

// A fixed-size combo box of the bar: no focus, given width x button height.
void setupBarCombo(ActionsBar *bar, QComboBox *box, int width, const QString &toolTip)
{
    box->setEditable(false);
    box->setFocusPolicy(Qt::NoFocus);
    box->setToolTip(toolTip);
    box->setFixedSize(width, bar->buttonHeight());
}

} // namespace

RectButtonWheelEventFilter::RectButtonWheelEventFilter(FloatPanelRoundRadius *panel, QObject *parent)
    : QObject(parent)
    , mPanel(panel)
{
}

bool RectButtonWheelEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && mPanel) {
        QCoreApplication::sendEvent(mPanel, event);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QLineShapeComboBox *addLineShapeComboBox(ActionsBar *bar, int layer)
{
    auto *box = new QLineShapeComboBox(layerWidget(bar, layer));
    box->setObjectName(QStringLiteral("LineShapeComboBox"));
    setupBarCombo(bar, box, 100, trBuilder("Arrow style"));
    bar->addWidget(box, layer, nullptr, false);
    return box;
}

QPenStyleCombobox *addPenStyleCombobox(ActionsBar *bar, int layer, bool offerFilling)
{
    auto *box = new QPenStyleCombobox(layerWidget(bar, layer), offerFilling);
    setupBarCombo(bar, box, 100, trBuilder("Line style"));
    ComboBoxWheelSwitcher::Install(box, kWheelGapMs);
    bar->addWidget(box, layer, nullptr, false);
    return box;
}

BtnRadioGroup *addStraightCurveMode(ActionsBar *bar, int layer)
{
    auto *group = new BtnRadioGroup(layerWidget(bar, layer));
    group->keepOneSelected = true;
    group->addButton(bar->addButton(QChar(0xE600), trBuilder("BrokenLine"), layer), 0);
    group->addButton(bar->addButton(QChar(0xE644), trBuilder("Curve"), layer), 1);
    return group;
}

PenWidthCtrl *addPenWithCtrl(ActionsBar *bar, int layer)
{
    auto *ctrl = new PenWidthCtrl(1, layerWidget(bar, layer));
    bar->addButton(ctrl, trBuilder("Pen size"), layer);
    QObject::connect(bar, &ActionsBar::sigWheelEvent, ctrl, &PenWidthCtrl::applyWheelEvent);
    return ctrl;
}

ZorComboBox *addFontSizeCombox(ActionsBar *bar, int layer)
{
    bar->addIconLabel(QChar(0xE60B), layer);
    auto *box = new ZorComboBox(layerWidget(bar, layer), kComboOptions, false);
    box->setObjectName(QStringLiteral("FontSizeCombox"));
    for (int size : {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 26, 28, 36, 48, 56, 72})
        box->addItem(QString::number(size));
    box->setFixedSize(80, bar->buttonHeight());
    box->setEditable(true);
    box->lineEdit()->setReadOnly(true);
    box->setToolTip(trBuilder("Font size"));
    ComboBoxWheelSwitcher::Install(box, kWheelGapMs);
    bar->addWidget(box, layer, nullptr, false);
    return box;
}

ZorFontComboBox *addFontFamilyCombox(ActionsBar *bar, int layer, bool addIconLabel, QLabel **iconLabel)
{
    if (addIconLabel) {
        QLabel *label = bar->addIconLabel(QChar(0xE611), layer);
        if (iconLabel)
            *iconLabel = label;
    }
    auto *box = new ZorFontComboBox(layerWidget(bar, layer), kComboOptions);
    box->setObjectName(QStringLiteral("FontFamilyCombox"));
    box->setEditable(false);
    box->setFocusPolicy(Qt::NoFocus);
    box->addItems(GetAvailableFontFamilies());
    box->setToolTip(trBuilder("Font family"));
    ComboBoxWheelSwitcher::Install(box, kWheelGapMs);
    bar->addWidget(box, layer, nullptr, false);
    return box;
}

EditCtrl::PenSizeCtrl *addPenSizeCtrl(ActionsBar *bar, int layer)
{
    auto *ctrl = new EditCtrl::PenSizeCtrl(layerWidget(bar, layer));
    bar->addWidget(ctrl, layer, nullptr, true);
    QObject::connect(bar, &ActionsBar::sigWheelEvent, ctrl, &EditCtrl::SizeCtrl::applyWheelEvent);
    return ctrl;
}

EditCtrl::RoundedSizeCtrl *addRoundedSizeCtrl(ActionsBar *bar, int layer)
{
    auto *ctrl = new EditCtrl::RoundedSizeCtrl(layerWidget(bar, layer));
    bar->addWidget(ctrl, layer, nullptr, true);
    return ctrl;
}

EditCtrl::MagnificationSizeCtrl *addMagnificationSizeCtrl(ActionsBar *bar, int layer)
{
    auto *ctrl = new EditCtrl::MagnificationSizeCtrl(layerWidget(bar, layer));
    bar->addWidget(ctrl, layer, nullptr, true);
    return ctrl;
}

ZorColorPalette *addColorCtrl(ActionsBar *bar, int layer, EditActions *actions, bool markerPalette)
{
    const QString key = markerPalette ? QStringLiteral("Mark.Palette.Mark") : QStringLiteral("Mark.Palette.Common");
    ZorColorPalette::Params params;
    params.size = static_cast<int>(bar->pixelRatio() * bar->buttonHeight() * 0.9);
    params.mode = 0;
    params.palette = markerPalette ? gSet.markPaletteMark : gSet.markPaletteCommon;
    params.layout = ZorColorPalette::LayoutType(gSet.markPaletteLayout);
    params.shape = ZorColorPaletteRoundedSquare;
    params.display = 0;
    auto *palette = new ZorColorPalette(params, layerWidget(bar, layer));
    palette->setPaletteChangedCallback(
        [key](const QString &value) { ConfStorage::instance()->set<QString>(key, value); });
    QObject::connect(bar, &ActionsBar::sigWheelEventWithCtrl, palette, &ZorColorPalette::applyWheelEvent);
    bar->addWidget(palette, layer, nullptr, true);
    if (actions)
        actions->setPrimaryColorPalette(palette);
    return palette;
}

BtnRadioGroup *addPenRectGroup(ActionsBar *bar, int layer, int pencilValue)
{
    auto *group = new BtnRadioGroup(layerWidget(bar, layer));
    group->keepOneSelected = true;
    group->addButton(bar->addButton(QChar(0xE618), trBuilder("Rectangle"), layer), 2);
    const QChar pencilGlyph = pencilValue == 1 ? QChar(0xE65F) : QChar(0xE660);
    group->addButton(bar->addButton(pencilGlyph, trBuilder("Pencil"), layer), pencilValue);
    return group;
}

IconButtonWithFloatPanel *createRectButtonWithRoundRadius(QWidget *parent,
                                                          std::function<void(double)> onRadiusChanged,
                                                          std::function<double()> currentRadius)
{
    auto *button = new IconButtonWithFloatPanel(parent);
    button->setIconChar(QChar(0xE613));
    button->setToolTip(trBuilder("Rectangle"));
    auto *panel = new FloatPanelRoundRadius(button, 0, 50, FloatPanel::Normal);
    button->setPanel(panel);
    if (currentRadius)
        panel->setGetCurrentValueCallback(std::move(currentRadius));
    button->installEventFilter(new RectButtonWheelEventFilter(panel, button));
    if (onRadiusChanged)
        QObject::connect(panel, &FloatPanelRoundRadius::sigRoundRadiusChanged, button, std::move(onRadiusChanged));
    return button;
}

ZorComboBox *addMarkBlendModeComboBox(ActionsBar *bar, int layer)
{
    auto *box = new ZorComboBox(layerWidget(bar, layer), kComboOptions, false);
    setupBarCombo(bar, box, 120, trBuilder("Blend mode"));
    box->addItem(trBuilder("Multiply"));
    box->addItem(trBuilder("Translucent"));
    ComboBoxWheelSwitcher::Install(box, kWheelGapMs);
    bar->addWidget(box, layer, nullptr, false);
    return box;
}

QPushButton *addIconTextButton(ActionsBar *bar, int layer, QChar glyph, const QString &text, const QColor &color,
                               const QString &toolTip)
{
    const double ratio = bar->pixelRatio();
    auto *button = new QPushButton(layerWidget(bar, layer));
    button->setFocusPolicy(Qt::NoFocus);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(2 * ratio));
    row->setAlignment(Qt::AlignCenter);
    const int iconSide = qRound(16 * ratio);
    auto *icon = new ZorIconLabel(button);
    icon->setIconChar(glyph);
    icon->setIconColor(color);
    icon->setIconSize(iconSide);
    icon->setFixedSize(iconSide, iconSide);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto *label = new QLabel(text, button);
    label->setStyleSheet(QStringLiteral("QLabel{ color: %1; padding: 0px; }").arg(color.name()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    bar->addWidget(button, layer, nullptr, true);
    // The bar's sheet sizes the label's font for its pixel ratio.
    label->ensurePolished();
    button->setFixedWidth(label->fontMetrics().horizontalAdvance(text) + qRound(38 * ratio));
    return button;
}
