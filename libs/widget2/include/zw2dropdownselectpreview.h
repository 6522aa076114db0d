#pragma once

// The floating panel a multi-select dropdown shows while the pointer rests on
// it: one chip per chosen option in wrapping rows, with an arrow to the field.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"
#include "zw2dropdownitem.h"

#include <QPointer>
#include <QVector>

namespace ZorWidget2 {

class FloatingPanelTransition;

class ZORWIDGET2_EXPORT DropdownSelectPreview : public BaseWidget
{
    Q_OBJECT
public:
    struct PreviewChip
    {
        QString text;
        QRectF rect;
    };

    explicit DropdownSelectPreview(QWidget *parent = nullptr);

    void showFor(QWidget *field, const QVector<DropdownItem> &items);
    void hideImmediately();
    void rebuildGeometry();
    const QVector<PreviewChip> &chips() const { return m_chips; }
    QRectF panelRect() const { return m_panelRect; }
    QRectF arrowRect() const { return m_arrowRect; }
    bool isOpenedAbove() const { return m_openedAbove; }
    FloatingPanelTransition *transition() const { return m_transition; }

protected:
    void onPixelRatioChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QFont chipFont() const;

    QVector<DropdownItem> m_items;
    QVector<PreviewChip> m_chips;
    QPointer<QWidget> m_anchor;
    FloatingPanelTransition *m_transition;
    QRectF m_panelRect;
    QRectF m_arrowRect;
    bool m_openedAbove = true;
    bool m_animateHide = true;
};

} // namespace ZorWidget2
