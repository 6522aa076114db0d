#include "zorscratchsettings.h"

#include <QFile>
#include <QSettings>

void ZorEndScratchSettings(QSettings &settings)
{
    const QString path = settings.fileName();
    QFile::remove(path);
    // Read again, the file is gone: Qt empties what it held of it, and a
    // file held empty is dropped, not kept, as its last QSettings ends.
    settings.sync();
    // Changes a failed write left pending were written again by that sync.
    if (QFile::exists(path)) {
        QFile::remove(path);
        settings.sync();
    }
}
