#pragma once

// A segmented control (one checkable text segment per option, exactly one
// selected) and a small pill-shaped on/off switch.

#include "zorwidget_export.h"

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

class QPushButton;

class ZORWIDGET_EXPORT ZorToggleButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool equalWidth READ equalWidth WRITE setEqualWidth)
public:
    explicit ZorToggleButton(QWidget *parent = nullptr);
    ZorToggleButton(const QStringList &options, QWidget *parent = nullptr);

    void setOptions(const QStringList &options);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);
    QString currentText() const;
    QPushButton *buttonAt(int index) const;
    int count() const { return m_buttons.size(); }
    bool equalWidth() const { return m_equalWidth; }
    void setEqualWidth(bool equal);
    void setPixelRatio(double ratio);
    double pixelRatio() const { return resolvedPixelRatio(); }
    double resolvedPixelRatio() const;
    void updateLayoutMetrics();
    void updateEqualWidth();
    void updateButtonStates();

Q_SIGNALS:
    void sigCurrentIndexChanged(int index);
    void sigCurrentTextChanged(const QString &text);

public Q_SLOTS:
    void onButtonClicked();

protected:
    bool event(QEvent *event) override;

private:
    QList<QPushButton *> m_buttons;
    int m_currentIndex = -1;
    int m_appliedEqualWidth = -1;
    double m_pixelRatio = -1.0;
    bool m_equalWidth = false;
};

class ZORWIDGET_EXPORT ZorSliderSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ZorSliderSwitch(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
