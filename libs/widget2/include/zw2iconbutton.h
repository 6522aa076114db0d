#pragma once

// The kit's square, borderless glyph button.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QPainterPath>
#include <memory>

class QPropertyAnimation;

namespace ZorWidget2 {

namespace Internal {
class ButtonBehaviour;
}

class ZORWIDGET2_EXPORT IconButton : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QChar iconChar READ iconChar WRITE setIconChar)
    Q_PROPERTY(double interactionProgress READ interactionProgress WRITE setInteractionProgress)
public:
    explicit IconButton(QWidget *parent = nullptr);
    explicit IconButton(const QChar &iconChar, QWidget *parent = nullptr);
    ~IconButton() override;

    QChar iconChar() const { return m_iconChar; }
    void setIconChar(const QChar &ch);
    void click();
    bool isFocusVisible() const;
    // The size the glyph outline was last built at; -1 before the first paint.
    double cachedGlyphSize() const { return m_cachedGlyphSize; }

    double interactionProgress() const { return m_interactionProgress; }
    void setInteractionProgress(double progress);
    void clearPressState();
    void updateMetrics();
    void updateInteractionState();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sigClicked();

protected:
    void onPixelRatioChanged() override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPropertyAnimation *m_animation;
    QPainterPath m_iconPath;
    QChar m_iconChar;
    double m_cachedGlyphSize = -1;
    double m_interactionProgress = 0;
    std::unique_ptr<Internal::ButtonBehaviour> m_behaviour;
};

ZORWIDGET2_EXPORT void EnsureIconButtonAccessibility();

} // namespace ZorWidget2
