#pragma once

// The onboarding window's last page: a tilted "Thank you" artwork beside a
// title and a description, a welcome line, and two ways out (start using the
// program, or read more tips). It fades in when shown and only announces
// what the user chose.

#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"
#include "zw2pushbutton.h"

#include <QSvgRenderer>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QPropertyAnimation;
class QSpacerItem;
class QVBoxLayout;

namespace ZorTutorial {

class ZORBELTUTORIAL_TESTS_EXPORT ThankYouArtwork : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit ThankYouArtwork(QWidget *parent = nullptr);

    QFont labelFont() const;
    double logicalWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void onThemeChanged() override;

private:
    QSvgRenderer renderer;
};

class ZORBELTUTORIAL_TESTS_EXPORT ClosingActionButton : public ZorWidget2::PushButton
{
    Q_OBJECT
public:
    enum Role { Primary, Secondary };

    ClosingActionButton(Role role, QWidget *parent = nullptr);

    Role role() const { return buttonRole; }
    QFont textFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Role buttonRole;
};

class ZORBELTUTORIAL_TESTS_EXPORT ClosingPage : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit ClosingPage(QWidget *parent = nullptr);
    ~ClosingPage() override;

    void retranslate();
    void updateMetrics();
    void updateContentSize();
    QGraphicsOpacityEffect *fadeEffect() const { return fade; }
    QPropertyAnimation *fadeAnimation() const { return fadeIn; }

Q_SIGNALS:
    void sigStartRequested();
    void sigLearnMoreRequested();
    void sigSizeHintChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    ZorWidget2::BaseWidget *content;
    ZorWidget2::BaseWidget *header;
    ThankYouArtwork *artwork;
    QLabel *titleLabel;
    QLabel *descriptionLabel;
    QLabel *welcomeLabel;
    ClosingActionButton *startButton;
    ClosingActionButton *learnMoreButton;
    QVBoxLayout *pageLayout;
    QVBoxLayout *contentLayout;
    QHBoxLayout *headerLayout;
    QVBoxLayout *textColumn;
    QSpacerItem *spacers[3];
    QGraphicsOpacityEffect *fade;
    QPropertyAnimation *fadeIn;
};

} // namespace ZorTutorial
