// The "Mark" page with the annotation palettes, and the post-processing
// settings that the capture window keeps without a row.

#include "confdeclare.h"
#include "settingsowners.h"
#include "settingspages_p.h"
#include "zorsettings.h"

using namespace ConfDeclare;

namespace {

const QString kPage = QStringLiteral("Mark");

} // namespace

void InitMarkConf()
{
    auto *store = ConfStorage::instance();
    store->addConf(QStringLiteral("Mark.Palette.Common"), &gSet.markPaletteCommon);
    store->addConf(QStringLiteral("Mark.Palette.Mark"), &gSet.markPaletteMark);
    store->addConf(QStringLiteral("Mark.PaletteLayout"), &gSet.markPaletteLayout);

    gConfigView.mark = "Mark";
    addConfBool("Use the same color for all tools", &gSet.markUseTheSameColorForAllTools, kPage,
                QStringLiteral("UseTheSameColorForAllTools"));
    addConfInt32WithCombobox("Mark secondary editing",
                             {"Disable", "Enable", "Completely Disable", "Only Text Annotation Available"}, {0, 1, 2, 4},
                             &gSet.markSecondaryEditing, kPage, QStringLiteral("MarkSecondaryEditing"));
    addConfInt32WithCombobox("Quick setting mark", {"Disable", "Enable"}, {0, 1}, &gSet.markQuicklySetMarkRect, kPage,
                             QStringLiteral("QuicklySetMarkRect"));
    addConfInt32WithCombobox("Pencil cursor type", {"Cross and circle", "Cross", "Circle"}, {3, 1, 2},
                             &gSet.markPencilCursorType, kPage, QStringLiteral("PencilCursorType"));
    setRange(addConfInt32("Pencil maximum width", &gSet.markMaxPencilWidth, kPage, QStringLiteral("MaxPencilWidth")), 0,
             999);
    addConfBool("Remember the last used annotation tool in pin", &gSet.markRememberLastToolInPin, kPage,
                QStringLiteral("rememberLastToolInPin"));
    addConfBool("Remember the last used annotation tool in screenshots", &gSet.markRememberLastToolInScreenShot, kPage,
                QStringLiteral("rememberLastToolInScreenShot"));
    addConfBool("Limit annotation content to the selection", &gSet.markLimitContentToSelection, kPage,
                QStringLiteral("LimitContentToSelection"));
    addConfBool("Adjustment of mark buttons", &gSet.placeholder, kPage, QStringLiteral("AdjustmentMarkButtons"));
    addConfBool("Disable mouse wheel to adjust annotation tools", &gSet.markDisableMouseWheelAdjustTool, kPage,
                QStringLiteral("DisableMouseWheelAdjustTool"));
    setRange(addConfInt32("Quick mark padding", &gSet.markQuickMarkPadding, kPage, QStringLiteral("QuickMarkPadding")),
             0, 999);

    addConfInt32WithCombobox("Display of rounded corner control points",
                             {"not shown", "Keeps showing", "Displayed when mouse is hovered"},
                             &gSet.markGeometryControlPointDisplay, kPage, QStringLiteral("Geometry"),
                             QStringLiteral("controlPointDisplay"));

    const QString serial = QStringLiteral("Serial");
    addConfBool("Modify other item when deleting serial item", &gSet.markSerialAutoUpdateSerialItemWhenDelteSerialItem,
                kPage, serial, QStringLiteral("autoUpdateSerialItemWhenDelteSerialItem"));
    addConfBool("Serial number starts from 0 by default", &gSet.markSerialStartFromZero, kPage, serial,
                QStringLiteral("startFromZero"));
    ConfItem *globalCounting =
        addConfBool("Global serial numbering", &gSet.markSerialGlobalCounting, kPage, serial, QStringLiteral("globalCounting"));
    setConfChangeHook(globalCounting, memberHook([] {
                          // Switching the global numbering off starts the next one afresh.
                          if (!gSet.markSerialGlobalCounting)
                              callOwner(settingsOwners().resetSerialGlobalCounter);
                      }));
    ConfItem *outline = addConfQString("Serial foreground color", &gSet.markSerialOutlineColorMode, kPage, serial,
                                       QStringLiteral("outlineColorMode"));
    addSubConfQColor(outline, QStringLiteral("color"), &gSet.markSerialOutlineColor);
    addConfInt32WithCombobox("Serial text size", {"Large", "Medium", "Small"}, &gSet.markSerialTextSizeLevel, kPage,
                             serial, QStringLiteral("textSizeLevel"));
    addConfInt32WithCombobox("Serial arrow size", {"Large", "Medium", "Small"}, &gSet.markSerialArrowSizeLevel, kPage,
                             serial, QStringLiteral("arrowSizeLevel"));

    const QString pencil = QStringLiteral("Pencil");
    addConfInt32WithCombobox("Pencil drawing mode while holding down shift",
                             {"free angle straight line", "Align to 45 degree straight line",
                              "Align to 30 degree straight line", "Align to 15 degree straight line",
                              "Align to 10 degree straight line", "Align to 5 degree straight line"},
                             {0, 1, 2, 3, 4, 5}, &gSet.markPencilShiftMode, kPage, pencil,
                             QStringLiteral("pencilShiftMode"));
    addConfBool("Smooth handwriting", &gSet.markPencilSmoothHandwriting, kPage, pencil,
                QStringLiteral("smoothHandwriting"));

    const QString brokenLine = QStringLiteral("Broken line");
    addConfInt32WithCombobox("Broken line join style", {"Rounded corner", "Sharp corner (Miter)"}, {1, 0},
                             &gSet.markBrokenLineJoinStyle, kPage, brokenLine, QStringLiteral("brokenLineJoinStyle"));
    addConfInt32WithCombobox("Broken line cap style", {"Rounded cap", "Square cap"}, {1, 0},
                             &gSet.markBrokenLineCapStyle, kPage, brokenLine, QStringLiteral("brokenLineCapStyle"));

    const QString arrow = QStringLiteral("Arrow");
    addConfBool("Double-click arrow to disable comment", &gSet.markArrowDisableDoubleClickComment, kPage, arrow,
                QStringLiteral("disableArrowDoubleClickComment"));
    addConfBool("Hide curve control points", &gSet.markArrowDisableCurveControlPoint, kPage, arrow,
                QStringLiteral("disableArrowCurveControlPoint"));

    addConfInt32WithCombobox("Default mode", {"Any-angle mode", "Eight-direction mode"}, {0, 1},
                             &gSet.markHighlighterDefaultMode, kPage, QStringLiteral("Highlighter"),
                             QStringLiteral("defaultMode"));
    addConfInt32WithCombobox("Automatic line wrap mode",
                             {"No Wrapping", "Anywhere Wrapping", "Word Boundary or Anywhere Wrapping"}, {0, 3, 4},
                             &gSet.markTextAutoLineWrap, kPage, QStringLiteral("Text"),
                             QStringLiteral("textAutoLineWrap"));
    addConfBool("Eraser enables secondary editing", &gSet.markEraserReEditing, kPage, QStringLiteral("Eraser"),
                QStringLiteral("eraserReEditing"));
    addConfBool("Automatically process privacy mosaic", &gSet.markAutoProcessPrivacyMosaic, kPage,
                QStringLiteral("Auto Mosaic"), QStringLiteral("autoProcessPrivacyMosaic"));
    addConfBool("Automatically add watermark when taking screenshot", &gSet.markAutoAddWatermarkInScreenShot, kPage,
                QStringLiteral("Watermark"), QStringLiteral("autoAddWatermarkInScreenShot"));
}

void InitPostImageProcessConf()
{
    auto *store = ConfStorage::instance();
    store->addConf(QStringLiteral("PostProcess.Shot.Modules"), &gSet.postProcessShotModules);
    store->addConf(QStringLiteral("PostProcess.Shot.Enable"), &gSet.postProcessShotEnable);
    store->addConf(QStringLiteral("PostProcess.Shot.EnableForEveryShot"), &gSet.postProcessShotEnableForEveryShot);
    store->addConf(QStringLiteral("PostProcess.blur.strength"), &gSet.postProcessBlurStrength);
    store->addConf(QStringLiteral("PostProcess.blur.color"), &gSet.postProcessBlurColor);
    store->addConf(QStringLiteral("PostProcess.border.strength"), &gSet.postProcessBorderStrength);
    store->addConf(QStringLiteral("PostProcess.border.color"), &gSet.postProcessBorderColor);
}

void setPostImageProcessAfterShotEnable(bool on) { ConfStorage::instance()->set(QStringLiteral("PostProcess.Shot.Enable"), on); }

void setPostImageProcessAfterShotEnableForEveryShot(bool on)
{
    ConfStorage::instance()->set(QStringLiteral("PostProcess.Shot.EnableForEveryShot"), on);
}

void setPostImageProcessAfterShotModule(int module)
{
    ConfStorage::instance()->set(QStringLiteral("PostProcess.Shot.Modules"), module);
}

void setPostImageProcessBlurStrength(double strength)
{
    ConfStorage::instance()->set(QStringLiteral("PostProcess.blur.strength"), strength);
}

void setPostImageProcessBlurColor(const QColor &color)
{
    ConfStorage::instance()->set(QStringLiteral("PostProcess.blur.color"), color);
}

void setPostImageProcessBorderStrength(double strength)
{
    ConfStorage::instance()->set(QStringLiteral("PostProcess.border.strength"), strength);
}

void setPostImageProcessBorderColor(const QColor &color)
{
    ConfStorage::instance()->set(QStringLiteral("PostProcess.border.color"), color);
}
