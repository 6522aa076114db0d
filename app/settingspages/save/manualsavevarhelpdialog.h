#pragma once

// The list of variables a save path template may hold. A click on a row
// copies its variable; the window writes into no field itself. One window at
// a time, shared by every save editor, outliving the settings page.

#include "zordialog.h"

namespace KvConf {

class ManualSaveVarHelpDialog : public ZorDialog
{
    Q_OBJECT
public:
    // The window has no parent; the argument is accepted and not used.
    explicit ManualSaveVarHelpDialog(QWidget *parent = nullptr);

private:
    void initUi();
    void fitMonitor();
};

} // namespace KvConf
