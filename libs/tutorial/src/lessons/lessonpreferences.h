#pragma once

// Two desktop settings the lessons let the user settle through the host's
// callbacks: start at login (written when the page is finished) and the
// floating ball (written at every flip).

#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace ZorWidget2 {
class SwitchToggle;
}

namespace ZorTutorial {

class ZORBELTUTORIAL_TESTS_EXPORT StartupPreference : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit StartupPreference(QWidget *parent = nullptr);

    void refresh();
    // Writes the switch state unless that very value was already saved.
    bool apply();
    // With the switch on, saves and hides the row; off writes nothing.
    void finishPage();
    void reset();
    void updateText();
    void updateMetrics();
    ZorWidget2::SwitchToggle *toggle() const { return switchToggle; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    QLabel *label;
    ZorWidget2::SwitchToggle *switchToggle;
    QHBoxLayout *layout;
    bool finished = false;
    bool saved = false;
    bool savedValue = true;
};

class ZORBELTUTORIAL_TESTS_EXPORT FloatingBallPreference : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit FloatingBallPreference(QWidget *parent = nullptr);

    // Shows the host's value without writing.
    void refresh();
    void updateText();
    void updateMetrics();
    ZorWidget2::SwitchToggle *toggle() const { return switchToggle; }

Q_SIGNALS:
    void sigChanged(bool enabled, bool saved);
    void sigSizeHintChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    void onToggled(bool enabled);

    QLabel *titleLabel;
    QLabel *descriptionLabel;
    QLabel *errorLabel;
    ZorWidget2::SwitchToggle *switchToggle;
    QHBoxLayout *rowLayout;
    QVBoxLayout *mainLayout;
};

} // namespace ZorTutorial
