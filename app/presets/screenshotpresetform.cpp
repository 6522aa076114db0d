#include "screenshotpresetform.h"

#include "screenshotparameters.h"
#include "zw2divider.h"
#include "zw2pushbutton.h"
#include "zw2singlerowinput.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

int px(double value, double r)
{
    return int(std::round(value * r));
}

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

PresetShotRect ScreenshotPresetForm::defaultNewPreset()
{
    PresetShotRect preset;
    preset.sizeEnabled = true;
    preset.size = QSize(500, 500);
    return preset;
}

ScreenshotPresetForm::ScreenshotPresetForm(QWidget *parent)
    : PresetColumn(parent)
    , m_header(new QWidget(this))
    , m_headerLabel(plainLabel(m_header))
    , m_copyButton(new ZorWidget2::PushButton(QString(), ZorWidget2::PushButton::Normal, m_header))
    , m_deleteButton(new ZorWidget2::PushButton(QString(), ZorWidget2::PushButton::Normal, m_header))
    , m_body(new QWidget(this))
    , m_titleRow(new QWidget(m_body))
    , m_titleColumn(new QWidget(m_titleRow))
    , m_descriptionColumn(new QWidget(m_titleRow))
    , m_titleLabel(plainLabel(m_titleColumn))
    , m_descriptionLabel(plainLabel(m_descriptionColumn))
    , m_titleInput(new ZorWidget2::SingleRowInput(m_titleColumn))
    , m_descriptionInput(new ZorWidget2::SingleRowInput(m_descriptionColumn))
    , m_parameters(new ScreenshotParameters(m_body))
    , m_upperDivider(new ZorWidget2::Divider(Qt::Horizontal, this))
    , m_lowerDivider(new ZorWidget2::Divider(Qt::Horizontal, this))
    , m_footer(new QWidget(this))
    , m_cancelButton(new ZorWidget2::PushButton(QString(), ZorWidget2::PushButton::Normal, m_footer))
    , m_actionButton(new ZorWidget2::PushButton(QString(), ZorWidget2::PushButton::Recommended, m_footer))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_headerLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_copyButton->setHorizontalPadding(8);
    m_deleteButton->setHorizontalPadding(8);
    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->addWidget(m_headerLabel, 1);
    headerLayout->addWidget(m_copyButton);
    headerLayout->addWidget(m_deleteButton);

    auto column = [](QWidget *widget, QLabel *label, ZorWidget2::SingleRowInput *input) {
        auto *layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        layout->addWidget(input);
        label->setBuddy(input);
        input->setClearIconVisible(true);
    };
    column(m_titleColumn, m_titleLabel, m_titleInput);
    column(m_descriptionColumn, m_descriptionLabel, m_descriptionInput);
    auto *titleRowLayout = new QHBoxLayout(m_titleRow);
    titleRowLayout->setContentsMargins(0, 0, 0, 0);
    titleRowLayout->addWidget(m_titleColumn);
    titleRowLayout->addWidget(m_descriptionColumn, 1);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->addWidget(m_titleRow, 0, Qt::AlignTop);
    bodyLayout->addWidget(m_parameters, 0, Qt::AlignTop);
    bodyLayout->addStretch();
    m_upperDivider->setLineOpacity(0.28);
    m_lowerDivider->setLineOpacity(0.38);

    auto *footerLayout = new QHBoxLayout(m_footer);
    footerLayout->addStretch();
    footerLayout->addWidget(m_cancelButton);
    footerLayout->addWidget(m_actionButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_footer);

    connect(m_cancelButton, &ZorWidget2::PushButton::sigClicked, this, &ScreenshotPresetForm::sigCancelRequested);
    connect(m_copyButton, &ZorWidget2::PushButton::sigClicked, this, &ScreenshotPresetForm::sigCopyRequested);
    connect(m_deleteButton, &ZorWidget2::PushButton::sigClicked, this, &ScreenshotPresetForm::sigDeleteRequested);
    connect(m_actionButton, &ZorWidget2::PushButton::sigClicked, this, [this] {
        if (m_valid)
            Q_EMIT sigSaveRequested(preset());
    });
    connect(m_titleInput, &ZorWidget2::SingleRowInput::sigTextChanged, this, [this] { onEdited(); });
    connect(m_descriptionInput, &ZorWidget2::SingleRowInput::sigTextChanged, this, [this] { onEdited(); });
    connect(m_parameters, &ScreenshotParameters::sigParametersChanged, this, [this] { onEdited(); });

    retranslateUi();
    setPreset(defaultNewPreset());
    updateMetrics();
    updatePalette();
}

void ScreenshotPresetForm::setMode(Mode mode)
{
    if (mode == m_mode) {
        updateHeader();
        updateButtons();
        return;
    }
    m_mode = mode;
    m_copyButton->setVisible(mode == Edit);
    m_deleteButton->setVisible(mode == Edit);
    updateHeader();
    updateMetrics();
    refreshStates(false);
    updateButtons();
}

void ScreenshotPresetForm::setPreset(const PresetShotRect &preset)
{
    m_silent = true;
    m_loaded = preset;
    m_baseline = preset;
    m_baseline.name = (preset.isBuiltIn ? preset.displayName() : preset.name).trimmed();
    m_baseline.description = (preset.isBuiltIn ? preset.displayDescription() : preset.description).trimmed();
    if (m_mode == New)
        m_baseline.isBuiltIn = false;
    m_titleInput->setText(m_baseline.name);
    m_descriptionInput->setText(m_baseline.description);
    m_parameters->setParameters(preset);
    updateVerticalBudget(m_budget >= 0 ? m_budget : sizeHint().height());
    m_silent = false;
    const bool wasDirty = m_dirty;
    const bool wasValid = m_valid;
    m_dirty = false;
    const PresetShotRect current = this->preset();
    m_valid = !current.name.isEmpty() && HasValidScreenshotParameters(current);
    updateHeader();
    updateButtons();
    if (wasDirty != m_dirty)
        Q_EMIT sigDirtyChanged(m_dirty);
    if (wasValid != m_valid)
        Q_EMIT sigValidityChanged(m_valid);
}

PresetShotRect ScreenshotPresetForm::preset() const
{
    PresetShotRect result = m_parameters->parameters();
    result.name = m_titleInput->text().trimmed();
    result.description = m_descriptionInput->text().trimmed();
    result.isBuiltIn = false;
    result.isBuiltIn = m_mode == Edit && m_baseline.isBuiltIn && ScreenshotPresetContentsEqual(result, m_baseline);
    return result;
}

void ScreenshotPresetForm::onEdited()
{
    updateVerticalBudget(m_budget >= 0 ? m_budget : height());
    if (m_silent)
        return;
    refreshStates(true);
}

void ScreenshotPresetForm::refreshStates(bool notify)
{
    const PresetShotRect current = preset();
    const bool dirty = !ScreenshotPresetsEqual(current, m_baseline);
    const bool valid = !current.name.isEmpty() && HasValidScreenshotParameters(current);
    const bool dirtyChanged = dirty != m_dirty;
    const bool validChanged = valid != m_valid;
    m_dirty = dirty;
    m_valid = valid;
    updateHeader();
    if (notify && dirtyChanged)
        Q_EMIT sigDirtyChanged(dirty);
    if (notify && validChanged)
        Q_EMIT sigValidityChanged(valid);
    updateButtons();
}

void ScreenshotPresetForm::updateHeader()
{
    if (m_mode == Edit) {
        const QString title = m_titleInput->text().trimmed();
        m_headerTitle = title.isEmpty() ? tr("Edit preset") : tr("Edit %1").arg(title);
        m_actionButton->setText(tr("Save"));
    } else {
        m_headerTitle = tr("New preset");
        m_actionButton->setText(tr("Create"));
    }
    m_cancelButton->setText(tr("Cancel"));
    const int width = m_headerLabel->width();
    if (width <= 0 || !m_headerLabel->isVisible()) {
        m_headerLabel->setText(m_headerTitle);
        m_headerLabel->setToolTip(PlainTextToolTip(m_headerTitle));
        return;
    }
    const QString elided = m_headerLabel->fontMetrics().elidedText(m_headerTitle, Qt::ElideRight, width);
    m_headerLabel->setText(elided);
    m_headerLabel->setToolTip(elided == m_headerTitle ? QString() : PlainTextToolTip(m_headerTitle));
}

void ScreenshotPresetForm::updateButtons()
{
    const bool enabled = isEnabled();
    m_actionButton->setEnabled(enabled && m_dirty && m_valid);
    m_copyButton->setEnabled(enabled && m_valid);
    m_deleteButton->setEnabled(enabled);
    m_copyButton->setVisible(m_mode == Edit);
    m_deleteButton->setVisible(m_mode == Edit);
}

QSize ScreenshotPresetForm::sizeHint() const
{
    const double r = PixelRatio();
    const int width = std::max(m_parameters->sizeHint().width() + px(32, r), px(500, r));
    int height = px(420, r);
    const int excess = m_parameters->sizeHint().height() - px(m_parameters->designHeight(), r);
    if (excess > 0)
        height += excess;
    return QSize(width, height);
}

void ScreenshotPresetForm::updateVerticalBudget(int height)
{
    const double r = PixelRatio();
    const int h = std::max(0, height);
    const int editor = m_parameters->sizeHint().height();
    const int titleRow = px(52, r);
    int free = std::max(0, h - titleRow - editor);
    const int header = std::min(px(56, r), free);
    free -= header;
    const int footer = std::min(px(40, r), free);
    free -= footer;
    m_header->setFixedHeight(header);
    m_footer->setFixedHeight(footer);
    const int top = std::min(px(16, r), free);
    free -= top;
    const int spacing = std::min(px(24, r), free);
    free -= spacing;
    m_body->layout()->setContentsMargins(px(16, r), top, px(16, r), free);
    m_body->layout()->setSpacing(spacing);
    m_titleRow->setFixedHeight(titleRow);
    const int input = std::max(m_titleInput->sizeHint().height(), m_descriptionInput->sizeHint().height());
    const int room = std::max(0, titleRow - px(16, r) - input);
    for (QWidget *column : {m_titleColumn, m_descriptionColumn}) {
        column->layout()->setSpacing(std::min(px(8, r), room));
        column->layout()->setContentsMargins(0, 0, 0, room - std::min(px(8, r), room));
    }
    const int buttons = std::max(m_cancelButton->sizeHint().height(), m_actionButton->sizeHint().height());
    const int footerRoom = std::max(0, footer - buttons);
    const int footerTop = std::min(px(8, r), footerRoom);
    m_footer->layout()->setContentsMargins(px(16, r), footerTop, px(16, r), footerRoom - footerTop);
}

void ScreenshotPresetForm::placeDividers()
{
    const double r = PixelRatio();
    const int line = m_upperDivider->sizeHint().height();
    const QRect titleRow = m_titleRow->geometry().translated(m_body->pos());
    const QRect editor = m_parameters->geometry().translated(m_body->pos());
    const int gapMiddle = (titleRow.bottom() + editor.top()) / 2;
    m_upperDivider->setGeometry(px(16, r), gapMiddle - line / 2, std::max(0, width() - px(32, r)), line);
    m_lowerDivider->setGeometry(0, m_footer->y(), width(), m_lowerDivider->sizeHint().height());
    m_upperDivider->raise();
    m_lowerDivider->raise();
}

void ScreenshotPresetForm::updateMetrics()
{
    const double r = PixelRatio();
    m_header->layout()->setContentsMargins(px(16, r), 0, px(16, r), 0);
    m_header->layout()->setSpacing(px(6, r));
    m_titleRow->layout()->setSpacing(px(12, r));
    m_titleLabel->setFixedHeight(px(16, r));
    m_descriptionLabel->setFixedHeight(px(16, r));
    m_titleColumn->setFixedWidth(px(178 - 12, r));
    m_footer->layout()->setSpacing(px(8, r));
    m_cancelButton->setFixedWidth(px(m_mode == Edit ? 80 : 64, r));
    m_actionButton->setFixedWidth(px(64, r));
    QFont header = font();
    header.setPixelSize(std::max(1, px(14, r)));
    header.setWeight(57);
    m_headerLabel->setFont(header);
    QFont label = font();
    label.setPixelSize(std::max(1, px(13, r)));
    label.setWeight(57);
    m_titleLabel->setFont(label);
    m_descriptionLabel->setFont(label);
    updateVerticalBudget(m_budget >= 0 ? m_budget : px(420, r));
    placeDividers();
}

void ScreenshotPresetForm::updatePalette()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    for (QLabel *label : {m_headerLabel, m_titleLabel, m_descriptionLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, theme.foreground);
        palette.setColor(QPalette::Inactive, QPalette::WindowText, theme.foreground);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, theme.muted);
        label->setPalette(palette);
    }
}

void ScreenshotPresetForm::retranslateUi()
{
    m_copyButton->setText(tr("Copy"));
    m_copyButton->setToolTip(tr("Copy preset"));
    m_copyButton->setAccessibleName(tr("Copy preset"));
    m_deleteButton->setText(tr("Delete"));
    m_deleteButton->setToolTip(tr("Delete preset"));
    m_deleteButton->setAccessibleName(tr("Delete preset"));
    m_titleLabel->setText(tr("Title"));
    m_descriptionLabel->setText(tr("Description"));
    m_titleInput->setPlaceholderText(tr("Enter a preset title"));
    m_titleInput->setInputAccessibleName(tr("Preset title"));
    m_descriptionInput->setPlaceholderText(tr("Optional description"));
    m_descriptionInput->setInputAccessibleName(tr("Preset description"));
    if (m_loaded.isBuiltIn && !m_dirty) {
        m_silent = true;
        m_baseline.name = m_loaded.displayName().trimmed();
        m_baseline.description = m_loaded.displayDescription().trimmed();
        m_titleInput->setText(m_baseline.name);
        m_descriptionInput->setText(m_baseline.description);
        m_silent = false;
        m_dirty = false;
    }
    updateHeader();
    updateButtons();
}

void ScreenshotPresetForm::resizeEvent(QResizeEvent *event)
{
    BaseWidget::resizeEvent(event);
    m_budget = height();
    updateVerticalBudget(height());
    placeDividers();
    updateHeader();
}

void ScreenshotPresetForm::restyle()
{
    updateMetrics();
    updatePalette();
    updateButtons();
}

void ScreenshotPresetForm::onPixelRatioChanged()
{
    m_budget = -1;
    updateMetrics();
}

void ScreenshotPresetForm::onThemeChanged()
{
    updatePalette();
}
