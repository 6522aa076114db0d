#include "programmanage.h"

#include "zorfileutils.h"
#include "zorprogrammanage.h"

#include <QtGlobal>

void ProgramManage::restart()
{
    ZorProgramManage *manager = ZorProgramManage::instance();
    if (!manager) {
        qWarning("[ProgramManage::restart] No lifecycle manager: the program keeps running");
        return;
    }
    manager->restart(false);
}

void ProgramManage::runBeforeExit()
{
    cleanTempFiles();
    if (ZorProgramManage::instance())
        ZorProgramManage::runBeforeExit();
}
