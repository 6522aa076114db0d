#pragma once

// The kit's theme singleton: light and dark records tinted by one accent
// colour, the kit font, the UI scale factor and the animation switch.

#include "zorwidget2_export.h"
#include "zw2semantictheme.h"

#include <QFont>
#include <QList>
#include <QObject>

class QWidget;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT ThemeControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double uiScaleFactor READ uiScaleFactor WRITE setUiScaleFactor NOTIFY sigUiScaleFactorChanged)
public:
    enum ColorThemeMode { Light = 0, Dark = 1 };
    Q_ENUM(ColorThemeMode)

    static ThemeControl *instance();

    const SemanticTheme &currentColorTheme() const;
    const SemanticTheme &colorTheme(ColorThemeMode mode) const;
    // The record the widget paints with: that of its nearest base window.
    const SemanticTheme &colorTheme(const QWidget *widget) const;

    ColorThemeMode currentThemeMode() const { return m_mode; }
    void setThemeMode(ColorThemeMode mode);

    QColor accentColor() const { return m_accent; }
    void setAccentColor(const QColor &color);

    const QFont &currentFont() const { return m_font; }
    void setFont(const QFont &font);

    double uiScaleFactor() const { return m_uiScaleFactor; }
    void setUiScaleFactor(double factor);

    bool animationEnable() const { return m_animationEnable; }
    void setAnimationEnable(bool enable);

    void addWindowToManage(QWidget *window);
    void removeWindowFromManage(QWidget *window);
    bool isWindowManaged(const QWidget *window) const;
    void refreshAllWindows();

    void applyAccentColor();
    void applyAccentColor(SemanticTheme &theme, ColorThemeMode mode) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void sigThemeChanged();
    void sigFontChanged(QFont font);
    void sigUiScaleFactorChanged(double factor);
    void sigAnimationEnableChanged(bool enabled);

private:
    ThemeControl();

    ColorThemeMode m_mode = Light;
    QList<QWidget *> m_windows;
    SemanticTheme m_light;
    SemanticTheme m_dark;
    QColor m_accent;
    QFont m_font;
    bool m_animationEnable = true;
    double m_uiScaleFactor = 1.0;
};

} // namespace ZorWidget2
