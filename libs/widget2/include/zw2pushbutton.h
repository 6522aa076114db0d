#pragma once

// The kit's text button: five colour statuses, four appearances, animated
// hover and press feedback, a keyboard focus ring and an optional glyph.

#include "zorwidget2_export.h"
#include "zw2basewidget.h"

#include <QPainterPath>
#include <memory>

class QPropertyAnimation;

namespace ZorWidget2 {

namespace Internal {
class ButtonBehaviour;
}

class ZORWIDGET2_EXPORT PushButton : public BaseWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY sigTextChanged)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY sigStatusChanged)
    Q_PROPERTY(double horizontalPadding READ horizontalPadding WRITE setHorizontalPadding)
    Q_PROPERTY(double interactionProgress READ interactionProgress WRITE setInteractionProgress)
public:
    enum Status { Normal = 0, Recommended = 1, Warning = 2, Error = 3, Success = 4 };
    Q_ENUM(Status)
    enum Appearance { Filled = 0, Link = 1, Toolbar = 2, EmbeddedAccent = 3 };
    Q_ENUM(Appearance)

    explicit PushButton(QWidget *parent = nullptr);
    explicit PushButton(const QString &text, QWidget *parent = nullptr);
    PushButton(const QString &text, Status status, QWidget *parent = nullptr);
    ~PushButton() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    Status status() const { return m_status; }
    void setStatus(Status status);
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);
    double horizontalPadding() const { return m_horizontalPadding; }
    void setHorizontalPadding(double padding);
    void setIconChar(QChar ch);
    void setIconRotation(double degrees);
    void click();
    bool isFocusVisible() const;

    double interactionProgress() const { return m_interactionProgress; }
    void setInteractionProgress(double progress);
    void clearPressState();
    void updateMetrics();
    void updateInteractionState();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void sigClicked();
    void sigTextChanged(const QString &text);
    void sigStatusChanged(ZorWidget2::PushButton::Status status);

protected:
    void onPixelRatioChanged() override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void init();
    QFont labelFont() const;

    QPropertyAnimation *m_animation = nullptr;
    QString m_text;
    QChar m_iconChar;
    QPainterPath m_iconPath;
    double m_iconRotation = 0;
    Status m_status = Normal;
    Appearance m_appearance = Filled;
    double m_horizontalPadding = 12;
    double m_interactionProgress = 0;
    int m_lastAutoWidth = -1;
    std::unique_ptr<Internal::ButtonBehaviour> m_behaviour;
};

// Installs, once per process, the accessible interface of push buttons.
ZORWIDGET2_EXPORT void EnsurePushButtonAccessibility();

} // namespace ZorWidget2
