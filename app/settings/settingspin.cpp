// The "Pin" page with its "Image" and "Text" sections.

#include "confdeclare.h"
#include "settingsowners.h"
#include "settingspages_p.h"
#include "zorsettings.h"

using namespace ConfDeclare;

namespace {

const QString kPage = QStringLiteral("Pin");

ConfItem *addFlags(const char *label, const QList<const char *> &texts, int *member, const char *name)
{
    QList<int> values;
    for (int i = 0; i < texts.size(); ++i)
        values << (1 << i);
    ConfItem *item = addConfInt32WithCombobox(label, texts, values, member, kPage, QString::fromLatin1(name));
    setMultiSelect(item);
    return item;
}

ConfItem *addRanged(const char *label, int *member, const char *name, int min, int max)
{
    ConfItem *item = addConfInt32(label, member, kPage, QString::fromLatin1(name));
    setRange(item, min, max);
    return item;
}

ConfItem *addBool(const char *label, bool *member, const char *name)
{
    return addConfBool(label, member, kPage, QString::fromLatin1(name));
}

void restyleTextPins() { callOwner(settingsOwners().refreshTextPinStyle); }

} // namespace

void InitPinConf()
{
    gConfigView.pin = "Pin";
    gConfigView.save = "Save";
    auto *owners = &settingsOwners();

    addFlags("Supported pin types", {"Image", "Text", "File", "Color", "Latex Formula"}, &gSet.pinSupportedType,
             "PinSupportedType");
    addBool("Restore unclosed pin on startup", &gSet.pinRestoreUnclosedOnStartup, "restoreUnclosedOnStartup");
    addBool("Text is selectable by default", &gSet.pinDefalutTextSelectable, "defalutTextSelectable");
    addFlags("Prohibited operations when locked",
             {"Disable move", "Disable close by click", "Disable close by key", "Disable accept drag"},
             &gSet.pinLockType, "LockType");
    addBool("Show Locked Tips", &gSet.pinShowLockTips, "showLockTips");
    addBool("Show Menu Shortcut", &gSet.pinShowMenuShortcut, "showMenuShortcut");
    addConfInt32WithCombobox("Pin display position",
                             {"Screenshot location", "Mouse location", "Primary screen center", "Mouse screen center"},
                             &gSet.pinPosition, kPage, QStringLiteral("PinPosition"));
    addConfInt32WithCombobox("Order of Restore Pin", {"Sort by closure time", "Sort by creation time"},
                             &gSet.pinRestorePinRange, kPage, QStringLiteral("restorePinRange"));
    addFlags("Secondary confirmation required",
             {"Close pin via key", "Destroy pin via key", "Close pin via mouse", "Destroy pin via mouse"},
             &gSet.pinConfirmationFlags, "ConfirmationFlags");
    addBool("Show Window Shadow", &gSet.pinShowWindowShadow, "ShowWindowShadow");
    ConfItem *history = addRanged("Number of historical pin retained", &gSet.pinMaxHistoryCount, "MaxHistoryCount", 0,
                                  99999);
    // Runs when the settings window's row goes away with a changed value, not on every write.
    history->valueChangedHook = [owners](QJsonValue, ConfItem *) { callOwner(owners->removeOldPinWindowRecord); };
    addRanged("Pin window default opacity", &gSet.pinDefaultTransparency, "DefaultTransparency", 10, 100);
    addRanged("Zoom step size using scroll wheel (%)", &gSet.pinWheelScaleStep, "WheelScaleStep", 1, 100);
    addRanged("Fine-tune zoom step size using scroll wheel (%)", &gSet.pinWheelScaleStepFine, "WheelScaleStepFine", 1,
              100);
    addRanged("Step of wheel to adjust the opacity (%)", &gSet.pinWheelOpacityStep, "WheelOpacityStep", 1, 100);
    addRanged("Opacity reduced with mouse penetration enabled", &gSet.pinMaxOpacityMousePenetration,
              "maxOpacityMousePenetration", 10, 100);
    addBool("Show toolbar when mouse penetration enabled", &gSet.pinShowMouseThroughToolBar,
            "showMouseThroughToolBar");
    const QList<const char *> scaleModes = {"Disable",        "BaseOnMouse",      "BaseOnCenter",     "BaseOnTopLeft",
                                            "BaseOnTopRight", "BaseOnBottomLeft", "BaseOnBottomRight"};
    addConfInt32WithCombobox("Mouse wheel zoom mode", scaleModes, &gSet.pinMouseWheelScaleMode, kPage,
                             QStringLiteral("MouseWheelScaleMode"));
    addConfInt32WithCombobox("Middle button zoom mode", scaleModes, &gSet.pinMidButtonScaleMode, kPage,
                             QStringLiteral("MidButtonScaleMode"));
    addBool("Use borders to control window size", &gSet.pinResizeByMouseOnBorder, "resizeByMouseOnBorder");
    addConfInt32WithCombobox("When repeating pin",
                             {"No Action", "Shake pin window", "Restore last close pin window", "Repeat pin"},
                             {0, 1, 2, 3}, &gSet.pinActionOnRepeatPin, kPage, QStringLiteral("ActionOnRepeatPin"));
    addConfInt32WithCombobox("When the pin is replaced", {"No Action", "Close source pin", "Destroy source pin"},
                             {0, 1, 2}, &gSet.pinActionOnReplace, kPage, QStringLiteral("ActionOnReplace"));
    ConfItem *title = addConfInt32WithCombobox("Title position", {"Bottom center", "Top center"}, {0, 1},
                                               &gSet.pinTitlePosition, kPage, QStringLiteral("TitlePosition"));
    setConfChangeHook(title, memberHook([owners] { callOwner(owners->refreshAllPinTitle); }));
    addConfInt32WithCombobox("Image type when saving or copying", {"Displayed Image", "Original image"}, {0, 1},
                             &gSet.pinSaveCopyImageType, kPage, QStringLiteral("SaveCopyImageType"));
    addBool("Pin window stays on top", &gSet.pinStaysOnTop, "staysOnTop");
    ConfItem *desktop =
        addConfInt32("Pin desktop display", &gSet.pinDesktopDisplayMode, kPage, QStringLiteral("DesktopDisplayMode"));
    ConfItem *desktopIndex =
        addSubConfInt32(desktop, QStringLiteral("SpecificDesktopIndex"), &gSet.pinSpecificDesktopIndex);
    const auto placement = memberHook([owners] { callOwner(owners->applyPinDesktopPlacement); });
    setConfChangeHook(desktop, placement);
    setConfChangeHook(desktopIndex, placement);
    addBool("Auto shrink when Pin is too large", &gSet.pinFitToScreen, "fitToScreen");
    addBool("Hide other pins when shaking", &gSet.pinHideOthersOnShake, "hideOthersOnShake");
    addBool("Keep other pins hidden when creating a new pin", &gSet.pinKeepOtherPinsHiddenOnNewPin,
            "keepOtherPinsHiddenOnNewPin");
    addBool("Enable wheel zoom in thumbnail mode", &gSet.pinEnableWheelZoomInRoiMode, "enableWheelZoomInRoiMode");
    addBool("Text selectable in thumbnail mode", &gSet.pinTextSelectableInRoiMode, "textSelectableInRoiMode");
    addConfInt32WithCombobox("Thumbnail zoom mode", {"Scale thumbnail and content", "Scale content only"}, {0, 1},
                             &gSet.pinThumbnailZoomMode, kPage, QStringLiteral("thumbnailZoomMode"));

    const QString image = QStringLiteral("Image");
    addConfInt32WithCombobox("Transparent layer processing by default",
                             {"Ignore Mouse", "Accepting Mouse", "Checkerboard Image"}, &gSet.pinImageTransparentLayer,
                             kPage, image, QStringLiteral("transparentLayer"));
    addConfBool("Smooth zoom", &gSet.pinImageSmoothZoom, kPage, image, QStringLiteral("smoothZoom"));
    addConfBool("Show text menu", &gSet.pinImageShowTextPopupMenu, kPage, image, QStringLiteral("ShowTextPopupMenu"));
    addConfQString("Text highlight colors", &gSet.pinImageTextHighlightColors, kPage, image,
                   QStringLiteral("TextHighlightColors"));

    // The family follows once the program knows the machine's fonts.
    QFont font{QString()};
    font.setPixelSize(16);
    gSet.pinTextFont = font;
    InitTextPinConf();
    ConfStorage::instance()->addConf(QStringLiteral("pinWindow.dontShowAlphaWarningWhenSavingJpgBmp"),
                                     &gSet.pinDontShowAlphaWarningWhenSavingJpgBmp);
}

void InitTextPinConf()
{
    gConfigView.pin = "Pin";
    const QString text = QStringLiteral("Text");
    const auto restyle = memberHook(restyleTextPins);
    auto withRestyle = [&restyle](ConfItem *item) { setConfChangeHook(item, restyle); };

    ConfItem *maxWidth =
        addConfInt32("Plain text max width", &gSet.pinTextMaxTextWidth, kPage, text, QStringLiteral("pinTextMaxTextWidth"));
    setRange(maxWidth, 32, 9999);
    withRestyle(maxWidth);
    ConfItem *padding =
        addConfInt32("Text padding", &gSet.pinTextMaxTextPadding, kPage, text, QStringLiteral("pinTextMaxTextPadding"));
    setRange(padding, 0, 100);
    withRestyle(padding);
    addConfInt32WithCombobox("Double-click pin text selection", {"Paragraph", "Single line"},
                             &gSet.pinTextDoubleClickSelection, kPage, text, QStringLiteral("DoubleClickSelection"));
    withRestyle(addConfBool("Display HTML style", &gSet.pinTextDisplayHtmlStyle, kPage, text,
                            QStringLiteral("DisplayHtmlStyle")));
    ConfItem *htmlWidth =
        addConfInt32("HTML max width", &gSet.pinTextHtmlMaxWidth, kPage, text, QStringLiteral("pinHtmlMaxWidth"));
    setRange(htmlWidth, 32, 9999);
    withRestyle(htmlWidth);
    withRestyle(addConfBool("Adaptive screen DPI", &gSet.pinTextAdptiveDPI, kPage, text, QStringLiteral("AdptiveDPI")));
    ConfItem *font = addConfQFont("Text font", &gSet.pinTextFont, kPage, text, QStringLiteral("Font"));
    ConfStorage::instance()->markFontFamilyDefault(font->key());
    withRestyle(font);
    withRestyle(addConfQColor("Text color", &gSet.pinTextColor, kPage, text, QStringLiteral("Color")));
    withRestyle(
        addConfQColor("Background color", &gSet.pinTextBackgroudColor, kPage, text, QStringLiteral("BackgroudColor")));
    addConfBool("Confirmation is required when pin long text", &gSet.pinTextLongTextWarning, kPage, text,
                QStringLiteral("longTextWarning"));
}

void setPinTextLongTextWarning(bool on) { ConfStorage::instance()->set(QStringLiteral("Pin.Text.longTextWarning"), on); }

void setPinDontShowAlphaWarning(bool on)
{
    ConfStorage::instance()->set(QStringLiteral("pinWindow.dontShowAlphaWarningWhenSavingJpgBmp"), on);
}
