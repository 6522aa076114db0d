#include "zoractionapproval.h"

#include "zorbelaction.h"
#include "zorbelscript.h"
#include "zorlocalstorage.h"

#include <QCryptographicHash>
#include <QMessageBox>

namespace {

const char kApprovalGroup[] = "ActionApproval/";

bool askWithMessageBox(const QJsonObject &record)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Run imported action?"),
                    QObject::tr("The action \"%1\" was imported or synced and has not run on this computer "
                                "before. Run its script?")
                        .arg(ZorbelActionConf::title(record)),
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setDetailedText(ZorbelActionConf::script(record));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

ZorActionApproval::Asker &asker()
{
    static ZorActionApproval::Asker current = askWithMessageBox;
    return current;
}

bool isBuiltInPreset(const QJsonObject &record)
{
    if (!ZorbelActionConf::isSystemAction(record) || ZorbelActionConf::type(record) != ZorbelActionConf::InlineScript)
        return false;
    for (const ZorbelScriptPreset *row = ZorbelScript::ZorbelPresetList; row->name; ++row) {
        if (row->script && ZorbelActionConf::script(record) == QString::fromUtf8(row->script))
            return true;
    }
    return false;
}

} // namespace

QString ZorActionApproval::fingerprint(const QJsonObject &record)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(ZorbelActionConf::title(record).toUtf8());
    hash.addData(QByteArray(1, '\0'));
    hash.addData(QByteArray::number(ZorbelActionConf::type(record)));
    hash.addData(QByteArray(1, '\0'));
    hash.addData(ZorbelActionConf::script(record).toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool ZorActionApproval::isApproved(const QJsonObject &record)
{
    return LocalStorage.get(QLatin1String(kApprovalGroup) + fingerprint(record)).toBool();
}

void ZorActionApproval::approve(const QJsonObject &record)
{
    LocalStorage.set(QLatin1String(kApprovalGroup) + fingerprint(record), true);
}

bool ZorActionApproval::mayRun(const QJsonObject &record)
{
    if (isBuiltInPreset(record) || isApproved(record))
        return true;
    if (!asker() || !asker()(record))
        return false;
    approve(record);
    return true;
}

void ZorActionApproval::setAsker(Asker newAsker)
{
    asker() = newAsker ? std::move(newAsker) : Asker(askWithMessageBox);
}
