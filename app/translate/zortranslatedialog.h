#pragma once

// The translation window as the commands and the capture see it. The
// translation subsystem registers how its windows open; until then nothing
// opens and the first attempt logs a warning.

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace ZorTranslate {
// 2 "Image to Image" when the "Translation mode" setting says so, else 1
// "Image to Text".
int getTranslateMode();
// The fallback language the user chose; empty when switched off.
QString getFallbackLanguage();
// The target language setting.
QString getTargetLanguage();
} // namespace ZorTranslate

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
    static constexpr int kMaxWidth = 8000;
    static constexpr int kMaxHeight = 30000;
};
