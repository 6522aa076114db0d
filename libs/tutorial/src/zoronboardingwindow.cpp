#include "zoronboardingwindow.h"

#include "zorwindowfocus.h"

#include <QEvent>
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
    : ZorWidget2::BaseWindow(parent)
{
}

OnboardingWindow::~OnboardingWindow() = default;

void OnboardingWindow::showAndActivate()
{
    if (isMinimized())
        showNormal();
    else
        show();
    scheduleActivation();
}

void OnboardingWindow::scheduleActivation()
{
    if (m_activationScheduled)
        return;
    m_activationScheduled = true;
    QTimer::singleShot(kActivateDelayMs, this, &OnboardingWindow::attemptActivation);
}

void OnboardingWindow::attemptActivation()
{
    if (!isVisible() || isMinimized())
        return;
    raise();
    activateWindow();
    ActivateWindowInForeground(this);
}

void OnboardingWindow::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_activationScheduled = false;
}

} // namespace ZorTutorial
