#pragma once

// Connects the program to the tutorial library: registers the program's
// callbacks (feature shortcuts, floating ball, start at login), forwards
// every reported feature use to the tutorial's usage record one event-loop
// turn later, and reports the use of features whose windows show (pins,
// text, table and translation results). One controller, owned by the
// application object; its destructor undoes every registration.

#include "zortutorialfeature.h"

#include <QJsonObject>
#include <QObject>

class TutorialController : public QObject
{
    Q_OBJECT
public:
    explicit TutorialController(QObject *parent = nullptr);
    ~TutorialController() override;

    // The feature a shown window of this class stands for; NoFeature when none.
    static ZorTutorial::Feature featureForShownObject(const QObject *object);
    // The properties every event of a tutorial run carries.
    static QJsonObject analyticsBaseProperties();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
