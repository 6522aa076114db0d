#pragma once

// The bearer-token provider contract. The account library implements it and
// registers a factory with ZorNetwork; a reply creates one provider per
// attempt that needs a token, connects both signals, then calls fetchJWT().
// A provider emits exactly one of the two signals, possibly from inside
// fetchJWT(), and may be deleted at any moment (time-out, abort).

#include "zornetwork_export.h"

#include <QObject>
#include <QString>

class ZORNETWORK_EXPORT ZorNetworkInterfaceFetchJWT : public QObject
{
    Q_OBJECT
public:
    explicit ZorNetworkInterfaceFetchJWT(QObject *parent = nullptr) : QObject(parent) {}

    virtual void fetchJWT() = 0;

Q_SIGNALS:
    void sigJwtFetched(const QString &jwt);
    void sigJwtFetchFailed(const QString &errorString);
};
