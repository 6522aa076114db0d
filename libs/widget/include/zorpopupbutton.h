#pragma once

// A compact value chooser for tool bars: the current value's glyph on a
// checkable icon button (checked: the value is in use) and, for two values
// or more, an arrow button that drops down the whole list with names,
// shortcuts and an "Adjust" entry. Blocked values stay listed but report a
// blocked click instead of being taken.

#include "zorwidget_export.h"

#include "zoriconbutton.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSet>

class QLabel;
class ZorPopupDropdownButton;
class ZorPopupMenuItem;

class ZORWIDGET_EXPORT ZorPopupButton : public QFrame
{
    Q_OBJECT
public:
    struct Item
    {
        QChar icon;
        const char *text = nullptr; // untranslated; translated where shown
        QString shortcutText;
        QString value;
        QKeySequence keySequence;
    };

    struct Params
    {
        QList<Item> items;
        QString value;
        bool showKeySequence = true;
    };

    enum PopupDirection { Down = 0, Up = 1 };

    explicit ZorPopupButton(Params params, QWidget *parent = nullptr);

    QString getCurrentValue() const;
    bool isSelected() const;
    bool isValueBlocked(const QString &value) const { return m_blocked.contains(value); }
    bool setSelected(const QString &value);
    void setUnSelected();
    void setBlockedValues(const QSet<QString> &values);
    void setPreferredPopupDirection(PopupDirection direction);
    void expandMenu();

    ZorIconButton *iconButton() const { return m_iconButton; }
    ZorPopupDropdownButton *dropdownButton() const { return m_dropdown; }

Q_SIGNALS:
    void sigUnSelected(QString value);
    void sigSelected(QString value);
    void sigValueChanged(QString value);
    void sigAdjustClicked();
    void sigBlockedClicked(QString value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void onMainButtonClicked(bool checked);
    void onMenuItemClick(const QString &value);
    void refreshMainButtonIconAndTooltip();
    void refreshBlockedVisualState();
    int indexOf(const QString &value) const;

    ZorIconButton *m_iconButton = nullptr;
    ZorPopupDropdownButton *m_dropdown = nullptr;
    QList<Item> m_items;
    QSet<QString> m_blocked;
    bool m_showKeySequence = true;
};

class ZORWIDGET_EXPORT ZorPopupMenu : public QMenu
{
    Q_OBJECT
public:
    ZorPopupMenu(const QList<ZorPopupButton::Item> &items, QAbstractButton *iconButton,
                 const QSet<QString> &blocked, QWidget *parent = nullptr);
    void setCurrentValue(const QString &value);
    QList<ZorPopupMenuItem *> rows() const { return m_rows; }

Q_SIGNALS:
    void sigMenuItemClicked(QString value);
    void sigAdjustClicked();

private:
    void onMenuItemTriggered(bool checked);

    QList<ZorPopupMenuItem *> m_rows;
};

class ZORWIDGET_EXPORT ZorPopupDropdownButton : public QPushButton
{
    Q_OBJECT
public:
    ZorPopupDropdownButton(const QList<ZorPopupButton::Item> &items, QAbstractButton *iconButton,
                           const QSet<QString> &blocked, QWidget *parent = nullptr);
    ~ZorPopupDropdownButton() override;

    void setPreferredPopupDirection(ZorPopupButton::PopupDirection direction) { m_direction = direction; }
    void setBlockedValues(const QSet<QString> &values);
    bool isMenuOpen() const;
    void setMenuCurrentValue(const QString &value);
    ZorPopupMenu *menu() const { return m_menu; }
    void onClicked(bool checked);

Q_SIGNALS:
    void sigMenuItemClicked(QString value);
    void sigAdjustClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPainterPath m_arrow;
    QSize m_designBox = QSize(14, 24);
    QPointer<ZorPopupMenu> m_menu;
    QList<ZorPopupButton::Item> m_items;
    QSet<QString> m_blocked;
    QAbstractButton *m_iconButton;
    QElapsedTimer m_closedTimer;
    ZorPopupButton::PopupDirection m_direction = ZorPopupButton::Down;
};

class ZORWIDGET_EXPORT ZorPopupMenuItem : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
    Q_PROPERTY(bool blocked READ isBlocked WRITE setBlocked)
public:
    explicit ZorPopupMenuItem(const ZorPopupButton::Item &item, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    bool isBlocked() const { return m_blocked; }
    void setSelected(bool selected);
    void setBlocked(bool blocked);
    void refreshVisualState();
    QString value() const { return m_item.value; }

private:
    void restyle();

    ZorPopupButton::Item m_item;
    bool m_selected = false;
    bool m_blocked = false;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_shortcutLabel = nullptr;
};
