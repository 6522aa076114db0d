#pragma once

// Connects the program to the tutorial library: registers the program's
// callbacks (feature shortcuts, floating ball, start at login), forwards
// every reported feature use to the tutorial's usage record one event-loop
// turn later, and reports the use of features whose windows show (pins,
// text, table and translation results), and opens the onboarding window.
// One controller, owned by the application object; its destructor undoes
// every registration and closes the window.

#include "zoronboardingwindow.h"
#include "zortutorialfeature.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

class TutorialController : public QObject
{
    Q_OBJECT
public:
    explicit TutorialController(QObject *parent = nullptr);
    ~TutorialController() override;

    // Makes the application object create the controller and open the
    // window at the end of the delayed start of a first run.
    static void connectToShell();

    // Opens the onboarding window with a new run record, centred on the
    // screen under the pointer, or brings the open one to the front. Without
    // a registered window it only logs.
    void show();
    ZorTutorial::OnboardingWindow *window() const { return m_window; }

    // The feature a shown window of this class stands for; NoFeature when none.
    static ZorTutorial::Feature featureForShownObject(const QObject *object);
    // The properties every event of a tutorial run carries.
    static QJsonObject analyticsBaseProperties();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWindow();

    // Deletes itself on close.
    QPointer<ZorTutorial::OnboardingWindow> m_window;
};
