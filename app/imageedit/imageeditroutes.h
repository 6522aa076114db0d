#pragma once

// The windows the image editor hands its image to for text recognition,
// translation and table recognition: the program's own unless a test puts
// recorders in their place.

#include "ocrconfirmeddialog.h"
#include "zortablerecdialog.h"
#include "zortranslatedialog.h"

#include <functional>

class ImageEditRoutes
{
public:
    // What a text recognition dialog ended with.
    struct OcrOutcome
    {
        bool destroyed = false;       // gone with its parent during the modal run
        int result = 0;               // QDialog's result code
        bool copyDirectlyNextTime = false;
    };

    virtual ~ImageEditRoutes();

    // The registered routes, or the program's own.
    static ImageEditRoutes *instance();
    // Not owned; null puts the program's own back.
    static void setInstance(ImageEditRoutes *routes);

    // Runs the text recognition dialog modally on parent.
    virtual OcrOutcome runOcrDialog(const OcrConfirmedDialogParam &param, QWidget *parent);
    // Shows it without blocking; finished gets the outcome when it closes.
    virtual void showOcrDialog(const OcrConfirmedDialogParam &param, QWidget *parent,
                               std::function<void(const OcrOutcome &)> finished);
    // Opens the translation window for an image; false when none opened.
    virtual bool openImageTranslation(const ZorTranslateDialog::ImageParams &params);
    virtual void openTableRecognition(const ZorTableRecDialogParam &param);
};
