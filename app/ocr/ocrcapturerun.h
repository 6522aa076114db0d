#pragma once

// How a capture hands its image to the text recognition window.

#include "ocrconfirmeddialog.h"

class QPixmap;

// The window's record for a captured image: the settings language, text
// layout and punctuation; direct copy as the caller decides.
OcrConfirmedDialogParam CaptureOcrParam(const QPixmap &image, bool directCopy);
// Direct copy unless flag 1 ("Screenshot") of "Show dialog when" is set.
bool CaptureCopiesTextDirectly();
// Direct copy: runs hidden to its end, then deleted. Otherwise shown and
// deleted on close; a ticked "Next time copy the text directly" clears
// flag 1 of "Show dialog when".
void RunCaptureOcrDialog(const OcrConfirmedDialogParam &param);
