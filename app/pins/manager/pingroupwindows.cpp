#include "pingroupwindows.h"

#include "confstorage.h"
#include "pingroup.h"
#include "pingroupui.h"
#include "pingroupdialogs.h"
#include "pinwindowlevels.h"
#include "pinwindowmanager.h"
#include "zorbelicon.h"
#include "zorcolorbuttons.h"
#include "zorcolordesc.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

static void initPinGroupStyles()
{
    Q_INIT_RESOURCE(pingroupstyles);
}

namespace {

const QChar kCheckGlyph(0xE65E);
const QString kRowPadding(9, QLatin1Char(' '));

QPointer<PinGroupManageWindow> gManageWindow;

std::function<Qt::KeyboardModifiers()> &modifierReader()
{
    static std::function<Qt::KeyboardModifiers()> reader;
    return reader;
}

Qt::KeyboardModifiers heldModifiers()
{
    // On X11 this asks the server, so it works without keyboard focus.
    return modifierReader() ? modifierReader()() : QGuiApplication::queryKeyboardModifiers();
}

QRect centredIn(const QRect &area, const QSize &size)
{
    const int cx = (area.left() + area.right()) / 2;
    const int cy = (area.top() + area.bottom()) / 2;
    return QRect(cx - size.width() / 2, cy - size.height() / 2, size.width(), size.height());
}

QIcon rowIcon(const PinGroup *group, bool current, double ratio)
{
    const int s = int(32 * ratio);
    const int m = int(3 * ratio);
    const QMargins margins(m, m, m, m);
    QIcon icon;
    if (current && group->color().isValid()) {
        const QPixmap dot = ColorDotPixmapSelected(group->color(), s, margins);
        icon.addPixmap(dot, QIcon::Normal);
        icon.addPixmap(dot, QIcon::Selected);
    } else if (current) {
        icon = ZorbelIcon::Icon(kCheckGlyph, ZorStyleTheme::instance()->color(QStringLiteral("ColorFgIcon")), s);
        icon.addPixmap(ZorbelIcon::Pixmap(kCheckGlyph, Qt::white, s), QIcon::Selected);
    } else {
        const QColor color = group->color().isValid() ? group->color() : QColor(Qt::transparent);
        const QPixmap dot = ColorDotPixmap(color, s, margins);
        icon.addPixmap(dot, QIcon::Normal);
        icon.addPixmap(dot, QIcon::Selected);
    }
    return icon;
}

void removeRow(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    if (list->itemWidget(item))
        list->removeItemWidget(item);
    delete list->takeItem(row);
}

void styleWith(QWidget *widget, const QString &qss, double ratio, bool common)
{
    initPinGroupStyles();
    AppleStyleParams params;
    params.qssFiles = QStringList{qss};
    params.pixelRatio = ratio;
    params.addCommonQss = common;
    ZorStyleTheme::instance()->appleStyleTo(widget, params);
}

} // namespace

void ItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem copy(option);
    PinGroupManage *registry = PinGroupUi::registry();
    const QString id = index.model() ? index.data(Qt::UserRole).toString() : QString();
    const QString current = registry && registry->currentGroup() ? registry->currentGroup()->id() : QString();
    if (!id.isEmpty() && id == current)
        copy.font.setWeight(75);
    QStyledItemDelegate::paint(painter, copy, index);
    if (!registry || index.row() >= registry->groups().size())
        return;
    const PinGroup *group = registry->groups().at(index.row());
    copy.font.setWeight(50);
    painter->save();
    painter->setFont(copy.font);
    const QString text = group->countText() + QStringLiteral("   ");
    const QFontMetricsF metrics(copy.font);
    QRectF box = metrics.boundingRect(text);
    const int middle = (option.rect.top() + option.rect.bottom()) / 2;
    box.moveTo(option.rect.right() - box.width(), middle - box.height() / 2);
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(selected ? QColor(Qt::white) : ZorStyleTheme::instance()->color(QStringLiteral("ColorFg0")));
    painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom, text);
    painter->restore();
}

void PinGroupManageWindow::popup()
{
    if (!gManageWindow)
        gManageWindow = new PinGroupManageWindow;
    showUserWindowAbovePins(gManageWindow);
}

PinGroupManageWindow *PinGroupManageWindow::current()
{
    return gManageWindow.data();
}

void PinGroupManageWindow::syncList(QListWidget *list, double pixelRatio, bool markCurrent)
{
    PinWindowManager *manager = PinWindowManager::manager();
    if (!list || !manager)
        return;
    manager->statisticsGroup();
    if (list->count() == 0)
        list->setItemDelegate(new ItemDelegate(list));
    PinGroupManage &registry = manager->pinGroupManage();
    int row = 0;
    for (const PinGroup *group : registry.groups()) {
        QListWidgetItem *item = nullptr;
        while (row < list->count()) {
            if (list->item(row)->data(Qt::UserRole).toString() == group->id()) {
                item = list->item(row);
                item->setText(group->name() + kRowPadding);
                break;
            }
            removeRow(list, row);
        }
        if (!item) {
            item = new QListWidgetItem(group->name() + kRowPadding);
            item->setData(Qt::UserRole, group->id());
            item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
            list->insertItem(row, item);
        }
        item->setIcon(rowIcon(group, markCurrent && group == registry.currentGroup(), pixelRatio));
        ++row;
    }
    while (list->count() > row)
        removeRow(list, list->count() - 1);
    if (!list->currentItem()) {
        const int current = registry.currentIndex();
        if (current >= 0 && current < list->count())
            list->setCurrentRow(current);
    }
}

PinGroupManageWindow::PinGroupManageWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PinGroupManage"));
    setWindowTitle(tr("Manage pin groups"));
    resize(513, 402);
    auto *central = PinGroupUi::named(new QWidget(this), "centralwidget");
    setCentralWidget(central);
    auto *outer = PinGroupUi::named(new QHBoxLayout(central), "horizontalLayout_2");
    auto *columns = PinGroupUi::named(new QHBoxLayout, "horizontalLayout");
    outer->addLayout(columns);

    auto *left = PinGroupUi::named(new QVBoxLayout, "verticalLayout");
    m_list = PinGroupUi::named(new QListWidget(central), "listGroup");
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::IgnoreAction);
    m_create = PinGroupUi::named(new QPushButton(tr("Create Pin Group"), central), "btnCreate");
    left->addWidget(m_list);
    left->addWidget(m_create);
    columns->addLayout(left);

    auto *right = PinGroupUi::named(new QVBoxLayout, "verticalLayout_2");
    right->addStretch();
    auto *nameRow = PinGroupUi::named(new QHBoxLayout, "horizontalLayout_3");
    nameRow->addWidget(PinGroupUi::named(new QLabel(tr("Group Name:"), central), "label"));
    m_name = PinGroupUi::named(new QLineEdit(central), "edtGroupName");
    nameRow->addWidget(m_name);
    right->addLayout(nameRow);
    auto *colorRow = PinGroupUi::named(new QHBoxLayout, "horizontalLayout_4");
    m_setColor = PinGroupUi::named(new QCheckBox(tr("Set group color"), central), "cboxColor");
    m_color = PinGroupUi::named(new ColorSelectButton(central), "btnColor");
    m_color->setText(tr("Select Color"));
    m_color->setEnabled(false);
    colorRow->addWidget(m_setColor);
    colorRow->addWidget(m_color);
    colorRow->addStretch();
    right->addLayout(colorRow);
    m_error = PinGroupUi::named(new QLabel(central), "lblErrorTips");
    m_error->setProperty("ErrorLabel", QStringLiteral("1"));
    right->addWidget(m_error);
    m_apply = PinGroupUi::named(new QPushButton(tr("Apply the changes"), central), "btnApply");
    right->addWidget(m_apply);
    m_defaultNote = PinGroupUi::named(new QLabel(tr("The default group cannot be removed"), central), "lblRemovedDefalut");
    m_defaultNote->setAlignment(Qt::AlignCenter);
    m_defaultNote->setProperty("ErrorLabel", QStringLiteral("1"));
    right->addWidget(m_defaultNote);
    m_remove = PinGroupUi::named(new QPushButton(tr("Remove Group"), central), "btnRemove");
    m_remove->setProperty("DangerButton", QStringLiteral("1"));
    right->addWidget(m_remove);
    m_clear = PinGroupUi::named(new QPushButton(tr("Clear Group Pin"), central), "btnClearPin");
    m_clear->setProperty("WarnButton", QStringLiteral("1"));
    right->addWidget(m_clear);
    right->addStretch();
    columns->addLayout(right);
    connect(m_setColor, &QCheckBox::toggled, m_color, &QWidget::setEnabled);

    connect(m_list, &QListWidget::currentRowChanged, this, &PinGroupManageWindow::onCurrentRowChanged);
    PinGroupCreateDialog::setPresetColorToButtion(m_color);
    updateQss();
    show();
    connect(m_apply, &QPushButton::clicked, this, &PinGroupManageWindow::onApplyConf);
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, &PinGroupManageWindow::onPinGroupRangeChanged);
    connect(m_remove, &QPushButton::clicked, this, &PinGroupManageWindow::onRemoveConf);
    connect(m_create, &QPushButton::clicked, this, &PinGroupManageWindow::onCreate);
    connect(m_clear, &QPushButton::clicked, this, &PinGroupManageWindow::onClearGroup);
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_error->clear();
        m_apply->setEnabled(!text.isEmpty());
    });
}

PinGroupManageWindow::~PinGroupManageWindow() = default;

void PinGroupManageWindow::keyPressEvent(QKeyEvent *event)
{
    // The list and the name field leave Escape (the list ends its own edit first).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void PinGroupManageWindow::updateQss()
{
    const QRect area = PinGroupUi::availableUnderCursor();
    m_pixelRatio = pinGroupPixelRatioAt(QCursor::pos());
    const QString file = QStringLiteral("./res/qss/PinGroupManageWindow.qss");
    styleWith(this, QFile::exists(file) ? file : QStringLiteral(":/qss/PinGroupManageWindow"), m_pixelRatio, true);
    syncList(m_list, m_pixelRatio, true);
    const int width = int(40 * m_pixelRatio + m_list->sizeHintForColumn(0));
    const QRect available = area.isEmpty() ? QRect(0, 0, 800, 600) : area;
    m_list->setMinimumSize(width, qRound(0.2 * available.height()));
    m_list->setMaximumWidth(width);
    const QSize hint = sizeHint();
    const QSize size(std::max(hint.width(), qRound(540 * m_pixelRatio)),
                     std::max(hint.height(), qRound(420 * m_pixelRatio)));
    setGeometry(centredIn(available, size));
}

QString PinGroupManageWindow::selectedGroupId() const
{
    QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void PinGroupManageWindow::onCurrentRowChanged(int row)
{
    PinGroupManage *registry = PinGroupUi::registry();
    QListWidgetItem *item = m_list->item(row);
    PinGroup *group = item && registry ? registry->getGroupByID(item->data(Qt::UserRole).toString()) : nullptr;
    if (!group)
        return;
    const bool isDefault = group->id() == QLatin1String(PinGroupManage::kDefaultId);
    m_remove->setVisible(!isDefault);
    m_defaultNote->setVisible(isDefault);
    m_name->setText(group->name());
    m_color->setColor(group->color());
    m_setColor->setChecked(group->color().isValid());
}

void PinGroupManageWindow::onApplyConf()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        m_error->setText(tr("Group name can't be empty"));
        return;
    }
    PinGroupManage *registry = PinGroupUi::registry();
    PinGroup *group = registry ? registry->getGroupByID(selectedGroupId()) : nullptr;
    if (!group)
        return;
    if (name != group->name() && registry->getGroupByName(name)) {
        m_error->setText(tr("Group name already exists"));
        return;
    }
    PinGroup edited(group->object());
    edited.setName(name);
    edited.setColor(m_setColor->isChecked() ? m_color->color() : QColor());
    ConfStorage::instance()->set<QJsonObject>(edited.confKey(), edited.object());
    syncList(m_list, m_pixelRatio, true);
}

void PinGroupManageWindow::onPinGroupRangeChanged()
{
    QStringList ids;
    for (int i = 0; i < m_list->count(); ++i)
        ids << m_list->item(i)->data(Qt::UserRole).toString();
    if (PinGroupManage *registry = PinGroupUi::registry())
        registry->setGroupRange(ids);
}

void PinGroupManageWindow::onRemoveConf()
{
    const QString id = selectedGroupId();
    if (id.isEmpty())
        return;
    RemoveConfirmDialog dialog(id, this);
    if (dialog.exec() == QDialog::Accepted)
        syncList(m_list, m_pixelRatio, true);
}

void PinGroupManageWindow::onCreate()
{
    if (PinGroupCreateDialog::popUp(nullptr, nullptr) != QDialog::Accepted)
        return;
    syncList(m_list, m_pixelRatio, true);
    m_list->setCurrentRow(m_list->count() - 1);
}

void PinGroupManageWindow::onClearGroup()
{
    const QString id = selectedGroupId();
    if (id.isEmpty())
        return;
    ClearConfirmDialog dialog(id, this);
    dialog.exec();
}

void PinGroupWindow::setModifierReaderForTests(std::function<Qt::KeyboardModifiers()> reader)
{
    modifierReader() = std::move(reader);
}

PinGroupWindow::PinGroupWindow(int, QWidget *parent)
    : QMainWindow(parent)
{
    m_countdownMode = heldModifiers() == Qt::NoModifier;
    setObjectName(QStringLiteral("PinGroup"));
    setWindowTitle(tr("Switch Pin Group"));
    resize(235, 286);
    auto *central = PinGroupUi::named(new QWidget(this), "centralwidget");
    setCentralWidget(central);
    auto *outer = PinGroupUi::named(new QVBoxLayout(central), "verticalLayout_2");
    auto *inner = PinGroupUi::named(new QVBoxLayout, "verticalLayout");
    outer->addLayout(inner);
    auto *title = PinGroupUi::named(new QLabel(tr("Switch Pin Group"), central), "lblTitle");
    title->setAlignment(Qt::AlignCenter);
    m_list = PinGroupUi::named(new QListWidget(central), "listGroup");
    m_progress = PinGroupUi::named(new QProgressBar(central), "timeoutProgress");
    m_progress->setValue(100);
    m_progress->setTextVisible(false);
    inner->addWidget(title);
    inner->addWidget(m_list);
    inner->addWidget(m_progress);

    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
    raiseToPinGroupWindowLevel(this);
    setAttribute(Qt::WA_TranslucentBackground);
    // Its rounded body, without a compositor, shows no black corners.
    ZorWidget::CutToPaintedBody(this);
    setWindowOpacity(0.0);
    initAnimation();
    updateQss();
    show();
    activateWindow();
    raise();
    connect(m_list, &QListWidget::itemClicked, this, [this] { exit(true); });
    if (!isActiveWindow() && !m_countdownMode) {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            if (heldModifiers() != Qt::NoModifier)
                return;
            poll->stop();
            exit(true);
        });
        poll->start(kModifierPollMs);
    }
}

void PinGroupWindow::initAnimation()
{
    m_opacityAnimation = new QPropertyAnimation(this, "windowOpacity", this);
    m_opacityAnimation->setStartValue(0.0);
    m_opacityAnimation->setEndValue(1.0);
    m_opacityAnimation->setDuration(kFadeMs);
    m_opacityAnimation->setEasingCurve(QEasingCurve::InQuad);
    m_opacityAnimation->start();
    if (!m_countdownMode) {
        m_progress->hide();
        return;
    }
    m_progressAnimation = new QPropertyAnimation(m_progress, "value", this);
    m_progressAnimation->setStartValue(100);
    m_progressAnimation->setEndValue(0);
    m_progressAnimation->setDuration(kCountdownMs);
    m_progressAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_progressAnimation, &QPropertyAnimation::finished, this, [this] { exit(true); });
    m_progressAnimation->start();
}

void PinGroupWindow::updateQss()
{
    const QRect area = PinGroupUi::availableUnderCursor();
    const double ratio = pinGroupPixelRatioAt(QCursor::pos());
    styleWith(this, QStringLiteral(":/qss/PinGroupWindow"), ratio, false);
    PinGroupManageWindow::syncList(m_list, ratio, true);
    int height = int(6 * ratio);
    for (int i = 0; i < m_list->count(); ++i)
        height += m_list->sizeHintForRow(i);
    const int width = int(40 * ratio + m_list->sizeHintForColumn(0));
    const QRect available = area.isEmpty() ? QRect(0, 0, 800, 600) : area;
    m_list->setFixedSize(width, std::min(height, qRound(0.5 * available.height())));
    setGeometry(centredIn(available, sizeHint()));
}

void PinGroupWindow::switchToNextGroup()
{
    const int rows = m_list->count();
    if (rows > 0)
        m_list->setCurrentRow((m_list->currentRow() + 1) % rows);
    if (m_progressAnimation) {
        m_progressAnimation->stop();
        m_progressAnimation->start();
    }
}

void PinGroupWindow::exit(bool apply)
{
    if (apply) {
        QListWidgetItem *item = m_list->currentItem();
        if (item && PinWindowManager::manager())
            PinWindowManager::manager()->switchGroup(item->data(Qt::UserRole).toString());
    }
    if (m_progressAnimation)
        m_progressAnimation->stop();
    m_opacityAnimation->stop();
    m_opacityAnimation->setStartValue(1.0);
    m_opacityAnimation->setEndValue(0.0);
    m_opacityAnimation->setEasingCurve(QEasingCurve::OutQuad);
    disconnect(m_opacityAnimation, &QPropertyAnimation::finished, nullptr, nullptr);
    connect(m_opacityAnimation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    m_opacityAnimation->start();
}

void PinGroupWindow::keyReleaseEvent(QKeyEvent *event)
{
    const bool noModifier = event->modifiers() == Qt::NoModifier;
    if (event->key() == Qt::Key_Escape) {
        if (noModifier)
            exit(false);
        return;
    }
    if (!m_countdownMode && noModifier)
        exit(true);
}

void PinGroupWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_exiting) {
        m_exiting = true;
        exit(true);
        return;
    }
    QMainWindow::changeEvent(event);
}
