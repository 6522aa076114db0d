#pragma once

// The texts of a demonstration that plays a scene file: its accessible name
// and four step names, kept untranslated and translated in the class's own
// context whenever they are shown.

#include "animationwidget.h"

#include <QCoreApplication>

struct LessonText
{
    const char *context;
    const char *accessibleName;
    const char *steps[4];

    QStringList stepNames() const
    {
        QStringList names;
        for (const char *step : steps)
            names.append(QCoreApplication::translate(context, step));
        return names;
    }

    QString accessibleText() const { return QCoreApplication::translate(context, accessibleName); }

    // Sets the accessible name and the step names in the current language.
    void apply(AnimationWidget *animation) const
    {
        animation->setAccessibleName(accessibleText());
        animation->setStepNames(stepNames());
    }
};
