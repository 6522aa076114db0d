#pragma once

// What the running program answers a second start about its arguments: why
// their script failed or was stopped (empty when it did not), and what the
// script printed (its console lines, then its value).

#include <QString>

struct ZorSecondStartVerdict
{
    // A bare error text is a verdict of its own.
    ZorSecondStartVerdict(const QString &errorText = QString()) : error(errorText) {}

    QString error;
    QString output;
    // Error or output was cut to fit the answer's size.
    bool cut = false;
};
