#include "zormissinglibrary.h"

#include "zorlazylibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QSet>

namespace {

QMutex gNoticeMutex;
ZorMissingLibrary::Notice gNotice;
QSet<QString> gToldMessages;

} // namespace

namespace ZorMissingLibrary {

QString missingMessage(std::initializer_list<ZorLazyLibrary *> libraries, const QString &feature,
                       const QString &what)
{
    for (ZorLazyLibrary *library : libraries) {
        std::string error;
        if (zorLoadLazyLibrary(*library, &error))
            continue;
        return QCoreApplication::translate("ZorMissingLibrary", "%1 needs %2 (%3), which could not be loaded: %4")
            .arg(feature, what, QString::fromUtf8(library->soname), QString::fromLocal8Bit(error.c_str()));
    }
    return QString();
}

bool ensure(std::initializer_list<ZorLazyLibrary *> libraries, const QString &feature, const QString &what)
{
    const QString missing = missingMessage(libraries, feature, what);
    if (missing.isEmpty())
        return true;
    tell(missing);
    return false;
}

bool ensureOnce(std::initializer_list<ZorLazyLibrary *> libraries, const QString &feature, const QString &what)
{
    const QString missing = missingMessage(libraries, feature, what);
    if (missing.isEmpty())
        return true;
    tellOnce(missing);
    return false;
}

void tell(const QString &message)
{
    qWarning().noquote() << "[ZorMissingLibrary]" << message;
    Notice notice;
    {
        const QMutexLocker lock(&gNoticeMutex);
        notice = gNotice;
    }
    if (notice)
        notice(QCoreApplication::translate("ZorMissingLibrary", "A library is missing"), message);
}

void tellOnce(const QString &message)
{
    bool first = false;
    {
        const QMutexLocker lock(&gNoticeMutex);
        first = !gToldMessages.contains(message);
        gToldMessages.insert(message);
    }
    if (first)
        tell(message);
    else
        qInfo().noquote() << "[ZorMissingLibrary]" << message;
}

void setNotice(Notice notice)
{
    const QMutexLocker lock(&gNoticeMutex);
    gNotice = std::move(notice);
}

} // namespace ZorMissingLibrary
