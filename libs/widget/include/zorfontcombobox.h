#pragma once

// A combo box of font families whose open list previews the family under
// the pointer: it announces the family and shows its name, written in that
// family, in a tooltip beside the list.

#include "zorcombobox.h"
#include "zorwidget_export.h"

#include <QListView>
#include <QPointer>
#include <QRect>

class QLabel;

class ZORWIDGET_EXPORT ZorFontListTooltip : public QWidget
{
    Q_OBJECT
public:
    ZorFontListTooltip(QComboBox *comboBox, double pixelRatio, QRect availableArea);
    void updateQSS();
    void displayFontFamily(const QString &family, QPoint rightAnchor, QPoint leftAnchor);
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label = nullptr;
    QComboBox *m_comboBox = nullptr;
    double m_pixelRatio = 1.0;
    QRect m_availableArea;
};

class ZORWIDGET_EXPORT ZorFontListView : public QListView
{
    Q_OBJECT
public:
    ZorFontListView(QComboBox *comboBox, QWidget *parent = nullptr);
    ~ZorFontListView() override;

    QString currentFont() const;
    ZorFontListTooltip *tooltip() const { return m_tooltip; }
    void onMousePosChange(QPoint pos);
    void onCurrentIndexChange(const QModelIndex &index);

Q_SIGNALS:
    void currentFontChanged(const QString &family);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_hoveredRow = -1;
    QPointer<ZorFontListTooltip> m_tooltip;
    QComboBox *m_comboBox = nullptr;
};

class ZORWIDGET_EXPORT ZorFontComboBox : public ZorComboBox
{
    Q_OBJECT
public:
    explicit ZorFontComboBox(QWidget *parent = nullptr, int options = 0);
    QString currentFont() const;
    ZorFontListView *fontView() const { return m_view; }

Q_SIGNALS:
    void currentFontChanged(const QFont &font);

private:
    ZorFontListView *m_view = nullptr;
};
