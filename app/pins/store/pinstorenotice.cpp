#include "pinstorenotice.h"

#include "zortoastsmessage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>

namespace {

bool gBusyTold = false;

void show(const QString &message, const char *kind)
{
    qWarning() << "[PinStoreNotice] pin store notice:" << kind;
    ZorToastsMessage::Params params;
    params.type = ZorToastsMessage::Warning;
    params.message = message;
    params.duration = 8000;
    ZorToastsMessage::showMessage(params);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("PinStoreNotice", text);
}

} // namespace

namespace PinStoreNotice {

bool isBusy(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

void fileSetAside()
{
    // The new name is too long for a notice; README names it.
    show(tr("The pin store could not be used; it was set aside in the Data folder and a new one started"),
         "set aside");
}

void fileUnusable()
{
    show(tr("The pin store cannot be used; pins made now will not come back after a restart"), "unusable");
}

void statementFailed(const QSqlError &error)
{
    if (!isBusy(error) || gBusyTold)
        return;
    gBusyTold = true;
    show(tr("The pin store is in use by another program; pins and their changes are saved once it is free"),
         "busy");
}

void changesWritten()
{
    gBusyTold = false;
}

void pinsKeptClosed(int count)
{
    if (count <= 0)
        return;
    show(count == 1 ? tr("A pin could not be shown: a file of it cannot be read. It is kept closed with its marks")
                    : tr("%1 pins could not be shown: files of theirs cannot be read. They are kept closed with their "
                         "marks")
                          .arg(count),
         "kept closed");
}

} // namespace PinStoreNotice
