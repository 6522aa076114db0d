#include "pingroupdialogs.h"

#include "confstorage.h"
#include "pingroup.h"
#include "pingroupui.h"
#include "pinwindowmanager.h"
#include "zorcolorbuttons.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<PinGroupCreateDialog> gRunning;
double gPixelRatioForTests = 0.0;

void markProperty(QWidget *widget, const char *property)
{
    widget->setProperty(property, QStringLiteral("1"));
}

// Centres a size on a point, halves truncating toward zero.
QRect centredOn(const QPoint &centre, const QSize &size, bool fromLastPixel)
{
    const int dx = fromLastPixel ? (size.width() - 1) / 2 : size.width() / 2;
    const int dy = fromLastPixel ? (size.height() - 1) / 2 : size.height() / 2;
    return QRect(centre.x() - dx, centre.y() - dy, size.width(), size.height());
}

QPoint parentCentre(const QWidget *parent)
{
    const QRect g = parent->geometry();
    return QPoint((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2);
}

// The confirmation dialogs' common frame: a warning, a second warning
// line, a row of buttons.
QVBoxLayout *confirmLayout(QDialog *dialog)
{
    auto *outer = PinGroupUi::named(new QVBoxLayout(dialog), "verticalLayout_2");
    auto *inner = PinGroupUi::named(new QVBoxLayout, "verticalLayout");
    outer->addLayout(inner);
    return inner;
}

void styleConfirm(QDialog *dialog, double ratio)
{
    AppleStyleParams params;
    params.pixelRatio = ratio;
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(dialog, params);
    const QSize size = dialog->sizeHint();
    QPoint centre;
    if (dialog->parentWidget()) {
        centre = parentCentre(dialog->parentWidget());
    } else if (const QRect a = PinGroupUi::availableUnderCursor(); !a.isEmpty()) {
        centre = QPoint((a.left() + a.right()) / 2, (a.top() + a.bottom()) / 2);
    }
    dialog->setGeometry(centredOn(centre, size, false));
}

} // namespace

PinGroupManage *PinGroupUi::registry()
{
    PinWindowManager *manager = PinWindowManager::manager();
    return manager ? &manager->pinGroupManage() : nullptr;
}

double pinGroupPixelRatioAt(const QPoint &point)
{
    return gPixelRatioForTests > 0 ? gPixelRatioForTests : getPixelRatio(point);
}

void setPinGroupPixelRatioForTests(double ratio)
{
    gPixelRatioForTests = ratio;
}

int PinGroupCreateDialog::popUp(QWidget *parent, QString *newId)
{
    if (gRunning)
        gRunning->reject();
    PinGroupCreateDialog dialog(parent, true);
    gRunning = &dialog;
    const int result = dialog.exec();
    gRunning = nullptr;
    if (newId)
        *newId = dialog.m_newGroupId;
    return result;
}

PinGroupCreateDialog *PinGroupCreateDialog::running()
{
    return gRunning.data();
}

void PinGroupCreateDialog::setPresetColorToButtion(ColorSelectButton *button)
{
    const struct {
        const char *name;
        QColor color;
    } presets[] = {
        {QT_TR_NOOP("Red"), QColor(250, 3, 15)},      {QT_TR_NOOP("Orange"), QColor(248, 118, 16)},
        {QT_TR_NOOP("Yellow"), QColor(244, 207, 81)}, {QT_TR_NOOP("Green"), QColor(114, 204, 87)},
        {QT_TR_NOOP("Blue"), QColor(0x33, 0x88, 0xff)}, {QT_TR_NOOP("Purple"), QColor(210, 137, 226)},
    };
    for (const auto &preset : presets)
        button->addPresetColor(tr(preset.name), preset.color);
}

PinGroupCreateDialog::PinGroupCreateDialog(QWidget *parent, bool showSwitch)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCreatePinGroup"));
    setWindowTitle(tr("Create Pin Group"));
    resize(291, 139);
    auto *layout = PinGroupUi::named(new QVBoxLayout(this), "verticalLayout");
    layout->addWidget(PinGroupUi::named(new QLabel(tr("New Group Name:"), this), "label"));
    m_name = PinGroupUi::named(new QLineEdit(this), "edtGroupName");
    m_name->setPlaceholderText(tr("Enter Group Name"));
    layout->addWidget(m_name);
    auto *colorRow = PinGroupUi::named(new QHBoxLayout, "horizontalLayout_2");
    m_setColor = PinGroupUi::named(new QCheckBox(tr("Set group color"), this), "cboxSetColor");
    m_color = PinGroupUi::named(new ColorSelectButton(this), "btnColor");
    m_color->setText(tr("Select Color"));
    m_color->setEnabled(false);
    colorRow->addWidget(m_setColor);
    colorRow->addWidget(m_color);
    colorRow->addStretch();
    layout->addLayout(colorRow);
    m_switchNew = PinGroupUi::named(new QCheckBox(tr("Switch to New Group"), this), "cboxSwitchNew");
    layout->addWidget(m_switchNew);
    m_error = PinGroupUi::named(new QLabel(this), "lblErrorTips");
    markProperty(m_error, "ErrorLabel");
    layout->addWidget(m_error);
    auto *buttons = PinGroupUi::named(new QHBoxLayout, "horizontalLayout");
    m_create = PinGroupUi::named(new QPushButton(tr("Create"), this), "btnCreate");
    m_create->setEnabled(false);
    markProperty(m_create, "MainButton");
    auto *cancel = PinGroupUi::named(new QPushButton(tr("Cancel"), this), "btnCancel");
    m_create->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(m_create);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_setColor, &QCheckBox::toggled, m_color, &QWidget::setEnabled);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_switchNew->setVisible(showSwitch);
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    setWindowModality(Qt::WindowModal);
    updateQss();
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_error->clear();
        m_create->setEnabled(!text.isEmpty());
    });
    connect(m_create, &QPushButton::clicked, this, &PinGroupCreateDialog::createGroup);
    connect(m_name, &QLineEdit::returnPressed, this, &PinGroupCreateDialog::createGroup);
    setPresetColorToButtion(m_color);
}

void PinGroupCreateDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    activateWindow();
    raise();
    m_name->setFocus();
}

void PinGroupCreateDialog::updateQss()
{
    QPoint centre;
    double ratio = 1.0;
    if (parentWidget()) {
        centre = parentCentre(parentWidget());
        ratio = pinGroupPixelRatioAt(centre);
    } else {
        ratio = pinGroupPixelRatioAt(QCursor::pos());
        if (const QRect g = ZorMonitors::underPointer().geometry; !g.isEmpty())
            centre = QPoint((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2);
    }
    AppleStyleParams params;
    params.pixelRatio = ratio;
    params.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    const QSize hint = sizeHint();
    const QSize size(std::max(hint.width(), qRound(300 * ratio)), hint.height());
    setGeometry(centredOn(centre, size, true));
}

void PinGroupCreateDialog::createGroup()
{
    // The name is kept exactly as typed.
    const QString name = m_name->text();
    if (name.isEmpty()) {
        m_error->setText(tr("Group name can't be empty"));
        return;
    }
    PinGroupManage *registry = PinGroupUi::registry();
    if (!registry) {
        m_error->setText(tr("Pin groups are not available"));
        return;
    }
    if (registry->getGroupByName(name)) {
        m_error->setText(tr("Group name already exists"));
        return;
    }
    PinGroup group(name);
    if (m_setColor->isChecked())
        group.setColor(m_color->color());
    ConfStorage::instance()->createDynamicConf(group.confKey(), group.object(), nullptr);
    if (!registry->getGroupByID(group.id())) {
        m_error->setText(tr("The group could not be created"));
        return;
    }
    if (m_switchNew->isChecked())
        PinWindowManager::manager()->switchGroup(group.id());
    m_newGroupId = group.id();
    accept();
}

RemoveConfirmDialog::RemoveConfirmDialog(const QString &groupId, QWidget *parent)
    : QDialog(parent)
    , m_groupId(groupId)
{
    setObjectName(QStringLiteral("RemoveConfirmDialog"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Remove confirmation"));
    resize(368, 109);
    QVBoxLayout *layout = confirmLayout(this);
    auto *tips = PinGroupUi::named(new QLabel(tr("Confirm to remove the group [%1]?"), this), "lblTips");
    auto *warning = PinGroupUi::named(new QLabel(tr("The related pin will be removed and cannot be undone!"), this), "label_2");
    markProperty(tips, "ErrorLabel");
    markProperty(warning, "ErrorLabel");
    layout->addWidget(tips);
    layout->addWidget(warning);
    auto *moveRow = PinGroupUi::named(new QHBoxLayout, "horizontalLayout");
    m_movePin = PinGroupUi::named(new QCheckBox(tr("Move all the pin in this group to"), this), "cboxMovePin");
    m_groups = PinGroupUi::named(new QComboBox(this), "cmbGroups");
    m_groups->setEnabled(false);
    moveRow->addWidget(m_movePin);
    moveRow->addWidget(m_groups);
    moveRow->addStretch();
    layout->addLayout(moveRow);
    auto *buttons = PinGroupUi::named(new QHBoxLayout, "horizontalLayout_2");
    m_confirm = PinGroupUi::named(new QPushButton(tr("Remove [%1]"), this), "btnConfirm");
    markProperty(m_confirm, "DangerButton");
    auto *cancel = PinGroupUi::named(new QPushButton(tr("Cancel"), this), "btnCancel");
    buttons->addWidget(m_confirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_movePin, &QCheckBox::toggled, m_groups, &QWidget::setEnabled);
    connect(m_movePin, &QCheckBox::toggled, warning, &QWidget::setHidden);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (PinGroupManage *registry = PinGroupUi::registry()) {
        for (PinGroup *group : registry->groups()) {
            if (group->id() == groupId) {
                m_confirm->setText(tr("Remove [%1]").arg(group->name()));
                tips->setText(tr("Confirm to remove the group [%1]?").arg(group->name()));
            } else {
                m_groups->addItem(group->name(), group->id());
            }
        }
    }
    m_groups->setView(new QListView(m_groups));
    updateQss();
    connect(m_confirm, &QPushButton::clicked, this, &RemoveConfirmDialog::onRemove);
}

void RemoveConfirmDialog::onRemove()
{
    const QString target = m_movePin->isChecked() ? m_groups->currentData().toString() : QString();
    if (PinWindowManager *manager = PinWindowManager::manager())
        manager->removeGroup(m_groupId, target);
    accept();
}

void RemoveConfirmDialog::updateQss()
{
    styleConfirm(this, pinGroupPixelRatioAt(QCursor::pos()));
}

ClearConfirmDialog::ClearConfirmDialog(const QString &groupId, QWidget *parent)
    : QDialog(parent)
    , m_groupId(groupId)
{
    setObjectName(QStringLiteral("ClearConfirmDialog"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(tr("Clear confirmation"));
    resize(400, 110);
    QVBoxLayout *layout = confirmLayout(this);
    auto *tips = PinGroupUi::named(new QLabel(tr("Make sure to clear all pin in the grouping [%1]?"), this), "lblTips");
    auto *warning = PinGroupUi::named(new QLabel(tr("The related pin will be removed and cannot be undone!"), this), "label_2");
    markProperty(tips, "ErrorLabel");
    markProperty(warning, "ErrorLabel");
    layout->addWidget(tips);
    layout->addWidget(warning);
    auto *buttons = PinGroupUi::named(new QHBoxLayout, "horizontalLayout_2");
    m_clear = PinGroupUi::named(new QPushButton(tr("Clear [%1]"), this), "btnClear");
    markProperty(m_clear, "DangerButton");
    auto *cancel = PinGroupUi::named(new QPushButton(tr("Cancel"), this), "btnCancel");
    buttons->addWidget(m_clear);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    PinGroupManage *registry = PinGroupUi::registry();
    if (PinGroup *group = registry ? registry->getGroupByID(groupId) : nullptr) {
        m_clear->setText(tr("Clear [%1]").arg(group->name()));
        tips->setText(tr("Make sure to clear all pin in the grouping [%1]?").arg(group->name()));
    }
    updateQss();
    connect(m_clear, &QPushButton::clicked, this, &ClearConfirmDialog::onClear);
}

void ClearConfirmDialog::onClear()
{
    if (PinWindowManager *manager = PinWindowManager::manager())
        manager->clearGroupPin(m_groupId);
    accept();
}

void ClearConfirmDialog::updateQss()
{
    // 0: the ratio of the dialog's own screen.
    styleConfirm(this, gPixelRatioForTests);
}
