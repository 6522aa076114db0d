#pragma once

// A stable identifier of this computer and fixed facts about this build.

#include "zorutils_export.h"

#include <QString>

class ZORUTILS_EXPORT ZorDeviceInfo
{
public:
    // Built on the first call, after the local store is initialised.
    static ZorDeviceInfo *instance();

    QString devID() const { return m_devID; }
    QString system() const;
    QString systemArch() const;
    int packageType() const;
    // The ending of the upgrade archive's file name.
    QString packageSuffix() const;

    // Takes the machine's own identifier; public for tests.
    explicit ZorDeviceInfo(const QString &machineId);

private:
    QString m_devID;
    QString m_systemVersion;
};

ZORUTILS_EXPORT QString ZorVersion();
// The version in exactly three dot-separated parts ("1.2" -> "1.2.0").
ZORUTILS_EXPORT QString ZorVersion3Part(QString version = QString());
