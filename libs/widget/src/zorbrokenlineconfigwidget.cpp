#include "zorbrokenlineconfigwidget.h"

#include "zordialogutils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes the item holding `value` current; a value without an item leaves
// the box as it is.
void selectData(QComboBox *box, int value)
{
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

ZorBrokenLineConfigWidget::ZorBrokenLineConfigWidget(QWidget *parent) : QWidget(parent)
{
    setupUI();
}

void ZorBrokenLineConfigWidget::populateArrowTypeComboBox(QComboBox *comboBox)
{
    if (!comboBox)
        return;
    const char *names[] = {
        QT_TR_NOOP("None"), QT_TR_NOOP("Line Arrow"), QT_TR_NOOP("Solid Arrow"),
        QT_TR_NOOP("Unfilled Arrow"), QT_TR_NOOP("Solid Dot"), QT_TR_NOOP("Open Circle"),
        QT_TR_NOOP("Solid Diamond"), QT_TR_NOOP("Open Diamond"), QT_TR_NOOP("Architectural Tick"),
        QT_TR_NOOP("Cross"), QT_TR_NOOP("Open Arrow"), QT_TR_NOOP("Closed Filled Arrow")
    };
    for (int i = 0; i < 12; ++i)
        comboBox->addItem(tr(names[i]), i);
}

void ZorBrokenLineConfigWidget::setupUI()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    const auto addRow = [layout](const QString &label, QWidget *control) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label));
        row->addWidget(control);
        row->addStretch();
        layout->addLayout(row);
    };
    m_widthSpin = new QSpinBox;
    m_widthSpin->setRange(1, 20);
    m_widthSpin->setValue(m_lineWidth);
    m_widthSpin->setSuffix(tr(" px"));
    addRow(tr("Line Width:"), m_widthSpin);
    m_styleCombo = new QComboBox;
    const char *styles[] = {QT_TR_NOOP("Solid Line"), QT_TR_NOOP("Dash Line"), QT_TR_NOOP("Dot Line"), QT_TR_NOOP("Dash Dot Line"), QT_TR_NOOP("Dash Dot Dot Line")};
    for (int i = 0; i < 5; ++i)
        m_styleCombo->addItem(tr(styles[i]), i + 1);
    addRow(tr("Line Style:"), m_styleCombo);
    m_colorButton = new QPushButton;
    m_colorButton->setFixedSize(60, 30);
    updateColorButton();
    addRow(tr("Line Color:"), m_colorButton);
    m_startCombo = new QComboBox;
    populateArrowTypeComboBox(m_startCombo);
    addRow(tr("Start Arrow:"), m_startCombo);
    m_endCombo = new QComboBox;
    populateArrowTypeComboBox(m_endCombo);
    addRow(tr("End Arrow:"), m_endCombo);
    m_curveCombo = new QComboBox;
    m_curveCombo->addItem(tr("Straight"), int(StraightLineMode));
    m_curveCombo->addItem(tr("Curve"), int(CurveLineMode));
    m_curveCombo->addItem(tr("None"), int(NoLineMode));
    addRow(tr("Curve Mode:"), m_curveCombo);
    layout->addStretch();

    const auto changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(m_widthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int w) {
        if (w == m_lineWidth)
            return;
        m_lineWidth = w;
        emit lineWidthChanged(w);
        emit configChanged();
    });
    connect(m_styleCombo, changed, this, [this](int index) {
        const auto style = Qt::PenStyle(m_styleCombo->itemData(index).toInt());
        if (index < 0 || style == m_lineStyle)
            return;
        m_lineStyle = style;
        emit lineStyleChanged(style);
        emit configChanged();
    });
    connect(m_colorButton, &QPushButton::clicked, this, &ZorBrokenLineConfigWidget::onColorButtonClicked);
    connect(m_startCombo, changed, this, [this](int index) {
        if (index >= 0)
            setStartArrowType(m_startCombo->itemData(index).toInt());
    });
    connect(m_endCombo, changed, this, [this](int index) {
        if (index >= 0)
            setEndArrowType(m_endCombo->itemData(index).toInt());
    });
    connect(m_curveCombo, changed, this, [this](int index) {
        if (index >= 0)
            setCurveMode(StraightCurveMode(m_curveCombo->itemData(index).toInt()));
    });
}

void ZorBrokenLineConfigWidget::updateColorButton()
{
    m_colorButton->setStyleSheet(
        QString("QPushButton { background-color: %1; border: 1px solid #ccc; border-radius: 3px; }")
            .arg(m_lineColor.name()));
}

void ZorBrokenLineConfigWidget::setLineWidth(int width)
{
    if (width < 1 || width > 20 || width == m_lineWidth)
        return;
    m_lineWidth = width;
    m_widthSpin->setValue(width);
    emit lineWidthChanged(width);
    emit configChanged();
}

void ZorBrokenLineConfigWidget::setLineColor(const QColor &color)
{
    if (!color.isValid() || color == m_lineColor)
        return;
    m_lineColor = color;
    updateColorButton();
    emit lineColorChanged(color);
    emit configChanged();
}

void ZorBrokenLineConfigWidget::setLineStyle(Qt::PenStyle style)
{
    if (style == m_lineStyle)
        return;
    m_lineStyle = style;
    selectData(m_styleCombo, style);
    emit lineStyleChanged(style);
    emit configChanged();
}

void ZorBrokenLineConfigWidget::setStartArrowType(int type)
{
    if (type == m_startArrowType)
        return;
    m_startArrowType = type;
    selectData(m_startCombo, type);
    emit startArrowTypeChanged(type);
    emit configChanged();
}

void ZorBrokenLineConfigWidget::setEndArrowType(int type)
{
    if (type == m_endArrowType)
        return;
    m_endArrowType = type;
    selectData(m_endCombo, type);
    emit endArrowTypeChanged(type);
    emit configChanged();
}

void ZorBrokenLineConfigWidget::setCurveMode(StraightCurveMode mode)
{
    if (mode == m_curveMode)
        return;
    m_curveMode = mode;
    selectData(m_curveCombo, mode);
    emit curveModeChanged(mode);
    emit configChanged();
}

void ZorBrokenLineConfigWidget::setPen(const QPen &pen)
{
    bool changed = false;
    const int width = pen.width();
    if (width != m_lineWidth && width >= 1 && width <= 20) {
        m_lineWidth = width;
        const QSignalBlocker blocker(m_widthSpin);
        m_widthSpin->setValue(width);
        changed = true;
    }
    if (pen.color().isValid() && pen.color() != m_lineColor) {
        m_lineColor = pen.color();
        updateColorButton();
        changed = true;
    }
    if (pen.style() != m_lineStyle) {
        m_lineStyle = pen.style();
        const QSignalBlocker blocker(m_styleCombo);
        selectData(m_styleCombo, m_lineStyle);
        changed = true;
    }
    if (changed)
        emit configChanged();
}

void ZorBrokenLineConfigWidget::onColorButtonClicked()
{
    bool cancelled = false;
    const QColor color = getColorByDialog(m_lineColor, this, tr("Select Line Color"), {},
                                          QColorDialog::ColorDialogOptions(), &cancelled);
    if (!cancelled)
        setLineColor(color);
}
