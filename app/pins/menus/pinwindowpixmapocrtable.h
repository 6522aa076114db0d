#pragma once

// The table entry of picture pins: "Form recognition" opens the table
// window on the pin's picture; the workbook it writes lives beside the
// pin's files as "<name>.xlsx", and a stored one is opened again without
// a new request (and without the size check).

#include <QObject>

class PinWindowPixmap;
class QMenu;
class ZorTableRecDialog;

class PinWindowPixmapOcrTable : public QObject
{
    Q_OBJECT
public:
    explicit PinWindowPixmapOcrTable(PinWindowPixmap *pin);

    void addMenuAction(QMenu *menu);
    // The window opened, or null when the picture was refused.
    ZorTableRecDialog *ocrTable();

private:
    PinWindowPixmap *m_pin = nullptr;
};
