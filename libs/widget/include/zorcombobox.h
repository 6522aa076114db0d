#pragma once

// The kit's combo boxes: the style-sheet drawn base with an owned popup
// window, the variant whose popup fits its items exactly, the multi-select
// box with check boxes, and wheel switching through a box's items.

#include "zorwidget_export.h"

#include <QComboBox>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

class QLineEdit;
class QStyle;
class QListWidget;
class QStyleOptionComboBox;
class QWheelEvent;

// The drop-down the style sheets draw: over the plain Windows style, and
// with `framelessList` its list in a frameless translucent popup of its own,
// cut to what it paints where no compositor runs.
ZORWIDGET_EXPORT void UseStyleSheetDropDown(QComboBox *combo, bool framelessList = true);
// The plain Windows style every style-sheet drop-down is set on: one for the
// application's life. Qt keeps its parse of a base style's default sheet
// until that style is deleted, so a style made per widget costs a parse per
// widget, and one never deleted keeps it (about 17 KB a combo box) for good.
// Widgets share it and never delete it; null before the application exists.
// Set through UseStyleSheetDropDown: every ZorComboBox (the capture's tool
// options among them) and the translate window's combo boxes.
ZORWIDGET_EXPORT QStyle *SharedWindowsStyle();

class ZORWIDGET_EXPORT ZorComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int fixedWidth READ fixedWidth WRITE setFixedWidth)
    Q_PROPERTY(int fixedHeight READ fixedHeight WRITE setFixedHeight)
public:
    // Bit 0 of `options`: wheel events go on to the parent.
    explicit ZorComboBox(QWidget *parent = nullptr, int options = 0, bool keepStandardPopup = false);

    int fixedWidth() const { return m_fixedWidth; }
    int fixedHeight() const { return m_fixedHeight; }
    void setFixedWidth(int width);
    void setFixedHeight(int height);
    void showPopup() override;
    // Wide enough for the widest item's text in the field the style leaves it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    // A box narrower than its text shows the text shortened at its end.
    void paintEvent(QPaintEvent *event) override;

private:
    QSize withRoomForText(QSize hint) const;
    int textRoom(const QStyleOptionComboBox &option) const;

    int m_options = 0;
    int m_fixedWidth = -1;
    int m_fixedHeight = -1;
};

// Its popup takes the top-level window's style sheet and fits its items.
class ZORWIDGET_EXPORT ZorStyledComboBox : public ZorComboBox
{
    Q_OBJECT
public:
    explicit ZorStyledComboBox(QWidget *parent = nullptr);
    void showPopup() override;
};

class ZORWIDGET_EXPORT MultiSelectComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit MultiSelectComboBox(QWidget *parent = nullptr);

    void addItem(const QString &text, const QVariant &userData = QVariant());
    void addItems(const QStringList &texts);
    bool getItemData(int index, bool &checked, QVariant &data) const;
    int findItemByUserData(const QVariant &data) const;
    void setItemChecked(int index, bool checked);
    // The texts of the checked items, never the shortened display text.
    QStringList currentText() const;
    QString displayText() const;
    int count() const;
    void SetPlaceHolderText(const QString &text);
    void ResetSelection();
    QListWidget *listWidget() const { return m_listWidget; }
    QLineEdit *textEdit() const { return m_lineEdit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;
    void hidePopup() override;

    // The clock for the reopen guard (ms since the epoch); tests replace it.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

public Q_SLOTS:
    void clear();
    void setCurrentText(const QStringList &texts);
    void setCurrentText(const QString &text);
    void itemClicked(int index);
    void stateChanged(int state);

Q_SIGNALS:
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSize computeSizeHint(QSize &cache) const;
    QStringList checkedTexts() const;
    qint64 now() const;

    int m_maxTextLength = 16;
    mutable QSize m_minimumSizeCache = QSize(-1, -1);
    mutable QSize m_sizeCache = QSize(-1, -1);
    QListWidget *m_listWidget = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    qint64 m_lastHideTime = 0;
    std::function<qint64()> m_clock;
};

// Lets the wheel step through a combo box's items, at most one step per gap.
class ZORWIDGET_EXPORT ComboBoxWheelSwitcher : public QObject
{
public:
    static void Install(QComboBox *comboBox, int limitGapMs);
    ComboBoxWheelSwitcher(QComboBox *comboBox, int limitGapMs);
    static bool ApplyWheelStep(QComboBox *comboBox, int limitGapMs, QWheelEvent *event);
    // For hosts that receive wheel events elsewhere: steps the switched combo
    // box at the pointer (or above it in the parent chain).
    static bool HandleGlobalWheelEvent(QWheelEvent *event, QWidget *fallbackRoot);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_comboBox;
    int m_limitGap;
};
