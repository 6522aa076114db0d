#include "zorpopupbutton.h"

#include "zorflatbutton.h"
#include "zormonitors.h"
#include "zorscreenpixels.h"
#include "zorstyletheme.h"
#include "zorsvgpath.h"
#include "zortranslucency.h"
#include "zorwindowlist.h"

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWidgetAction>

namespace {

const char kValueProperty[] = "Value";
const char kArrowPath[] = "M7 15.0006L2.75732 10.758L4.17154 9.34375L7 12.1722L9.8284 9.34375L11.2426 10.758L7 15.0006Z";

QString currentValueOf(const QAbstractButton *iconButton)
{
    return iconButton ? iconButton->property(kValueProperty).toString() : QString();
}

} // namespace

// ---- ZorPopupButton ----

ZorPopupButton::ZorPopupButton(Params params, QWidget *parent)
    : QFrame(parent)
    , m_items(params.items)
    , m_showKeySequence(params.showKeySequence)
{
    setObjectName(QStringLiteral("ZorPopupButton"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
    m_iconButton = new ZorIconButton(this);
    m_iconButton->setCheckable(true);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_iconButton);
    connect(m_iconButton, &QAbstractButton::clicked, this, &ZorPopupButton::onMainButtonClicked);
    m_iconButton->setProperty(kValueProperty, params.value);
    refreshMainButtonIconAndTooltip();
    if (m_items.size() >= 2) {
        m_dropdown = new ZorPopupDropdownButton(m_items, m_iconButton, m_blocked, this);
        connect(m_dropdown, &ZorPopupDropdownButton::sigMenuItemClicked, this, &ZorPopupButton::onMenuItemClick);
        connect(m_dropdown, &ZorPopupDropdownButton::sigAdjustClicked, this, &ZorPopupButton::sigAdjustClicked);
        layout->addWidget(m_dropdown);
    }
    setLayout(layout);
}

QString ZorPopupButton::getCurrentValue() const
{
    return currentValueOf(m_iconButton);
}

bool ZorPopupButton::isSelected() const
{
    return m_iconButton->isChecked();
}

int ZorPopupButton::indexOf(const QString &value) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).value == value)
            return i;
    }
    return -1;
}

bool ZorPopupButton::setSelected(const QString &value)
{
    if (indexOf(value) < 0)
        return false;
    m_iconButton->setProperty(kValueProperty, value);
    m_iconButton->setChecked(true);
    refreshMainButtonIconAndTooltip();
    return true;
}

void ZorPopupButton::setUnSelected()
{
    m_iconButton->setChecked(false);
}

void ZorPopupButton::setBlockedValues(const QSet<QString> &values)
{
    m_blocked = values;
    if (m_dropdown)
        m_dropdown->setBlockedValues(values);
    refreshBlockedVisualState();
}

void ZorPopupButton::setPreferredPopupDirection(PopupDirection direction)
{
    if (m_dropdown)
        m_dropdown->setPreferredPopupDirection(direction);
}

void ZorPopupButton::expandMenu()
{
    if (m_dropdown)
        m_dropdown->click();
}

void ZorPopupButton::refreshMainButtonIconAndTooltip()
{
    const int index = indexOf(getCurrentValue());
    if (index >= 0) {
        const Item &item = m_items.at(index);
        m_iconButton->setIconChar(item.icon);
        m_iconButton->setToolTip(item.text ? QObject::tr(item.text) : QString());
        // The icon shows no text: screen readers name the button by its tool.
        m_iconButton->setAccessibleName(m_iconButton->toolTip());
        m_iconButton->setProperty("ZorTooltipKeySequence",
                                  QVariant::fromValue(m_showKeySequence ? item.keySequence : QKeySequence()));
    }
    refreshBlockedVisualState();
}

void ZorPopupButton::refreshBlockedVisualState()
{
    if (m_blocked.contains(getCurrentValue())) {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(0.45);
    } else if (QGraphicsEffect *effect = graphicsEffect()) {
        effect->deleteLater();
        setGraphicsEffect(nullptr);
    }
}

void ZorPopupButton::onMainButtonClicked(bool checked)
{
    const QString value = getCurrentValue();
    if (checked && m_blocked.contains(value)) {
        m_iconButton->setChecked(false);
        emit sigBlockedClicked(value);
    } else if (checked) {
        emit sigSelected(value);
    } else {
        emit sigUnSelected(value);
    }
}

void ZorPopupButton::onMenuItemClick(const QString &value)
{
    if (m_blocked.contains(value)) {
        emit sigBlockedClicked(value);
        return;
    }
    const QString old = getCurrentValue();
    m_iconButton->setProperty(kValueProperty, value);
    refreshMainButtonIconAndTooltip();
    m_iconButton->setChecked(true);
    emit sigSelected(value);
    if (value != old)
        emit sigValueChanged(value);
}

void ZorPopupButton::wheelEvent(QWheelEvent *event)
{
    const int n = m_items.size();
    const int i = indexOf(getCurrentValue());
    if (n < 2 || i < 0) {
        QFrame::wheelEvent(event);
        return;
    }
    const int target = event->angleDelta().y() > 0 ? (i - 1 + n) % n : (i + 1) % n;
    const QString value = m_items.at(target).value;
    if (!m_blocked.contains(value)) {
        if (m_iconButton->isChecked()) {
            onMenuItemClick(value);
        } else {
            const QString old = getCurrentValue();
            m_iconButton->setProperty(kValueProperty, value);
            refreshMainButtonIconAndTooltip();
            if (value != old)
                emit sigValueChanged(value);
        }
    }
    event->accept();
}

void ZorPopupButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && m_dropdown && childAt(event->pos())) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_iconButton, &leave);
        m_dropdown->click();
        return;
    }
    QFrame::mousePressEvent(event);
}

// ---- ZorPopupDropdownButton ----

ZorPopupDropdownButton::ZorPopupDropdownButton(const QList<ZorPopupButton::Item> &items, QAbstractButton *iconButton,
                                               const QSet<QString> &blocked, QWidget *parent)
    : QPushButton(parent)
    , m_items(items)
    , m_blocked(blocked)
    , m_iconButton(iconButton)
{
    static const QString arrowData = QLatin1String(kArrowPath);
    ParsePathDataFast(QStringRef(&arrowData), m_arrow);
    connect(this, &QAbstractButton::clicked, this, &ZorPopupDropdownButton::onClicked);
    setObjectName(QStringLiteral("ZorPopupButton_DropdownButton"));
    setText(QStringLiteral(" "));
    // The button draws only its arrow.
    setToolTip(tr("More options"));
    setCheckable(true);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);
}

ZorPopupDropdownButton::~ZorPopupDropdownButton()
{
    if (m_menu)
        disconnect(m_menu, nullptr, this, nullptr);
    m_menu = nullptr;
}

void ZorPopupDropdownButton::setBlockedValues(const QSet<QString> &values)
{
    m_blocked = values;
    if (m_menu) {
        disconnect(m_menu, nullptr, this, nullptr);
        m_menu->deleteLater();
        m_menu = nullptr;
        // The list is gone: the button must not stay in its "open" state.
        setChecked(false);
    }
}

bool ZorPopupDropdownButton::isMenuOpen() const
{
    return m_menu && m_menu->isVisible();
}

void ZorPopupDropdownButton::setMenuCurrentValue(const QString &value)
{
    if (m_menu)
        m_menu->setCurrentValue(value);
}

void ZorPopupDropdownButton::onClicked(bool checked)
{
    if (!checked) {
        if (m_menu)
            m_menu->close();
        return;
    }
    // The click outside the list that closed it may land here: no reopening.
    if (m_closedTimer.isValid() && m_closedTimer.elapsed() <= 199) {
        setChecked(false);
        return;
    }
    if (!m_menu) {
        m_menu = new ZorPopupMenu(m_items, m_iconButton, m_blocked, this);
        m_menu->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_menu, &QObject::destroyed, this, [this] {
            m_menu = nullptr;
            m_closedTimer.restart();
            QMetaObject::invokeMethod(this, [this] { setChecked(false); }, Qt::QueuedConnection);
        });
        connect(m_menu, &ZorPopupMenu::sigMenuItemClicked, this, &ZorPopupDropdownButton::sigMenuItemClicked);
        connect(m_menu, &ZorPopupMenu::sigAdjustClicked, this, &ZorPopupDropdownButton::sigAdjustClicked);
    }
    const QPoint g = zorGlobalFromWidget(this, QPoint(0, 0));
    const int h = height();
    const int m = m_menu->sizeHint().height();
    QRect area = ZorMonitors::underPointer().available;
    if (area.isEmpty())
        area = QRect(g, QSize(1, 1));
    QPoint at;
    if (m_direction == ZorPopupButton::Down)
        at = area.bottom() - (g.y() + h) >= m ? QPoint(g.x(), g.y() + h) : QPoint(g.x(), g.y() - m);
    else
        at = g.y() - area.top() >= m ? QPoint(g.x(), g.y() - m) : QPoint(g.x(), g.y() + h);
    m_menu->popup(zorPopupPointForGlobal(this, at));
    zorPlaceEmbeddedPopup(m_menu, at);
    if (QWidget *owner = window()) {
        const QVariant exclude = owner->property("ExcludeFromCapture");
        SetWindowNotRecord(m_menu, exclude.isValid() ? exclude.toBool() : GetWindowIsNotRecord(owner->winId()));
    } else {
        qWarning() << "[ZorPopupDropdownButton::onClicked] window() is null";
    }
}

void ZorPopupDropdownButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(width() / double(m_designBox.width()), height() / double(m_designBox.height()));
    painter.translate((width() - m_designBox.width() * s) / 2, (height() - m_designBox.height() * s) / 2);
    painter.scale(s, s);
    painter.fillPath(m_arrow, palette().color(QPalette::ButtonText));
}

// ---- ZorPopupMenu ----

ZorPopupMenu::ZorPopupMenu(const QList<ZorPopupButton::Item> &items, QAbstractButton *iconButton,
                           const QSet<QString> &blocked, QWidget *parent)
    : QMenu(parent)
{
    ZorWidget::PrepareThemedMenu(this);
    const QString current = currentValueOf(iconButton);
    const bool selected = iconButton && iconButton->isChecked();
    for (const ZorPopupButton::Item &item : items) {
        auto *action = new QWidgetAction(this);
        auto *row = new ZorPopupMenuItem(item);
        action->setDefaultWidget(row);
        action->setData(item.value);
        action->setCheckable(true);
        if (item.value == current && selected) {
            action->setChecked(true);
            row->setSelected(true);
        }
        row->setBlocked(blocked.contains(item.value));
        addAction(action);
        m_rows.append(row);
        connect(action, &QAction::triggered, this, &ZorPopupMenu::onMenuItemTriggered);
    }
    auto *adjustAction = new QWidgetAction(this);
    auto *container = new QWidget;
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto *adjust = new ZorFlatButton(QChar(0xE695), tr("Adjust"), container);
    adjust->setObjectName(QStringLiteral("btnAdjust"));
    adjust->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    adjust->setIconColor(theme->color(QStringLiteral("foreground/muted")));
    adjust->setHoverIconColor(theme->mainColor());
    layout->addWidget(adjust);
    adjustAction->setDefaultWidget(container);
    addAction(adjustAction);
    connect(adjust, &QAbstractButton::clicked, this, [this] {
        close();
        emit sigAdjustClicked();
    });
}

void ZorPopupMenu::setCurrentValue(const QString &value)
{
    const QList<QAction *> all = actions();
    for (int i = 0; i < all.size() && i < m_rows.size(); ++i) {
        if (qobject_cast<QWidgetAction *>(all.at(i))) {
            const bool match = all.at(i)->data().toString() == value;
            all.at(i)->setChecked(match);
            m_rows.at(i)->setSelected(match);
        }
    }
}

void ZorPopupMenu::onMenuItemTriggered(bool)
{
    if (auto *action = qobject_cast<QWidgetAction *>(sender()))
        emit sigMenuItemClicked(action->data().toString());
}

// ---- ZorPopupMenuItem ----

ZorPopupMenuItem::ZorPopupMenuItem(const ZorPopupButton::Item &item, QWidget *)
    : QFrame(nullptr)
    , m_item(item)
{
    setObjectName(QStringLiteral("ZorPopupMenuItem"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_iconLabel = new QLabel(QString(item.icon), this);
    m_iconLabel->setObjectName(QStringLiteral("ZorPopupMenuItemIconLabel"));
    m_iconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_titleLabel = new QLabel(item.text ? QObject::tr(item.text) : QString(), this);
    m_titleLabel->setObjectName(QStringLiteral("ZorPopupMenuItemTitleLabel"));
    m_titleLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_shortcutLabel = new QLabel(item.shortcutText, this);
    m_shortcutLabel->setObjectName(QStringLiteral("ZorPopupMenuItemShortcutLabel"));
    m_shortcutLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    layout->addWidget(m_iconLabel);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_shortcutLabel);
}

void ZorPopupMenuItem::restyle()
{
    refreshVisualState();
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ZorPopupMenuItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    // The Qt property of the same name is what style sheets select on.
    m_selected = selected;
    restyle();
}

void ZorPopupMenuItem::setBlocked(bool blocked)
{
    if (m_blocked == blocked)
        return;
    m_blocked = blocked;
    restyle();
}

void ZorPopupMenuItem::refreshVisualState()
{
    const QString sheet = m_blocked    ? QStringLiteral("color: rgba(90, 90, 90, 230);")
                          : m_selected ? QStringLiteral("color: white;")
                                       : QString();
    for (QLabel *label : {m_shortcutLabel, m_titleLabel, m_iconLabel})
        label->setStyleSheet(sheet);
}
