#pragma once

// The command object as a capture sees it: where the capture reports a used
// feature and its end, whether the running command came from a hot key or a
// script, and the capture view's window-local shortcuts. The command object
// registers itself with registerInstance(); until then the reports go
// nowhere, no shortcut is bound, and each query logs one warning.

#include <QJsonObject>
#include <QKeySequence>
#include <QObject>
#include <QSet>
#include <QString>

class QKeyEvent;

class ZorCommandRoute : public QObject
{
    Q_OBJECT
public:
    // The registered command object's route, or the stand-in without one.
    static ZorCommandRoute *instance();
    // Takes ownership; replaces (and deletes) the one before.
    static void registerInstance(ZorCommandRoute *route);
    // Deletes the route; the next instance() is the stand-in again.
    static void release();

    ~ZorCommandRoute() override;

    // A feature of the onboarding catalogue was used (0 screenshot, ...).
    virtual void reportFeatureUsed(int feature);
    virtual void reportScreenShotFinished(const QJsonObject &result);
    // True while the running command started from a global hot key or a script.
    virtual bool startedFromShortcutOrScript() const;

    // The capture view's shortcuts by id: the key and its display text.
    virtual QKeySequence viewShortcut(int id) const;
    virtual QString viewShortcutText(int id) const;
    // Runs the view's shortcut bound to the key; true when it was consumed.
    virtual bool runViewShortcut(const QKeySequence &key, QObject *view, bool isPress);
    // True for an auto-repeat of a view shortcut that refuses repeats.
    virtual bool rejectsViewAutoRepeat(const QKeyEvent *event, bool isPress) const;

protected:
    ZorCommandRoute() = default;

private:
    void warnUnregistered(const char *what) const;

    mutable QSet<QString> m_warned;
};
