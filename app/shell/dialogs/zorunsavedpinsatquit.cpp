#include "zorunsavedpinsatquit.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QString tr(const char *text, int count = -1)
{
    return QCoreApplication::translate("ZorUnsavedPinsAtQuit", text, nullptr, count);
}

const char *nameOf(ZorUnsavedPinsAtQuit::Answer answer)
{
    switch (answer) {
    case ZorUnsavedPinsAtQuit::Answer::NothingUnsaved:
        return "nothing unsaved";
    case ZorUnsavedPinsAtQuit::Answer::Written:
        return "written meanwhile";
    case ZorUnsavedPinsAtQuit::Answer::Wait:
        return "wait";
    case ZorUnsavedPinsAtQuit::Answer::SavedElsewhere:
        return "saved elsewhere";
    case ZorUnsavedPinsAtQuit::Answer::QuitAnyway:
        return "quit anyway";
    }
    return "?";
}

} // namespace

ZorUnsavedPinsAtQuit::Answer ZorUnsavedPinsAtQuit::ask(const Ports &ports)
{
    const int unsaved = ports.unsaved ? ports.unsaved() : 0;
    if (unsaved <= 0)
        return Answer::NothingUnsaved;
    qWarning("[ZorUnsavedPinsAtQuit] quit with %d pin changes unsaved: asking", unsaved);
    Answer answer = Answer::Wait;
    for (;;) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Zorbel"),
                        tr("Pins are not saved yet: the disk does not take them (%n changes waiting).", unsaved));
        box.setInformativeText(
            tr("Zorbel can keep running and save them as soon as the disk has room again, or save the pins' "
               "pictures to another folder now. If it quits now, the pins may be lost."));
        QPushButton *wait = box.addButton(tr("Wait"), QMessageBox::RejectRole);
        QPushButton *elsewhere = box.addButton(tr("Save pictures elsewhere…"), QMessageBox::ActionRole);
        QPushButton *quit = box.addButton(tr("Quit anyway"), QMessageBox::DestructiveRole);
        box.setDefaultButton(wait);
        box.setEscapeButton(wait);
        bool written = false;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &box, [&] {
            if (ports.unsaved() > 0)
                return;
            written = true;
            box.done(0);
        });
        check.start(kCheckIntervalMs);
        box.exec();
        if (written) {
            answer = Answer::Written;
        } else if (box.clickedButton() == quit) {
            answer = Answer::QuitAnyway;
        } else if (box.clickedButton() == elsewhere) {
            if (!ports.saveElsewhere || !ports.saveElsewhere())
                continue;
            answer = Answer::SavedElsewhere;
        } else {
            answer = Answer::Wait;
        }
        break;
    }
    qWarning("[ZorUnsavedPinsAtQuit] answer: %s", nameOf(answer));
    return answer;
}
