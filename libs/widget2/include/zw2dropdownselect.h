#pragma once

// The kit's dropdown field: shows the current choice and a chevron and opens
// a popup list. Single mode holds the chosen option's value; multi mode a bit
// set toggled by the options, with a preview of the chosen ones on hover.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"
#include "zw2dropdownitem.h"

#include <QVector>

class QPropertyAnimation;
class QTimer;

namespace ZorWidget2 {

class DropdownSelectPopup;
class DropdownSelectPreview;

class ZORWIDGET2_EXPORT DropdownSelect : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(qulonglong value READ value WRITE setValue NOTIFY sigValueChanged)
    Q_PROPERTY(double chevronAngle READ chevronAngle WRITE setChevronAngle)
    Q_PROPERTY(double hoverProgress READ hoverProgress WRITE setHoverProgress)
public:
    using SelectMode = DropdownItem::SelectMode;
    static constexpr SelectMode Single = DropdownItem::Single;
    static constexpr SelectMode Multi = DropdownItem::Multi;
    enum Appearance { Default = 0, Filled = 1, Joined = 2 };

    explicit DropdownSelect(SelectMode mode, QWidget *parent = nullptr);

    void addItem(const DropdownItem &item);
    void clearItems();
    void setValue(const qulonglong &value);
    qulonglong value() const { return m_value; }
    void setEmptyTitle(const QString &title);
    QString emptyTitle() const;
    QString displayText() const;
    void setAppearance(Appearance appearance);
    Appearance appearance() const { return m_appearance; }
    SelectMode mode() const { return m_mode; }
    int optionCount() const;
    int selectedCount() const;
    bool isItemSelected(const DropdownItem &item) const;
    bool hasActivatableItems() const;
    void openPopup(bool byKeyboard);
    void setExpanded(bool expanded);
    void showPreview();
    void hidePreview(bool animated);
    void schedulePreview();
    void updateAccessibleDescription();
    double chevronAngle() const { return m_chevronAngle; }
    void setChevronAngle(double angle);
    double hoverProgress() const { return m_hoverProgress; }
    void setHoverProgress(double progress);
    void startHoverTransition(double target);
    DropdownSelectPopup *popup() const { return m_popup; }
    DropdownSelectPreview *preview() const { return m_preview; }
    QTimer *previewTimer() const { return m_previewTimer; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sigValueChanged(const qulonglong &value);
    void sigActionTriggered(qulonglong value);
    void sigSelectionAccepted(qulonglong value);

protected:
    void onPixelRatioChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setValueInternal(quint64 value, bool notify);
    void onItemActivated(int index);
    void onPopupHidden();
    void onPreviewTimeout();
    bool cursorInside() const;

    QVector<DropdownItem> m_items;
    SelectMode m_mode;
    Appearance m_appearance = Default;
    QString m_emptyTitle;
    quint64 m_value = 0;
    DropdownSelectPopup *m_popup;
    DropdownSelectPreview *m_preview;
    QTimer *m_previewTimer;
    QPropertyAnimation *m_chevronAnimation;
    QPropertyAnimation *m_hoverAnimation;
    double m_chevronAngle = 0;
    double m_hoverProgress = 0;
    bool m_expanded = false;
    bool m_hasEmptyTitle = false;
    bool m_focusVisible = false;
    bool m_pressed = false;
    bool m_suppressPreview = false;
};

} // namespace ZorWidget2
