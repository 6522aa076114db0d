#include "ignoredprograms.h"

#include "zorprocessselectdialog.h"
#include "zortoastsmessage.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

namespace IgnoredPrograms {

namespace {

const char kContext[] = "KvConf::ConfWidgetActions";

} // namespace

int count(const QString &list) { return list.split(QLatin1Char(','), Qt::SkipEmptyParts).size(); }

void showCount(QPushButton *button, int count)
{
    button->setText(QCoreApplication::translate(kContext, "Ignore Process List(%1)").arg(count));
    button->setProperty("DangerButton", QVariant());
    button->setProperty("DangerText", QStringLiteral("1"));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

bool choose(const QString &current, QWidget *parent, QString *chosen)
{
    ZorProcessSelectDialog dialog(current, parent);
    QObject::connect(&dialog, &ZorProcessSelectDialog::sigRefreshSucceeded, &dialog, [&dialog] {
        ZorToastsMessage::Params toast;
        toast.type = ZorToastsMessage::Success;
        toast.message = QCoreApplication::translate(kContext, "Refresh successful");
        toast.duration = 2000;
        ZorToastsMessage::showMessage(toast, &dialog);
    });
    if (dialog.exec() != QDialog::Accepted || !dialog.isChanged())
        return false;
    *chosen = dialog.processList();
    return true;
}

} // namespace IgnoredPrograms
