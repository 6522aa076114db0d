#pragma once

#include <QString>
#include <QStringList>

// Puts the OCR language configuration and the OCR runner's shut-down into
// the shell's start-up and quit steps.

void ConnectOcrToShell();

// The folder of the models shipped with the program: "<exe>/model", else
// "<exe>/../share/zorbel/model" (the installed layout).
QString ShippedOcrModelPath(const QString &programDir);
// The three mirror bases (mainland China, content delivery, international),
// each ending in "/ZorOcrBin/".
QStringList OcrMirrorUrls();
