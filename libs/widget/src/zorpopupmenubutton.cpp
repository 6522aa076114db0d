#include "zorpopupmenubutton.h"

#include "zorbelicon.h"
#include "zormonitors.h"
#include "zorscreenpixels.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidgetAction>

namespace {

QColor themeColor(const char *token)
{
    return ZorStyleTheme::instance()->color(QLatin1String(token));
}

QColor orElse(const QColor &value, const QColor &fallback)
{
    return value.isValid() ? value : fallback;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// In the program's icon font, whatever the button's own font: a text font
// has no such glyph, and the system's fallback would draw another font's
// (or none, as fonts come and go).
QPixmap glyphPixmap(QChar glyph, const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = ZorbelIcon::IconFont();
    font.setPixelSize(std::max(1, size));
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(glyph));
    return pixmap;
}

} // namespace

// One menu row: glyph, title and shortcut, coloured by its state.
class ZorPopupMenuButton::MenuItemWidget : public QWidget
{
public:
    struct Colours
    {
        QColor background, glyph, title, shortcut;
    };

    MenuItemWidget(const QString &glyph, const QString &title, const QString &shortcut, const Colours &normal,
                   const QMargins &margins, QWidget *parent)
        : QWidget(parent), m_normal(normal)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(margins);
        layout->setSpacing(8);
        if (!glyph.isEmpty()) {
            m_glyph = new QLabel(glyph, this);
            m_glyph->setFont(ZorbelIcon::IconFont());
            layout->addWidget(m_glyph);
        }
        m_title = new QLabel(title, this);
        layout->addWidget(m_title);
        layout->addStretch();
        if (!shortcut.isEmpty()) {
            m_shortcut = new QLabel(shortcut, this);
            layout->addWidget(m_shortcut);
        }
        m_normal.background = Qt::transparent;
        setMinimumWidth(180);
        updateStyle();
    }
    Colours hover, selectedColours;
    bool selected = false;
    QLabel *shortcutLabel() const { return m_shortcut; }

    void updateStyle()
    {
        const Colours &c = selected ? selectedColours : m_hovered ? hover : m_normal;
        const auto paint = [](QLabel *label, const QColor &colour, const QString &family = QString()) {
            if (label)
                label->setStyleSheet(QString("color: %1; font-size: 13px;%2")
                                         .arg(colour.name(), family.isEmpty() ? QString() : QString(" font-family: \"%1\";").arg(family)));
        };
        paint(m_glyph, c.glyph, ZorbelIcon::IconFont().family());
        paint(m_title, c.title);
        paint(m_shortcut, c.shortcut);
        const QColor background = c.background.isValid() ? c.background : QColor(Qt::transparent);
        setStyleSheet(QString("background-color: %1; border-radius: 4px;").arg(background.name(QColor::HexArgb)));
    }

protected:
    void enterEvent(QEvent *event) override
    {
        m_hovered = true;
        updateStyle();
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovered = false;
        updateStyle();
        QWidget::leaveEvent(event);
    }

private:
    Colours m_normal;
    bool m_hovered = false;
    QLabel *m_glyph = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_shortcut = nullptr;
};

ZorPopupMenuButton::ZorPopupMenuButton(QWidget *parent) : QWidget(parent)
{
    qRegisterMetaType<QAction *>();
    m_mainButton = new QPushButton(this);
    m_mainButton->setCheckable(true);
    m_mainButton->setChecked(true);
    m_mainButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_mainButton->setFixedSize(28, 28);
    m_dropdownButton = new QPushButton(QString(QChar(0x2228)), this);
    m_dropdownButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_dropdownButton->setFixedSize(16, 28);
    setFixedSize(44, 28);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_mainButton);
    layout->addWidget(m_dropdownButton);
    connect(m_mainButton, &QPushButton::clicked, this, &ZorPopupMenuButton::onMainButtonClicked);
    connect(m_dropdownButton, &QPushButton::clicked, this, &ZorPopupMenuButton::onDropdownButtonClicked);
}

ZorPopupMenuButton::~ZorPopupMenuButton()
{
    delete m_menu;
}

void ZorPopupMenuButton::setMenuItems(const QList<ZorMenuItem> &items)
{
    if (items != m_items)
        m_items = items;
    createMenu();
    if (!m_currentId.isValid() && !m_items.isEmpty())
        m_currentId = m_items.first().id;
    updateMainButtonDisplay();
}

ZorMenuItem *ZorPopupMenuButton::findMenuItem(const QVariant &id)
{
    for (ZorMenuItem &item : m_items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

void ZorPopupMenuButton::updateMainButtonDisplay()
{
    if (!m_mainButton)
        return;
    const QColor background = orElse(m_iconBackgroundColor, themeColor("ColorBg0"));
    const QColor glyph = orElse(m_iconColor, themeColor("ColorFg0"));
    const QColor hoverBackground =
        orElse(m_iconHoverBackgroundColor, background.lightness() > 127 ? background.darker(110) : background.lighter(130));
    if (const ZorMenuItem *item = findMenuItem(m_currentId)) {
        if (!item->iconChar.isNull()) {
            const QColor hoverGlyph = orElse(m_iconHoverColor, glyph.lighter(110));
            const QColor checkedGlyph = orElse(m_iconCheckedColor, Qt::white);
            QIcon icon;
            icon.addPixmap(glyphPixmap(item->iconChar, glyph, m_iconSize), QIcon::Normal, QIcon::Off);
            icon.addPixmap(glyphPixmap(item->iconChar, hoverGlyph, m_iconSize), QIcon::Active, QIcon::Off);
            const QPixmap checked = glyphPixmap(item->iconChar, checkedGlyph, m_iconSize);
            icon.addPixmap(checked, QIcon::Normal, QIcon::On);
            icon.addPixmap(checked, QIcon::Active, QIcon::On);
            m_mainButton->setIcon(icon);
            m_mainButton->setIconSize(QSize(m_iconSize, m_iconSize));
            m_mainButton->setText(QString());
        } else {
            m_mainButton->setText(item->title);
            m_mainButton->setIcon(QIcon());
        }
        m_mainButton->setToolTip(item->title);
    }
    const QColor checkedBackground = orElse(m_iconCheckedBackgroundColor, themeColor("ColorMainHover"));
    m_mainButton->setStyleSheet(QString("QPushButton {   background-color: %1;   border: none;   border-radius: %2px;   "
                                        "padding: 2px;}QPushButton:hover {   background-color: %3;}QPushButton:checked "
                                        "{   background-color: %4;}")
                                    .arg(background.name())
                                    .arg(m_borderRadius)
                                    .arg(hoverBackground.name(), checkedBackground.name()));
    const QColor dropdown = orElse(m_dropdownBackgroundColor, background);
    const QColor dropdownHover = orElse(m_dropdownHoverBackgroundColor, hoverBackground);
    const QColor dropdownText = orElse(m_dropdownIconColor, themeColor("ColorFg0"));
    m_dropdownButton->setStyleSheet(QString("QPushButton {   background-color: %1;   border: none;   border-radius: "
                                            "%2px;   padding: 0px;   color: %3;   font-size: 8px;}QPushButton:hover {   "
                                            "background-color: %4;}")
                                        .arg(dropdown.name())
                                        .arg(m_borderRadius)
                                        .arg(dropdownText.name(), dropdownHover.name()));
}

void ZorPopupMenuButton::createMenu()
{
    delete m_menu;
    m_menu = nullptr;
    if (m_items.isEmpty())
        return;
    m_menu = new QMenu(this);
    m_menu->setWindowFlags(m_menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    m_menu->setAttribute(Qt::WA_TranslucentBackground);
    ZorWidget::CutToPaintedBody(m_menu);
    const QColor main = ZorStyleTheme::instance()->mainColor();
    // Main-coloured titles on the light tints: the shade that reads as text.
    const QColor mainText = themeColor("ColorMainText");
    const QColor background = orElse(m_menuBackgroundColor, themeColor("ColorBg0"));
    MenuItemWidget::Colours normal;
    normal.title = orElse(m_menuTextColor, themeColor("ColorFg0"));
    normal.glyph = orElse(m_menuIconColor, normal.title);
    normal.shortcut = orElse(m_menuShortcutColor, normal.title);
    MenuItemWidget::Colours hover;
    hover.background = orElse(m_menuHoverBackgroundColor, withAlpha(themeColor("ColorMainHover"), 0.15));
    hover.title = orElse(m_menuHoverTextColor, mainText);
    hover.glyph = orElse(m_menuHoverIconColor, hover.title);
    hover.shortcut = orElse(m_menuHoverShortcutColor, hover.title);
    MenuItemWidget::Colours selected;
    selected.background = orElse(m_menuSelectedBackgroundColor, withAlpha(main, 0.2));
    selected.title = orElse(m_menuSelectedTextColor, mainText);
    selected.glyph = orElse(m_menuSelectedIconColor, selected.title);
    selected.shortcut = orElse(m_menuSelectedShortcutColor, selected.title);
    m_menu->setStyleSheet(QString("QMenu {   background-color: %1;   border: none;   border-radius: %2px;   padding: "
                                  "%3px %4px;}QMenu::item {   background-color: transparent;   padding: 0px;   margin: "
                                  "2px %4px;}QMenu::indicator {   width: 0px;   height: 0px;}")
                              .arg(background.name())
                              .arg(m_menuBorderRadius)
                              .arg(m_menuPaddingVertical)
                              .arg(m_menuPaddingHorizontal));
    const QMargins margins(m_menuItemPaddingLeft, m_menuItemPaddingTop, m_menuItemPaddingRight,
                           m_menuItemPaddingBottom);
    for (const ZorMenuItem &item : qAsConst(m_items)) {
        auto *row = new MenuItemWidget(item.iconChar.isNull() ? QString() : QString(item.iconChar), item.title,
                                       item.shortcutText, normal, margins, m_menu);
        row->hover = hover;
        row->selectedColours = selected;
        auto *action = new QWidgetAction(m_menu);
        action->setDefaultWidget(row);
        action->setData(item.id);
        action->setCheckable(true);
        action->setProperty("itemValue", item.id);
        action->setProperty("iconChar", QVariant::fromValue(item.iconChar));
        action->setProperty("titleText", item.title);
        action->setProperty("shortcutText", item.shortcutText);
        if (item.id == m_currentId) {
            action->setChecked(true);
            row->selected = true;
            row->updateStyle();
        }
        m_menu->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] {
            onMenuActionTriggered(action);
            if (!m_menu)
                return;
            for (QAction *a : m_menu->actions()) {
                auto *widgetAction = qobject_cast<QWidgetAction *>(a);
                if (auto *r = widgetAction ? static_cast<MenuItemWidget *>(widgetAction->defaultWidget()) : nullptr) {
                    r->selected = a->isChecked();
                    r->updateStyle();
                }
            }
        });
    }
}

void ZorPopupMenuButton::setCurrentId(const QVariant &id)
{
    m_currentId = id;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setSelected(const QVariant &id)
{
    if (m_selectedId == id)
        return;
    if (m_selectedId.isValid())
        emit sigItemUnselected(m_selectedId);
    m_selectedId = id;
    m_currentId = id;
    updateMainButtonDisplay();
    if (id.isValid())
        emit sigItemSelected(id);
}

void ZorPopupMenuButton::clearSelected()
{
    if (!m_selectedId.isValid())
        return;
    const QVariant old = m_selectedId;
    m_selectedId = QVariant();
    emit sigItemUnselected(old);
}

void ZorPopupMenuButton::setMainButtonChecked(bool on)
{
    if (on == m_mainButtonChecked)
        return;
    m_mainButtonChecked = on;
    m_mainButton->setChecked(on);
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setButtonSize(int size)
{
    if (size == m_buttonSize)
        return;
    m_buttonSize = size;
    const int w = std::max(size / 2, 16);
    m_mainButton->setFixedSize(size, size);
    m_dropdownButton->setFixedSize(w, size);
    setFixedSize(w + size, size);
    updateMainButtonDisplay();
}

QPoint ZorPopupMenuButton::menuPosition(const QSize &menuSize, const QRect &available) const
{
    QPoint p = zorGlobalFromWidget(this, QPoint(0, height() + m_menuSpacing));
    if (p.y() + menuSize.height() > available.bottom())
        p = zorGlobalFromWidget(this, QPoint(0, -(menuSize.height() + m_menuSpacing)));
    if (p.x() + menuSize.width() > available.right())
        p.setX(available.right() - menuSize.width());
    p.setX(std::max(p.x(), available.left()));
    return p;
}

void ZorPopupMenuButton::onDropdownButtonClicked()
{
    if (!m_menu)
        return;
    // Through the view the button is seen in: on a bar in the capture's
    // scene, shown by a view per monitor, Qt maps through the first view.
    const QPoint below = zorGlobalFromWidget(this, QPoint(0, height() + m_menuSpacing));
    m_menu->adjustSize();
    const QRect available = ZorMonitors::at(below).available;
    const QPoint at = menuPosition(m_menu->sizeHint(), available);
    QTimer::singleShot(0, m_menu, [menu = m_menu, at] { zorPlaceEmbeddedPopup(menu, at); });
    m_menu->exec(zorPopupPointForGlobal(this, at));
}

void ZorPopupMenuButton::onMainButtonClicked()
{
    m_mainButtonChecked = m_mainButton->isChecked();
    updateMainButtonDisplay();
    if (m_currentId.isValid())
        emit sigMainButtonClicked(m_currentId);
}

void ZorPopupMenuButton::onMenuActionTriggered(QAction *action)
{
    if (!action || !action->data().isValid())
        return;
    const QVariant d = action->data();
    if (m_selectedId.isValid() && m_selectedId != d)
        emit sigItemUnselected(m_selectedId);
    if (m_menu) {
        for (QAction *a : m_menu->actions()) {
            a->setCheckable(true);
            a->setChecked(a->property("itemValue") == d);
        }
        m_menu->update();
    }
    m_selectedId = d;
    m_currentId = d;
    emit sigItemSelected(d);
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setIconBackgroundColor(const QColor &value)
{
    if (m_iconBackgroundColor == value)
        return;
    m_iconBackgroundColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setIconColor(const QColor &value)
{
    if (m_iconColor == value)
        return;
    m_iconColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setIconHoverBackgroundColor(const QColor &value)
{
    if (m_iconHoverBackgroundColor == value)
        return;
    m_iconHoverBackgroundColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setIconHoverColor(const QColor &value)
{
    if (m_iconHoverColor == value)
        return;
    m_iconHoverColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setIconCheckedBackgroundColor(const QColor &value)
{
    if (m_iconCheckedBackgroundColor == value)
        return;
    m_iconCheckedBackgroundColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setIconCheckedColor(const QColor &value)
{
    if (m_iconCheckedColor == value)
        return;
    m_iconCheckedColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setBorderRadius(int value)
{
    if (m_borderRadius == value)
        return;
    m_borderRadius = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setIconSize(int value)
{
    if (m_iconSize == value)
        return;
    m_iconSize = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setDropdownBackgroundColor(const QColor &value)
{
    if (m_dropdownBackgroundColor == value)
        return;
    m_dropdownBackgroundColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setDropdownHoverBackgroundColor(const QColor &value)
{
    if (m_dropdownHoverBackgroundColor == value)
        return;
    m_dropdownHoverBackgroundColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setDropdownCheckedBackgroundColor(const QColor &value)
{
    if (m_dropdownCheckedBackgroundColor == value)
        return;
    m_dropdownCheckedBackgroundColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setDropdownIconColor(const QColor &value)
{
    if (m_dropdownIconColor == value)
        return;
    m_dropdownIconColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setDropdownHoverIconColor(const QColor &value)
{
    if (m_dropdownHoverIconColor == value)
        return;
    m_dropdownHoverIconColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setDropdownCheckedIconColor(const QColor &value)
{
    if (m_dropdownCheckedIconColor == value)
        return;
    m_dropdownCheckedIconColor = value;
    updateMainButtonDisplay();
}

void ZorPopupMenuButton::setMenuBackgroundColor(const QColor &value)
{
    if (m_menuBackgroundColor == value)
        return;
    m_menuBackgroundColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuTextColor(const QColor &value)
{
    if (m_menuTextColor == value)
        return;
    m_menuTextColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuIconColor(const QColor &value)
{
    if (m_menuIconColor == value)
        return;
    m_menuIconColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuShortcutColor(const QColor &value)
{
    if (m_menuShortcutColor == value)
        return;
    m_menuShortcutColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuHoverBackgroundColor(const QColor &value)
{
    if (m_menuHoverBackgroundColor == value)
        return;
    m_menuHoverBackgroundColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuHoverTextColor(const QColor &value)
{
    if (m_menuHoverTextColor == value)
        return;
    m_menuHoverTextColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuHoverIconColor(const QColor &value)
{
    if (m_menuHoverIconColor == value)
        return;
    m_menuHoverIconColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuHoverShortcutColor(const QColor &value)
{
    if (m_menuHoverShortcutColor == value)
        return;
    m_menuHoverShortcutColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuSelectedBackgroundColor(const QColor &value)
{
    if (m_menuSelectedBackgroundColor == value)
        return;
    m_menuSelectedBackgroundColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuSelectedTextColor(const QColor &value)
{
    if (m_menuSelectedTextColor == value)
        return;
    m_menuSelectedTextColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuSelectedIconColor(const QColor &value)
{
    if (m_menuSelectedIconColor == value)
        return;
    m_menuSelectedIconColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuSelectedShortcutColor(const QColor &value)
{
    if (m_menuSelectedShortcutColor == value)
        return;
    m_menuSelectedShortcutColor = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuBorderRadius(int value)
{
    if (m_menuBorderRadius == value)
        return;
    m_menuBorderRadius = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuItemBorderRadius(int value)
{
    if (m_menuItemBorderRadius == value)
        return;
    m_menuItemBorderRadius = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuPaddingVertical(int value)
{
    if (m_menuPaddingVertical == value)
        return;
    m_menuPaddingVertical = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuPaddingHorizontal(int value)
{
    if (m_menuPaddingHorizontal == value)
        return;
    m_menuPaddingHorizontal = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuItemPaddingTop(int value)
{
    if (m_menuItemPaddingTop == value)
        return;
    m_menuItemPaddingTop = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuItemPaddingBottom(int value)
{
    if (m_menuItemPaddingBottom == value)
        return;
    m_menuItemPaddingBottom = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuItemPaddingLeft(int value)
{
    if (m_menuItemPaddingLeft == value)
        return;
    m_menuItemPaddingLeft = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuItemPaddingRight(int value)
{
    if (m_menuItemPaddingRight == value)
        return;
    m_menuItemPaddingRight = value;
    createMenu();
}

void ZorPopupMenuButton::setMenuSpacing(int value)
{
    if (m_menuSpacing == value)
        return;
    m_menuSpacing = value;
}
