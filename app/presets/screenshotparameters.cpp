#include "screenshotparameters.h"

#include "zw2divider.h"
#include "zw2dropdownselect.h"
#include "zw2iconbutton.h"
#include "zw2numberinput.h"
#include "zw2switchtoggle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSide = 99999;
constexpr int kMaxCoordinate = 99999;
const int kStandardDelays[] = {0, 500, 1000, 3000, 5000, 10000, 30000, 60000};

int roundHalfAway(double value)
{
    return int(std::round(value));
}

QLabel *createLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

ScreenshotParameters::ScreenshotParameters(QWidget *parent)
    : BaseWidget(parent)
{
    using namespace ZorWidget2;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);

    m_sizeCard = new QWidget(this);
    auto *sizeLayout = new QVBoxLayout(m_sizeCard);
    m_sizeTitle = createLabel(m_sizeCard);
    m_sizeSwitch = new SwitchToggle(m_sizeCard);
    m_sizeSwitchRow = createRow(m_sizeCard, m_sizeTitle, {m_sizeSwitch});
    m_sizeLabel = createLabel(m_sizeCard);
    m_widthInput = new NumberInput(m_sizeCard);
    m_swapButton = new IconButton(QChar(0xE6E7), m_sizeCard);
    m_heightInput = new NumberInput(m_sizeCard);
    m_sizeInputRow = createRow(m_sizeCard, m_sizeLabel, {m_widthInput, m_swapButton, m_heightInput});
    m_ratioLabel = createLabel(m_sizeCard);
    m_ratioSwitch = new SwitchToggle(m_sizeCard);
    m_ratioRow = createRow(m_sizeCard, m_ratioLabel, {m_ratioSwitch});
    sizeLayout->addWidget(m_sizeSwitchRow);
    sizeLayout->addWidget(m_sizeInputRow);
    sizeLayout->addWidget(m_ratioRow);
    sizeLayout->setAlignment(Qt::AlignTop);

    auto dividerBlock = [this](Divider **divider) {
        auto *block = new QWidget(this);
        auto *layout = new QVBoxLayout(block);
        *divider = new Divider(Qt::Horizontal, block);
        (*divider)->setLineOpacity(0.38);
        layout->addWidget(*divider);
        return block;
    };
    m_dividerBlock1 = dividerBlock(&m_divider1);

    m_positionCard = new QWidget(this);
    auto *positionLayout = new QVBoxLayout(m_positionCard);
    m_positionTitle = createLabel(m_positionCard);
    m_positionSwitch = new SwitchToggle(m_positionCard);
    m_positionSwitchRow = createRow(m_positionCard, m_positionTitle, {m_positionSwitch});
    m_positionLabel = createLabel(m_positionCard);
    m_xInput = new NumberInput(m_positionCard);
    m_commaLabel = new QLabel(QStringLiteral(","), m_positionCard);
    m_commaLabel->setTextFormat(Qt::PlainText);
    m_commaLabel->setAlignment(Qt::AlignCenter);
    m_yInput = new NumberInput(m_positionCard);
    m_positionInputRow = createRow(m_positionCard, m_positionLabel, {m_xInput, m_commaLabel, m_yInput});
    positionLayout->addWidget(m_positionSwitchRow);
    positionLayout->addWidget(m_positionInputRow);
    positionLayout->setAlignment(Qt::AlignTop);

    m_dividerBlock2 = dividerBlock(&m_divider2);
    m_delayTitle = createLabel(this);
    m_delaySelect = new DropdownSelect(DropdownSelect::Single, this);
    m_delayRow = createRow(this, m_delayTitle, {m_delaySelect});

    m_layout->addWidget(m_sizeCard);
    m_layout->addWidget(m_dividerBlock1);
    m_layout->addWidget(m_positionCard);
    m_layout->addWidget(m_dividerBlock2);
    m_layout->addWidget(m_delayRow);

    for (NumberInput *input : {m_widthInput, m_heightInput}) {
        input->setRange(1, kMaxSide);
        input->setDecimals(0);
        input->setUnitVisible(false);
        input->setValue(500);
    }
    for (NumberInput *input : {m_xInput, m_yInput}) {
        input->setRange(-kMaxCoordinate, kMaxCoordinate);
        input->setDecimals(0);
        input->setUnitVisible(false);
    }
    m_widthInput->setObjectName(QStringLiteral("widthInput"));
    m_heightInput->setObjectName(QStringLiteral("heightInput"));
    m_xInput->setObjectName(QStringLiteral("xInput"));
    m_yInput->setObjectName(QStringLiteral("yInput"));
    m_sizeSwitch->setObjectName(QStringLiteral("sizeSwitch"));
    m_ratioSwitch->setObjectName(QStringLiteral("ratioSwitch"));
    m_positionSwitch->setObjectName(QStringLiteral("positionSwitch"));
    m_swapButton->setObjectName(QStringLiteral("swapButton"));
    m_delaySelect->setObjectName(QStringLiteral("delaySelect"));
    rebuildDelayItems(0);

    connect(m_sizeSwitch, &SwitchToggle::sigToggled, this, &ScreenshotParameters::onSizeEnabledChanged);
    connect(m_positionSwitch, &SwitchToggle::sigToggled, this, &ScreenshotParameters::onPositionEnabledChanged);
    connect(m_ratioSwitch, &SwitchToggle::sigToggled, this, &ScreenshotParameters::onRatioLockChanged);
    connect(m_widthInput, &NumberInput::sigValueChanged, this, &ScreenshotParameters::onWidthChanged);
    connect(m_heightInput, &NumberInput::sigValueChanged, this, &ScreenshotParameters::onHeightChanged);
    connect(m_xInput, &NumberInput::sigValueChanged, this, &ScreenshotParameters::onValueChanged);
    connect(m_yInput, &NumberInput::sigValueChanged, this, &ScreenshotParameters::onValueChanged);
    connect(m_delaySelect, &DropdownSelect::sigValueChanged, this, &ScreenshotParameters::onValueChanged);
    connect(m_swapButton, &IconButton::sigClicked, this, &ScreenshotParameters::onSwapSizeClicked);

    m_updating = true;
    m_sizeSwitch->setChecked(true);
    m_updating = false;
    setSizeInputsEnabled(true);
    setPositionInputsEnabled(false);
    retranslateUi();
    updateMetrics();
    updateLabelPalettes();
}

QWidget *ScreenshotParameters::createRow(QWidget *parent, QLabel *label, const QList<QWidget *> &controls)
{
    auto *row = new QWidget(parent);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(row);
    label->setParent(row);
    layout->addWidget(label, 1);
    for (QWidget *control : controls) {
        control->setParent(row);
        layout->addWidget(control);
    }
    return row;
}

PresetShotRect ScreenshotParameters::parameters() const
{
    PresetShotRect result = m_record;
    result.sizeEnabled = m_sizeSwitch->isChecked();
    result.size = QSize(roundHalfAway(m_widthInput->value()), roundHalfAway(m_heightInput->value()));
    result.isFixedRatio = result.sizeEnabled && m_ratioSwitch->isChecked();
    result.positionEnabled = m_positionSwitch->isChecked();
    result.position = QPoint(roundHalfAway(m_xInput->value()), roundHalfAway(m_yInput->value()));
    result.delayMs = m_delayVisible ? selectedDelayMs() : 0;
    return result;
}

void ScreenshotParameters::setParameters(const PresetShotRect &parameters)
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_record = parameters;
    m_sizeSwitch->setChecked(parameters.sizeEnabled);
    m_widthInput->setValue(qBound(1, parameters.size.width(), kMaxSide));
    m_heightInput->setValue(qBound(1, parameters.size.height(), kMaxSide));
    m_ratioSwitch->setChecked(parameters.isFixedRatio && parameters.sizeEnabled);
    m_lockedRatio = m_widthInput->value() / m_heightInput->value();
    m_positionSwitch->setChecked(parameters.positionEnabled);
    m_xInput->setValue(qBound(-kMaxCoordinate, parameters.position.x(), kMaxCoordinate));
    m_yInput->setValue(qBound(-kMaxCoordinate, parameters.position.y(), kMaxCoordinate));
    rebuildDelayItems(parameters.delayMs);
    setSizeInputsEnabled(parameters.sizeEnabled);
    setPositionInputsEnabled(parameters.positionEnabled);
    m_updating = wasUpdating;
}

int ScreenshotParameters::selectedDelayMs() const
{
    const qulonglong value = m_delaySelect->value();
    if (value == 0)
        return 0;
    return int(std::min<qulonglong>(value - 1, kPresetMaxDelayMs));
}

QString ScreenshotParameters::delayTitle(int delayMs)
{
    if (delayMs <= 0)
        return tr("No delay");
    if (delayMs % 1000 != 0)
        return tr("%1 s").arg(QString::number(delayMs / 1000.0, 'f', 1));
    return tr("%1 s").arg(delayMs / 1000);
}

void ScreenshotParameters::rebuildDelayItems(int delayMs)
{
    delayMs = qBound(0, delayMs, kPresetMaxDelayMs);
    QList<int> delays(std::begin(kStandardDelays), std::end(kStandardDelays));
    if (!delays.contains(delayMs))
        delays.append(delayMs);
    std::sort(delays.begin(), delays.end());
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_delaySelect->clearItems();
    for (int delay : delays) {
        ZorWidget2::DropdownItem item;
        item.text = delayTitle(delay);
        item.value = quint64(delay) + 1;
        m_delaySelect->addItem(item);
    }
    m_delaySelect->setValue(quint64(delayMs) + 1);
    m_updating = wasUpdating;
}

void ScreenshotParameters::setDelayVisible(bool visible)
{
    if (visible == m_delayVisible)
        return;
    m_delayVisible = visible;
    m_dividerBlock2->setVisible(visible);
    m_delayRow->setVisible(visible);
    updateMetrics();
}

void ScreenshotParameters::setSizeInputsEnabled(bool enabled)
{
    m_sizeInputRow->setEnabled(enabled);
    m_ratioRow->setEnabled(enabled);
    updateLabelPalettes();
}

void ScreenshotParameters::setPositionInputsEnabled(bool enabled)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_positionLabel), static_cast<QWidget *>(m_commaLabel),
                            static_cast<QWidget *>(m_xInput), static_cast<QWidget *>(m_yInput)})
        widget->setEnabled(enabled);
    updateLabelPalettes();
}

void ScreenshotParameters::onSizeEnabledChanged(bool enabled)
{
    setSizeInputsEnabled(enabled);
    emitParametersChanged();
}

void ScreenshotParameters::onPositionEnabledChanged(bool enabled)
{
    setPositionInputsEnabled(enabled);
    emitParametersChanged();
}

void ScreenshotParameters::onRatioLockChanged(bool locked)
{
    if (m_updating)
        return;
    if (locked)
        m_lockedRatio = m_widthInput->value() / m_heightInput->value();
    emitParametersChanged();
}

void ScreenshotParameters::onWidthChanged(double width)
{
    if (m_updating)
        return;
    if (m_ratioSwitch->isChecked() && m_lockedRatio > 0) {
        m_updating = true;
        m_heightInput->setValue(roundHalfAway(qBound(1.0, width / m_lockedRatio, double(kMaxSide))));
        m_updating = false;
    }
    emitParametersChanged();
}

void ScreenshotParameters::onHeightChanged(double height)
{
    if (m_updating)
        return;
    if (m_ratioSwitch->isChecked() && m_lockedRatio > 0) {
        m_updating = true;
        m_widthInput->setValue(roundHalfAway(qBound(1.0, height * m_lockedRatio, double(kMaxSide))));
        m_updating = false;
    }
    emitParametersChanged();
}

void ScreenshotParameters::onSwapSizeClicked()
{
    m_updating = true;
    const double width = m_widthInput->value();
    m_widthInput->setValue(m_heightInput->value());
    m_heightInput->setValue(width);
    if (m_ratioSwitch->isChecked() && m_lockedRatio > 0)
        m_lockedRatio = 1.0 / m_lockedRatio;
    m_updating = false;
    emitParametersChanged();
}

void ScreenshotParameters::onValueChanged()
{
    emitParametersChanged();
}

void ScreenshotParameters::emitParametersChanged()
{
    if (!m_updating)
        Q_EMIT sigParametersChanged(parameters());
}

double ScreenshotParameters::designHeight() const
{
    return m_delayVisible ? 216 : 168;
}

int ScreenshotParameters::titleRowHeight() const
{
    const double s = PixelRatio();
    QFont title = font();
    title.setPixelSize(std::max(1, roundHalfAway(15 * s)));
    title.setWeight(QFont::Normal);
    return std::max(roundHalfAway(24 * s), QFontMetrics(title).height());
}

int ScreenshotParameters::preferredHeight() const
{
    const double s = PixelRatio();
    const int b = roundHalfAway(24 * s);
    const int k = m_delayVisible ? 3 : 2;
    return roundHalfAway(s * designHeight()) + k * (titleRowHeight() - b);
}

QSize ScreenshotParameters::sizeHint() const
{
    const int gap = roundHalfAway(6 * PixelRatio());
    int width = 0;
    const QList<QPair<QLabel *, QList<QWidget *>>> rows = {
        {m_sizeTitle, {m_sizeSwitch}},
        {m_sizeLabel, {m_widthInput, m_swapButton, m_heightInput}},
        {m_ratioLabel, {m_ratioSwitch}},
        {m_positionTitle, {m_positionSwitch}},
        {m_positionLabel, {m_xInput, m_commaLabel, m_yInput}},
        {m_delayTitle, {m_delaySelect}},
    };
    for (const auto &row : rows) {
        if (row.first == m_delayTitle && !m_delayVisible)
            continue;
        int rowWidth = QFontMetrics(row.first->font()).horizontalAdvance(row.first->text());
        for (QWidget *control : row.second)
            rowWidth += gap + std::max(control->sizeHint().width(), control->minimumWidth());
        width = std::max(width, rowWidth);
    }
    return QSize(width, preferredHeight());
}

void ScreenshotParameters::updateMetrics()
{
    const double s = PixelRatio();
    const int b = roundHalfAway(24 * s);
    const int t = titleRowHeight();
    const int sizeCard = std::max(roundHalfAway(84 * s), 3 * b) + t - b;
    const int positionCard = std::max(roundHalfAway(60 * s), 2 * b) + t - b;
    const int dividerSpace = std::max(m_delayVisible ? 2 : 1,
                                      preferredHeight() - sizeCard - (m_delayVisible ? t : 0) - positionCard);
    const int divider1 = m_delayVisible ? dividerSpace / 2 : dividerSpace;
    const int divider2 = dividerSpace - divider1;

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_sizeCard->layout()->setContentsMargins(0, 0, 0, 0);
    m_sizeCard->layout()->setSpacing(std::max(0, (sizeCard - t - 2 * b) / 2));
    m_positionCard->layout()->setContentsMargins(0, 0, 0, 0);
    m_positionCard->layout()->setSpacing(std::max(0, positionCard - t - b));
    auto placeDivider = [](QWidget *block, ZorWidget2::Divider *divider, int height) {
        const int line = divider->sizeHint().height();
        const int top = std::max(0, (height - line) / 2);
        block->layout()->setContentsMargins(0, top, 0, std::max(0, height - line - top));
        block->layout()->setSpacing(0);
        block->setFixedHeight(height);
    };
    placeDivider(m_dividerBlock1, m_divider1, divider1);
    placeDivider(m_dividerBlock2, m_divider2, divider2);
    for (QWidget *row : {m_sizeSwitchRow, m_sizeInputRow, m_ratioRow, m_positionSwitchRow, m_positionInputRow,
                         m_delayRow}) {
        row->layout()->setContentsMargins(0, 0, 0, 0);
        row->layout()->setSpacing(roundHalfAway(6 * s));
    }
    for (QWidget *row : {m_sizeInputRow, m_ratioRow, m_positionInputRow})
        row->setFixedHeight(b);
    for (QWidget *row : {m_sizeSwitchRow, m_positionSwitchRow, m_delayRow})
        row->setFixedHeight(t);
    m_sizeCard->setFixedHeight(sizeCard);
    m_positionCard->setFixedHeight(positionCard);
    setFixedHeight(preferredHeight());

    m_widthInput->setFieldWidth(79);
    m_xInput->setFieldWidth(79);
    m_heightInput->setFieldWidth(77);
    m_yInput->setFieldWidth(77);
    m_commaLabel->setFixedWidth(roundHalfAway(4 * s));
    m_delaySelect->setFixedWidth(roundHalfAway(112 * s));

    QFont title = font();
    title.setPixelSize(std::max(1, roundHalfAway(15 * s)));
    title.setWeight(QFont::Normal);
    QFont text = font();
    text.setPixelSize(std::max(1, roundHalfAway(13 * s)));
    text.setWeight(QFont::Normal);
    for (QLabel *label : {m_sizeTitle, m_positionTitle, m_delayTitle})
        label->setFont(title);
    for (QLabel *label : {m_sizeLabel, m_ratioLabel, m_positionLabel, m_commaLabel})
        label->setFont(text);
    m_layout->activate();
    updateGeometry();
}

void ScreenshotParameters::updateLabelPalettes()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    QColor disabled = theme.muted;
    disabled.setAlphaF(disabled.alphaF() / 2);
    for (QLabel *label : {m_sizeTitle, m_positionTitle, m_delayTitle, m_sizeLabel, m_ratioLabel, m_positionLabel,
                          m_commaLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, theme.foreground);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, theme.foreground);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
        label->setPalette(palette);
    }
}

void ScreenshotParameters::updateLabels()
{
    m_sizeTitle->setText(tr("Screenshot size (px)"));
    m_sizeLabel->setText(tr("Width x height"));
    m_ratioLabel->setText(tr("Lock aspect ratio"));
    m_positionTitle->setText(tr("Screenshot position"));
    m_positionLabel->setText(tr("Top-left coordinates (X, Y)"));
    m_delayTitle->setText(tr("Screenshot delay"));
    for (QLabel *label : {m_sizeTitle, m_sizeLabel, m_ratioLabel, m_positionTitle, m_positionLabel, m_delayTitle})
        label->setToolTip(QString());
}

void ScreenshotParameters::retranslateUi()
{
    setAccessibleName(tr("Screenshot parameters"));
    updateLabels();
    m_sizeSwitch->setAccessibleName(tr("Use fixed screenshot size"));
    m_swapButton->setToolTip(tr("Swap width and height"));
    m_swapButton->setAccessibleName(tr("Swap width and height"));
    m_ratioSwitch->setAccessibleName(tr("Lock aspect ratio"));
    m_positionSwitch->setAccessibleName(tr("Use fixed screenshot position"));
    m_delaySelect->setAccessibleName(tr("Screenshot delay"));
}

void ScreenshotParameters::changeEvent(QEvent *event)
{
    BaseWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        const int delay = selectedDelayMs();
        const bool wasUpdating = m_updating;
        m_updating = true;
        retranslateUi();
        rebuildDelayItems(delay);
        m_updating = wasUpdating;
        updateMetrics();
    } else if (event->type() == QEvent::FontChange) {
        updateMetrics();
    }
}

void ScreenshotParameters::onPixelRatioChanged()
{
    updateMetrics();
}

void ScreenshotParameters::onThemeChanged()
{
    updateLabelPalettes();
}
