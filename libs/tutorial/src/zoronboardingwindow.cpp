#include "zoronboardingwindow.h"

#include <QTimer>

namespace ZorTutorial {

namespace {

OnboardingWindow::Factory &factory()
{
    static OnboardingWindow::Factory instance;
    return instance;
}

} // namespace

void OnboardingWindow::registerFactory(Factory windowFactory)
{
    factory() = std::move(windowFactory);
}

bool OnboardingWindow::isAvailable()
{
    return bool(factory());
}

OnboardingWindow *OnboardingWindow::create(QWidget *parent)
{
    const Factory make = factory();
    return make ? make(parent) : nullptr;
}

OnboardingWindow::OnboardingWindow(QWidget *parent)
    : QWidget(parent)
{
}

OnboardingWindow::~OnboardingWindow() = default;

void OnboardingWindow::showAndActivate()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    QTimer::singleShot(kActivateDelayMs, this, [this] {
        raise();
        activateWindow();
    });
}

ShortcutHint::ShortcutHint(QWidget *parent)
    : QWidget(parent)
{
}

ShortcutHint::~ShortcutHint() = default;

} // namespace ZorTutorial
