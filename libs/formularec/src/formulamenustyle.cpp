#include "formulamenustyle_p.h"
#include "zortranslucency.h"

#include <zorstyletheme.h>

#include <QFile>
#include <QMenu>

QString formulaDialogSheetPath()
{
#ifndef NDEBUG
    const QString developerCopy = QStringLiteral("./res/ZorFormulaRecDialog.qss");
    if (QFile::exists(developerCopy))
        return developerCopy;
#endif
    return QStringLiteral(":/ZorFormulaRec/ZorFormulaRecDialog.qss");
}

void styleFormulaContextMenu(QMenu *menu, double pixelRatio)
{
    ZorWidget::PrepareThemedMenu(menu);
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/ZorFormulaRec/ZorFormulaRecDialog.qss")};
    params.pixelRatio = pixelRatio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(menu, params);
}
