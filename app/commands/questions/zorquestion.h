#pragma once

// The confirmations of commands: a question with a "Don't ask again" box
// whose answer the caller keeps in the local store.

#include <QString>

#include <functional>

class QDialog;

struct ZorQuestion
{
    QString title;
    QString message;
    QString confirmText;
    QString cancelText;
    // Places the box before it shows (clear of the windows it is about);
    // without it the box centres itself.
    std::function<void(QDialog *)> place;
};

struct ZorAnswer
{
    bool confirmed = false;
    bool dontAskAgain = false;
};

// Shows the question as a modal message box.
ZorAnswer AskWithMsgBox(const ZorQuestion &question);

using ZorAsker = std::function<ZorAnswer(const ZorQuestion &question)>;
