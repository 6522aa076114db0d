#include "zorquestion.h"

#include "zormsgbox.h"

#include <QCoreApplication>

ZorAnswer AskWithMsgBox(const ZorQuestion &question)
{
    ZorMsgBox box;
    box.setTitle(question.title);
    box.setMessage(question.message);
    box.setMsgType(ZorMsgBox::Warning);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(QCoreApplication::translate("Zorbel", "Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, question.confirmText, ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, question.cancelText, ZorMsgBox::Normal);
    if (question.place)
        question.place(&box);
    ZorAnswer answer;
    answer.confirmed = box.exec() == 1;
    answer.dontAskAgain = box.isNotAskAgainChecked();
    return answer;
}
