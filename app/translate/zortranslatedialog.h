#pragma once

// The translation window as the commands and the capture see it. The
// translation subsystem registers how its windows open; until then nothing
// opens and the first attempt logs a warning.

#include "zortranslate.h"

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

class ZorTranslateDialog
{
public:
    struct TextParams
    {
        QString text;
        QString targetLanguage;
        QString fallbackLanguage;
    };
    struct ImageParams
    {
        QImage image;
        QString targetLanguage;
        QString fallbackLanguage;
    };
    // Each opens a window that deletes itself on close; true when shown.
    using TextOpener = std::function<bool(const TextParams &params)>;
    using ImageOpener = std::function<bool(const ImageParams &params)>;

    static void registerOpeners(TextOpener text, ImageOpener image);
    static bool openText(const TextParams &params);
    static bool openImage(const ImageParams &params);

    // False, after telling the user, for images over 30000 pixels high or
    // 8000 wide.
    static bool validateImageForTranslation(const QImage &image, QWidget *parent);
    // The message for an image too large to translate; empty when it fits.
    static QString imageSizeProblem(const QSize &size);
    static constexpr int kMaxWidth = 8000;
    static constexpr int kMaxHeight = 30000;
};
