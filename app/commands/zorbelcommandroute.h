#pragma once

// The command object's side of the capture's route: reports become the
// command object's signals, shortcuts come from the built-in shortcut table.

#include "zorcommandroute.h"

class ZorbelCommandRoute : public ZorCommandRoute
{
    Q_OBJECT
public:
    ZorbelCommandRoute() = default;

    void reportFeatureUsed(int feature) override;
    void reportScreenShotFinished(const QJsonObject &result) override;
    bool startedFromShortcutOrScript() const override;
    QKeySequence viewShortcut(int id) const override;
    QString viewShortcutText(int id) const override;
    bool runViewShortcut(const QKeySequence &key, QObject *view, bool isPress) override;
    bool rejectsViewAutoRepeat(const QKeyEvent *event, bool isPress) const override;
};
