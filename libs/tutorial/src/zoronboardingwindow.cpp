#include "zoronboardingwindow.h"

#include "zormodulepath.h"
#include "zorwindowfocus.h"

#include <QDebug>
#include <QEvent>
#include <QLibrary>
#include <QTimer>

namespace ZorTutorial {

namespace {

OnboardingWindow::Factory &factory()
{
    static OnboardingWindow::Factory instance;
    return instance;
}

// Whether the window's module was loaded or a factory was given otherwise.
bool &moduleSettled()
{
    static bool settled = false;
    return settled;
}

} // namespace

void OnboardingWindow::registerFactory(Factory windowFactory)
{
    moduleSettled() = true;
    factory() = std::move(windowFactory);
}

bool OnboardingWindow::isAvailable()
{
    if (!factory())
        loadWindowModule();
    return bool(factory());
}

// The window's module registers its factory as it loads. Tried once, and
// not after a factory was registered otherwise; it is never unloaded, as the
// windows it makes may live until the process ends.
void OnboardingWindow::loadWindowModule()
{
    if (moduleSettled())
        return;
    moduleSettled() = true;
    QLibrary module(zorModulePath(QStringLiteral("libzorbel-tutorial.so")));
    if (!module.load())
        qWarning().noquote() << "[OnboardingWindow] The tutorial window could not be loaded:" << module.errorString();
}

OnboardingWindow *OnboardingWindow::create(QWidget *parent)
{
    if (!isAvailable())
        return nullptr;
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
