#include "pinwindowpixmapocrtable.h"

#include "pinwindowpixmap.h"
#include "zortablerecdialog.h"

#include <QFileInfo>
#include <QMenu>

PinWindowPixmapOcrTable::PinWindowPixmapOcrTable(PinWindowPixmap *pin)
    : QObject(pin)
    , m_pin(pin)
{
}

void PinWindowPixmapOcrTable::addMenuAction(QMenu *menu)
{
    QAction *action = menu->addAction(tr("Form recognition"));
    connect(action, &QAction::triggered, this, [this] { ocrTable(); });
    m_pin->addHotkeyTipsToAction(action, 70);
}

ZorTableRecDialog *PinWindowPixmapOcrTable::ocrTable()
{
    if (!m_pin)
        return nullptr;
    const QString workbook = m_pin->getSaveFilePath(QStringLiteral("xlsx"));
    const bool stored = QFileInfo::exists(workbook);
    const QImage image = m_pin->sourceImageForRecognition();
    if (!stored && !ZorTableRecDialog::validateImageForTableRecognition(image, m_pin))
        return nullptr;
    ZorTableRecDialogParam param;
    param.image = image;
    param.tableFilePath = workbook;
    param.recognize = !stored;
    auto *dialog = new ZorTableRecDialog(param, nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ZorTableRecDialog::sigCloseSourcePinRequested, m_pin, &PinWindowBase::closePinNoConfirm);
    m_pin->showAbovePin(dialog);
    return dialog;
}
