#pragma once

// The kit's rich tooltip: one frameless, click-through window for the whole
// application showing a text and the key badges of a key sequence, placed
// beside its anchor without covering the mouse cursor. The static calls are
// how the rest of the program shows and hides tooltips.

#include "zorwidget2_export.h"
#include "zw2semantictheme.h"

#include <QKeySequence>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>

class QScreen;
class QVariantAnimation;

namespace ZorWidget2 {

class ZORWIDGET2_EXPORT ZorTooltip : public QWidget
{
    Q_OBJECT
public:
    enum class Size { Regular = 0, Compact = 1 };
    Q_ENUM(Size)

    struct KeyItem
    {
        QString text;
        QRectF rect;
        bool separator = false;
    };

    ZorTooltip();
    ~ZorTooltip() override;

    // Application-wide API.
    static void registerApplicationTooltip();
    static void setKeySequence(QWidget *widget, const QKeySequence &sequence);
    static void setSize(QWidget *widget, Size size);
    static void showText(const QPoint &pos, const QString &text, QWidget *widget = nullptr,
                         const QRect &region = QRect(), int msecDisplayTime = -1,
                         const QKeySequence &keySequence = QKeySequence());
    static void hideText();
    static bool isVisible();
    static QString text();

    // The window, driven by the tooltip manager.
    void showFor(const QPoint &pos, const QString &text, QWidget *anchor, const QRect &region,
                 const QKeySequence &keySequence, Size size, const QRect &avoid);
    void refresh();
    void animateVisibility(bool visible, bool animated);
    void dismiss(bool animated);
    double pixelRatio() const;

    bool isHiding() const { return m_hiding; }
    double opacity() const { return m_opacity; }
    QString currentText() const { return m_text; }
    void setCurrentText(const QString &text) { m_text = text; }
    QKeySequence currentKeySequence() const { return m_keySequence; }
    void setCurrentKeySequence(const QKeySequence &sequence) { m_keySequence = sequence; }
    Size currentSize() const { return m_size; }
    void setCurrentSize(Size size) { m_size = size; }
    QPoint requestedPoint() const { return m_point; }
    QRect keptRegion() const { return m_region; }
    void setKeptRegion(const QRect &region) { m_region = region; }
    QRect avoidRect() const { return m_avoid; }
    const QVector<KeyItem> &keyItems() const { return m_keyItems; }
    QRectF textRect() const { return m_textRect; }
    int documentCharacterCount() const { return m_document.characterCount(); }
    // Whether a compositor ran when the tooltip last showed; without one
    // the window is cut to its body and shows and hides at once.
    bool isComposited() const { return m_composited; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QScreen *targetScreen() const;

    QVariantAnimation *m_fade;
    double m_opacity = 0;
    bool m_hiding = false;
    bool m_composited = true;
    QPointer<QWidget> m_anchor;
    QTextDocument m_document;
    QVector<KeyItem> m_keyItems;
    SemanticTheme m_colors;
    QString m_text;
    QKeySequence m_keySequence;
    Size m_size = Size::Regular;
    QPoint m_point;
    QRect m_region;
    QRect m_avoid;
    QRectF m_textRect;
    QFont m_badgeFont;
};

namespace TooltipGeometry {
// Top-left of a window of this size beside the anchor, inside the area and
// clear of the avoided rectangle where it can be.
ZORWIDGET2_EXPORT QPoint Position(const QRect &anchor, const QSize &size, const QRect &available, const QRect &avoid,
                                  int gap);
// The global rectangle the mouse cursor image covers.
ZORWIDGET2_EXPORT QRect CursorRect(QScreen *screen);
} // namespace TooltipGeometry

} // namespace ZorWidget2
