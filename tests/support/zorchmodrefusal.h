#pragma once

// While one lives, chmod, fchmod and fchmodat of this process fail with the
// answer given, as on a file system without modes (fusefat: ENOSYS, vfat:
// EPERM, other FUSE: EOPNOTSUPP); only in a test run with the syscall shim
// preloaded (zor_add_test_without_modes), which shimLoaded() tells. Set
// around the road under test, so the test's own folders (QTemporaryDir sets
// their mode) are made as usual.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class ZorChmodRefusal
{
public:
    explicit ZorChmodRefusal(const QByteArray &answer) { qputenv("ZOR_SHIM_CHMOD", answer); }
    ~ZorChmodRefusal() { qunsetenv("ZOR_SHIM_CHMOD"); }
    ZorChmodRefusal(const ZorChmodRefusal &) = delete;
    ZorChmodRefusal &operator=(const ZorChmodRefusal &) = delete;

    static bool shimLoaded() { return qgetenv("LD_PRELOAD").contains("ZorSyscallShim"); }
    // The answers of file systems without modes.
    static QList<QByteArray> modelessAnswers() { return {"enosys", "eperm", "eopnotsupp"}; }
};
