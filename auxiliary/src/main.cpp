// ZorbelAuxiliary Upgrade <SourcePath> <UpgradeFile> <Pid>
#include "upgradeinstaller.h"

int main(int argc, char **argv)
{
    return ZorUpgradeInstaller::run(argc, argv);
}
