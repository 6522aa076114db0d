#pragma once

// A split button for tool bars: a square main button showing the glyph of
// the current entry (it toggles on and off) and a narrow dropdown button
// that opens a menu of entries with glyph, title and shortcut text. It
// writes its own style sheets from its colour and size properties; an
// invalid colour falls back to a theme colour or to one derived from
// another property.

#include "zorwidget_export.h"

#include <QColor>
#include <QList>
#include <QVariant>
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;

struct ZORWIDGET_EXPORT ZorMenuItem
{
    QVariant id;
    QChar iconChar;
    QString title;
    QString shortcutText;
    bool operator==(const ZorMenuItem &other) const
    {
        return id == other.id && iconChar == other.iconChar && title == other.title &&
               shortcutText == other.shortcutText;
    }
};

class ZORWIDGET_EXPORT ZorPopupMenuButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor iconBackgroundColor READ iconBackgroundColor WRITE setIconBackgroundColor)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
    Q_PROPERTY(QColor iconHoverBackgroundColor READ iconHoverBackgroundColor WRITE setIconHoverBackgroundColor)
    Q_PROPERTY(QColor iconHoverColor READ iconHoverColor WRITE setIconHoverColor)
    Q_PROPERTY(QColor iconCheckedBackgroundColor READ iconCheckedBackgroundColor WRITE setIconCheckedBackgroundColor)
    Q_PROPERTY(QColor iconCheckedColor READ iconCheckedColor WRITE setIconCheckedColor)
    Q_PROPERTY(int buttonSize READ buttonSize WRITE setButtonSize)
    Q_PROPERTY(int borderRadius READ borderRadius WRITE setBorderRadius)
    Q_PROPERTY(int iconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(QColor dropdownBackgroundColor READ dropdownBackgroundColor WRITE setDropdownBackgroundColor)
    Q_PROPERTY(QColor dropdownHoverBackgroundColor READ dropdownHoverBackgroundColor WRITE setDropdownHoverBackgroundColor)
    Q_PROPERTY(QColor dropdownCheckedBackgroundColor READ dropdownCheckedBackgroundColor WRITE setDropdownCheckedBackgroundColor)
    Q_PROPERTY(QColor dropdownIconColor READ dropdownIconColor WRITE setDropdownIconColor)
    Q_PROPERTY(QColor dropdownHoverIconColor READ dropdownHoverIconColor WRITE setDropdownHoverIconColor)
    Q_PROPERTY(QColor dropdownCheckedIconColor READ dropdownCheckedIconColor WRITE setDropdownCheckedIconColor)
    Q_PROPERTY(QColor menuBackgroundColor READ menuBackgroundColor WRITE setMenuBackgroundColor)
    Q_PROPERTY(QColor menuTextColor READ menuTextColor WRITE setMenuTextColor)
    Q_PROPERTY(QColor menuIconColor READ menuIconColor WRITE setMenuIconColor)
    Q_PROPERTY(QColor menuShortcutColor READ menuShortcutColor WRITE setMenuShortcutColor)
    Q_PROPERTY(QColor menuHoverBackgroundColor READ menuHoverBackgroundColor WRITE setMenuHoverBackgroundColor)
    Q_PROPERTY(QColor menuHoverTextColor READ menuHoverTextColor WRITE setMenuHoverTextColor)
    Q_PROPERTY(QColor menuHoverIconColor READ menuHoverIconColor WRITE setMenuHoverIconColor)
    Q_PROPERTY(QColor menuHoverShortcutColor READ menuHoverShortcutColor WRITE setMenuHoverShortcutColor)
    Q_PROPERTY(QColor menuSelectedBackgroundColor READ menuSelectedBackgroundColor WRITE setMenuSelectedBackgroundColor)
    Q_PROPERTY(QColor menuSelectedTextColor READ menuSelectedTextColor WRITE setMenuSelectedTextColor)
    Q_PROPERTY(QColor menuSelectedIconColor READ menuSelectedIconColor WRITE setMenuSelectedIconColor)
    Q_PROPERTY(QColor menuSelectedShortcutColor READ menuSelectedShortcutColor WRITE setMenuSelectedShortcutColor)
    Q_PROPERTY(int menuBorderRadius READ menuBorderRadius WRITE setMenuBorderRadius)
    Q_PROPERTY(int menuItemBorderRadius READ menuItemBorderRadius WRITE setMenuItemBorderRadius)
    Q_PROPERTY(int menuPaddingVertical READ menuPaddingVertical WRITE setMenuPaddingVertical)
    Q_PROPERTY(int menuPaddingHorizontal READ menuPaddingHorizontal WRITE setMenuPaddingHorizontal)
    Q_PROPERTY(int menuItemPaddingTop READ menuItemPaddingTop WRITE setMenuItemPaddingTop)
    Q_PROPERTY(int menuItemPaddingBottom READ menuItemPaddingBottom WRITE setMenuItemPaddingBottom)
    Q_PROPERTY(int menuItemPaddingLeft READ menuItemPaddingLeft WRITE setMenuItemPaddingLeft)
    Q_PROPERTY(int menuItemPaddingRight READ menuItemPaddingRight WRITE setMenuItemPaddingRight)
    Q_PROPERTY(int menuSpacing READ menuSpacing WRITE setMenuSpacing)
public:
    class MenuItemWidget;

    explicit ZorPopupMenuButton(QWidget *parent = nullptr);
    ~ZorPopupMenuButton() override;

    void setMenuItems(const QList<ZorMenuItem> &items);
    void createMenu();
    void updateMainButtonDisplay();
    void setCurrentId(const QVariant &id);
    QVariant getCurrentValue() const { return m_currentId; }
    QVariant selectedId() const { return m_selectedId; }
    void setSelected(const QVariant &id);
    void clearSelected();
    ZorMenuItem *findMenuItem(const QVariant &id);
    void setMainButtonChecked(bool on);
    bool isMainButtonChecked() const { return m_mainButtonChecked; }
    QMenu *menu() const { return m_menu; }
    QPushButton *mainButton() const { return m_mainButton; }
    QPushButton *dropdownButton() const { return m_dropdownButton; }
    // Where the menu opens, for a menu of the given size and a screen area.
    QPoint menuPosition(const QSize &menuSize, const QRect &available) const;

    QColor iconBackgroundColor() const { return m_iconBackgroundColor; }
    void setIconBackgroundColor(const QColor &value);
    QColor iconColor() const { return m_iconColor; }
    void setIconColor(const QColor &value);
    QColor iconHoverBackgroundColor() const { return m_iconHoverBackgroundColor; }
    void setIconHoverBackgroundColor(const QColor &value);
    QColor iconHoverColor() const { return m_iconHoverColor; }
    void setIconHoverColor(const QColor &value);
    QColor iconCheckedBackgroundColor() const { return m_iconCheckedBackgroundColor; }
    void setIconCheckedBackgroundColor(const QColor &value);
    QColor iconCheckedColor() const { return m_iconCheckedColor; }
    void setIconCheckedColor(const QColor &value);
    int buttonSize() const { return m_buttonSize; }
    void setButtonSize(int value);
    int borderRadius() const { return m_borderRadius; }
    void setBorderRadius(int value);
    int iconSize() const { return m_iconSize; }
    void setIconSize(int value);
    QColor dropdownBackgroundColor() const { return m_dropdownBackgroundColor; }
    void setDropdownBackgroundColor(const QColor &value);
    QColor dropdownHoverBackgroundColor() const { return m_dropdownHoverBackgroundColor; }
    void setDropdownHoverBackgroundColor(const QColor &value);
    QColor dropdownCheckedBackgroundColor() const { return m_dropdownCheckedBackgroundColor; }
    void setDropdownCheckedBackgroundColor(const QColor &value);
    QColor dropdownIconColor() const { return m_dropdownIconColor; }
    void setDropdownIconColor(const QColor &value);
    QColor dropdownHoverIconColor() const { return m_dropdownHoverIconColor; }
    void setDropdownHoverIconColor(const QColor &value);
    QColor dropdownCheckedIconColor() const { return m_dropdownCheckedIconColor; }
    void setDropdownCheckedIconColor(const QColor &value);
    QColor menuBackgroundColor() const { return m_menuBackgroundColor; }
    void setMenuBackgroundColor(const QColor &value);
    QColor menuTextColor() const { return m_menuTextColor; }
    void setMenuTextColor(const QColor &value);
    QColor menuIconColor() const { return m_menuIconColor; }
    void setMenuIconColor(const QColor &value);
    QColor menuShortcutColor() const { return m_menuShortcutColor; }
    void setMenuShortcutColor(const QColor &value);
    QColor menuHoverBackgroundColor() const { return m_menuHoverBackgroundColor; }
    void setMenuHoverBackgroundColor(const QColor &value);
    QColor menuHoverTextColor() const { return m_menuHoverTextColor; }
    void setMenuHoverTextColor(const QColor &value);
    QColor menuHoverIconColor() const { return m_menuHoverIconColor; }
    void setMenuHoverIconColor(const QColor &value);
    QColor menuHoverShortcutColor() const { return m_menuHoverShortcutColor; }
    void setMenuHoverShortcutColor(const QColor &value);
    QColor menuSelectedBackgroundColor() const { return m_menuSelectedBackgroundColor; }
    void setMenuSelectedBackgroundColor(const QColor &value);
    QColor menuSelectedTextColor() const { return m_menuSelectedTextColor; }
    void setMenuSelectedTextColor(const QColor &value);
    QColor menuSelectedIconColor() const { return m_menuSelectedIconColor; }
    void setMenuSelectedIconColor(const QColor &value);
    QColor menuSelectedShortcutColor() const { return m_menuSelectedShortcutColor; }
    void setMenuSelectedShortcutColor(const QColor &value);
    int menuBorderRadius() const { return m_menuBorderRadius; }
    void setMenuBorderRadius(int value);
    int menuItemBorderRadius() const { return m_menuItemBorderRadius; }
    void setMenuItemBorderRadius(int value);
    int menuPaddingVertical() const { return m_menuPaddingVertical; }
    void setMenuPaddingVertical(int value);
    int menuPaddingHorizontal() const { return m_menuPaddingHorizontal; }
    void setMenuPaddingHorizontal(int value);
    int menuItemPaddingTop() const { return m_menuItemPaddingTop; }
    void setMenuItemPaddingTop(int value);
    int menuItemPaddingBottom() const { return m_menuItemPaddingBottom; }
    void setMenuItemPaddingBottom(int value);
    int menuItemPaddingLeft() const { return m_menuItemPaddingLeft; }
    void setMenuItemPaddingLeft(int value);
    int menuItemPaddingRight() const { return m_menuItemPaddingRight; }
    void setMenuItemPaddingRight(int value);
    int menuSpacing() const { return m_menuSpacing; }
    void setMenuSpacing(int value);

Q_SIGNALS:
    void sigMainButtonClicked(const QVariant &value);
    void sigItemSelected(const QVariant &value);
    void sigItemUnselected(const QVariant &value);

public Q_SLOTS:
    void onMainButtonClicked();
    void onDropdownButtonClicked();
    void onMenuActionTriggered(QAction *action);

private:
    QList<ZorMenuItem> m_items;
    QVariant m_currentId;
    QVariant m_selectedId;
    QMenu *m_menu = nullptr;
    QPushButton *m_mainButton = nullptr;
    QPushButton *m_dropdownButton = nullptr;
    bool m_mainButtonChecked = true;
    QColor m_iconBackgroundColor = QColor("#f9f9f9");
    QColor m_iconColor = QColor("#18181c");
    QColor m_iconHoverBackgroundColor = QColor("#efeff0");
    QColor m_iconHoverColor = QColor("#19191e");
    QColor m_iconCheckedBackgroundColor = QColor("#0685f7");
    QColor m_iconCheckedColor = QColor("#ffffff");
    int m_buttonSize = 28;
    int m_borderRadius = 4;
    int m_iconSize = 16;
    QColor m_dropdownBackgroundColor = QColor("#f9f9f9");
    QColor m_dropdownHoverBackgroundColor = QColor("#efeff0");
    QColor m_dropdownCheckedBackgroundColor = QColor("#ebebeb");
    QColor m_dropdownIconColor = QColor("#6e6e77");
    QColor m_dropdownHoverIconColor = QColor("#797982");
    QColor m_dropdownCheckedIconColor = QColor("#84848d");
    QColor m_menuBackgroundColor = QColor("#ffffff");
    QColor m_menuTextColor = QColor("#18181c");
    QColor m_menuIconColor = QColor("#71717a");
    QColor m_menuShortcutColor = QColor("#7c7c85");
    QColor m_menuHoverBackgroundColor = QColor("#efeff0");
    QColor m_menuHoverTextColor = QColor("#18181c");
    QColor m_menuHoverIconColor = QColor("#7c7c85");
    QColor m_menuHoverShortcutColor = QColor("#878790");
    QColor m_menuSelectedBackgroundColor = QColor("#0685f7");
    QColor m_menuSelectedTextColor = QColor("#ffffff");
    QColor m_menuSelectedIconColor = QColor("#ffffff");
    QColor m_menuSelectedShortcutColor = QColor("#ffffff");
    int m_menuBorderRadius = 4;
    int m_menuItemBorderRadius = 6;
    int m_menuPaddingVertical = 5;
    int m_menuPaddingHorizontal = 5;
    int m_menuItemPaddingTop = 9;
    int m_menuItemPaddingBottom = 9;
    int m_menuItemPaddingLeft = 8;
    int m_menuItemPaddingRight = 8;
    int m_menuSpacing = 0;
};
