#pragma once

// A borderless button showing an icon-font glyph followed by a one-line
// title, centred together on a style-sheet background. Its sizes follow the
// pixel ratio; while a menu opened from it is visible it keeps a
// popup-active look.

#include "zorwidget_export.h"

#include <QAbstractButton>
#include <QMap>
#include <QPainterPath>

class QMenu;
class QStyleOption;

// The outlined glyphs of the icon font by code point; only the flat button
// reads it, to decide between the vector outline and a text character.
ZORWIDGET_EXPORT QMap<QChar, QString> iconNameMap();

class ZORWIDGET_EXPORT ZorFlatButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool primary READ isPrimary WRITE setPrimary)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
    Q_PROPERTY(QColor hoverIconColor READ hoverIconColor WRITE setHoverIconColor)
    Q_PROPERTY(QColor pressedIconColor READ pressedIconColor WRITE setPressedIconColor)
    Q_PROPERTY(double iconStrokeWidth READ iconStrokeWidth WRITE setIconStrokeWidth)
public:
    explicit ZorFlatButton(QWidget *parent = nullptr);
    ZorFlatButton(const QChar &glyph, const QString &title, QWidget *parent = nullptr);

    void setIconChar(const QChar &glyph);
    QChar iconChar() const { return m_glyph; }
    void setTitle(const QString &title);
    QString title() const { return text(); }
    void setPrimary(bool primary);
    bool isPrimary() const { return m_primary; }
    void setIconColor(const QColor &color);
    void setHoverIconColor(const QColor &color);
    void setPressedIconColor(const QColor &color);
    QColor iconColor() const { return m_iconColor; }
    QColor hoverIconColor() const { return m_hoverIconColor; }
    QColor pressedIconColor() const { return m_pressedIconColor; }
    void setIconStrokeWidth(double width);
    double iconStrokeWidth() const { return m_iconStrokeWidth; }
    void setPixelRatio(double ratio);
    double pixelRatio() const { return resolvedPixelRatio(); }
    double resolvedPixelRatio() const;
    void applyFixedMetrics();
    int contentWidth(const QFontMetrics &metrics) const;
    QColor currentIconColor(const QStyleOption &option) const;

    void setPopupActive(bool active);
    void watchPopupMenu(QMenu *menu);
    void watchChildPopupMenus();
    bool hasVisibleChildPopupMenu() const;
    void clearPointerState();

    int iconSize() const { return m_iconSize; }
    int gap() const { return m_gap; }
    int horizontalPadding() const { return m_horizontalPadding; }
    int verticalPadding() const { return m_verticalPadding; }
    int fixedHeightValue() const { return m_fixedHeight; }
    // The outline of the last paint; empty when the glyph was drawn as text.
    QPainterPath cachedOutline() const { return m_outline; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void repolish();

    QChar m_glyph;
    QPainterPath m_outline;
    int m_outlineSize = -1;
    int m_iconSize = 0;
    int m_gap = 0;
    int m_horizontalPadding = 0;
    int m_verticalPadding = 0;
    int m_fixedHeight = 0;
    double m_explicitRatio = -1.0;
    bool m_metricsGuard = false;
    bool m_primary = false;
    QColor m_iconColor;
    QColor m_hoverIconColor;
    QColor m_pressedIconColor;
    double m_iconStrokeWidth = 0;
};
