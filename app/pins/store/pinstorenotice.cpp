#include "pinstorenotice.h"

#include "zorlogsanitizer.h"
#include "zortoastsmessage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QSqlError>

namespace {

QSet<int> gTold;

void show(const QString &message, const char *kind)
{
    qWarning().noquote() << "[PinStoreNotice] pin store notice:" << kind << "-" << ZorLogSanitizer::SafeTextForLog(message);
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

Refusal refusalOf(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return Refusal::None;
    // SQLite's primary result codes (an extended one carries it in its low byte).
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return Refusal::NotRead;
    switch (code) {
    case 1:    // SQLITE_ERROR: a table or column it does not know
    case 11:   // SQLITE_CORRUPT
    case 17:   // SQLITE_SCHEMA
    case 19:   // SQLITE_CONSTRAINT: a newer version's required column
    case 20:   // SQLITE_MISMATCH
    case 24:   // SQLITE_FORMAT
    case 25:   // SQLITE_RANGE
    case 26:   // SQLITE_NOTADB
        return Refusal::Damaged;
    case 5:    // SQLITE_BUSY
    case 6:    // SQLITE_LOCKED
    case 8:    // SQLITE_READONLY
    case 13:   // SQLITE_FULL
        return Refusal::WritesRefused;
    default:   // SQLITE_CANTOPEN, SQLITE_IOERR, SQLITE_PERM, SQLITE_NOMEM, ...
        return Refusal::NotRead;
    }
}

void fileNotRead()
{
    show(tr("The pin store can't be read now; it is left as it is, and pins made now will not come back after a "
            "restart"),
         "not read");
}

void fileSetAside()
{
    // The new name is too long for a notice; docs/components.md names it.
    show(tr("The pin store could not be used; it was set aside in the Data folder and a new one started"),
         "set aside");
}

void fileUnusable()
{
    show(tr("The pin store cannot be used; pins made now will not come back after a restart"), "unusable");
}

void statementFailed(const QSqlError &error)
{
    if (isBusy(error))
        writeRefused(PinStoreWriter::Outcome::Busy);
}

void writeRefused(PinStoreWriter::Outcome outcome, const QString &cause)
{
    if (outcome == PinStoreWriter::Outcome::Written || gTold.contains(int(outcome)))
        return;
    gTold.insert(int(outcome));
    switch (outcome) {
    case PinStoreWriter::Outcome::Busy:
        show(tr("The pin store is in use by another program; pins and their changes are saved once it is free"),
             "busy");
        break;
    case PinStoreWriter::Outcome::ReadOnly:
        show(tr("Pins can't be saved: the data folder is read-only"), "read-only");
        break;
    case PinStoreWriter::Outcome::Full:
        show(tr("Pins can't be saved: the disk is full"), "full");
        break;
    default:
        show(cause.trimmed().isEmpty() ? tr("Pins can't be saved: the pin store refuses the changes")
                                       : tr("Pins can't be saved: %1").arg(cause.trimmed().left(300)),
             "refused");
        break;
    }
}

void changesWritten()
{
    gTold.clear();
}

void changesLeftAtQuit(int count, bool kept, const QStringList &lost)
{
    if (count <= 0)
        return;
    if (kept)
        show(count == 1 ? tr("Pins can't be saved now: a change is kept and saved at the next start")
                        : tr("Pins can't be saved now: %1 changes are kept and saved at the next start").arg(count),
             "kept for the next start");
    else if (!lost.isEmpty())
        show(tr("Pins can't be saved, and are lost: %1").arg(lost.join(QStringLiteral(", "))), "lost");
    else
        show(count == 1 ? tr("Pins can't be saved: a change is lost")
                        : tr("Pins can't be saved: %1 changes are lost").arg(count),
             "lost");
}

void pinsLostAtLastQuit(const QStringList &names)
{
    if (names.isEmpty())
        return;
    show(tr("When the program last ended, these pins could not be saved anywhere and are lost: %1")
             .arg(names.join(QStringLiteral(", "))),
         "lost at the last quit");
}

void pinsLostAtRestore(const QStringList &names)
{
    if (names.isEmpty())
        return;
    show(tr("These pins could not be shown and are gone, their files were not saved: %1")
             .arg(names.join(QStringLiteral(", "))),
         "lost at restore");
}

void pinsLeftUnread(int count, const QString &cause)
{
    if (count <= 0)
        return;
    const QString why = cause.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cause.trimmed());
    show(count == 1 ? tr("A pin could not be shown: a file of it cannot be read now%1. It is left as it is and "
                         "shown again at the next start")
                          .arg(why)
                    : tr("%1 pins could not be shown: files of theirs cannot be read now%2. They are left as they "
                         "are and shown again at the next start")
                          .arg(count)
                          .arg(why),
         "left unread");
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
