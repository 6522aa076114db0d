// The "Account", "Shortcuts/Actions", "Built-in Shortcut", "Mouse",
// "Export/Import" and "About" pages.

#include "confdeclare.h"
#include "kvconfmanage.h"
#include "settingsowners.h"
#include "settingspages_p.h"
#include "zorsettings.h"

using namespace ConfDeclare;

namespace {

// A page shown as one widget, without a "Restore Default" button.
void declareWidgetPage(const QString &page, std::function<QWidget *(QWidget *)> SettingsOwners::*slot)
{
    auto *registry = KvConf::KvConfManage::instance();
    registry->addMajorConfItemIfNotExist(page);
    registry->setConfigClassFlag(page, KvConf::MajorConfItem::NoRestoreDefaultButton);
    registry->setMajorWidget(page, [slot](QWidget *parent) -> QWidget * {
        const auto &factory = settingsOwners().*slot;
        return factory ? factory(parent) : nullptr;
    });
}

} // namespace

bool changedLabelsBold() { return !gSet.nonDefaultConfigItemsFontNotBold; }

void InitAccoutConf()
{
    gConfigView.account = "Account";
    declareWidgetPage(QStringLiteral("Account"), &SettingsOwners::accountPageWidget);
}

void InitShortcutPages()
{
    gConfigView.shortcutsActions = "Shortcuts/Actions";
    addConfBool("Shortcuts/Actions", &gSet.placeholder, QStringLiteral("Shortcuts/Actions"),
                QStringLiteral("Global Shortcuts"));

    const QString builtIn = QStringLiteral("Built-in Shortcut");
    gConfigView.builtInShortcut = "Built-in Shortcut";
    addConfBool("Built-in Shortcut", &gSet.placeholder, builtIn, builtIn);
    KvConf::KvConfManage::instance()->setConfigClassFlag(builtIn, KvConf::MajorConfItem::FlatPage);
    addConfBool("Mixing keypad and main keyboard", &gSet.builtInShortcutMixingKeypadMainKeyboard, builtIn,
                QStringLiteral("MixingKeypadMainKeyboard"));

    const QString page = QStringLiteral("Mouse");
    const QString pin = QStringLiteral("Pin");
    gConfigView.mouse = "Mouse";
    struct Action {
        const char *label;
        int *member;
        int kind;
        const char *name;
    };
    const Action actions[] = {
        {"Scale", &gSet.mouseScale, WheelActions, "mouseScale"},
        {"Fine-tune scale", &gSet.mouseScaleFineTune, WheelActions, "mouseScaleFineTune"},
        {"Adjust transparency", &gSet.mouseOpacity, WheelActions, "mouseOpacity"},
        {"Close", &gSet.mouseClose, ClickActions, "mouseClose"},
        {"Copy content and close", &gSet.mouseCopyAndClose, ClickActions, "mouseCopyAndClose"},
        {"Destroy", &gSet.mouseDestory, ClickActions, "mouseDestory"},
        {"Reset", &gSet.mouseReset, ClickActions, "mouseReset"},
        {"Select thumbnail region", &gSet.mouseSelectRoiRegion, DragActions, "selectRoiRegion"},
        {"Thumbnail", &gSet.mouseRoi, ClickActions, "mouseRoi"},
        {"Move thumbnail region", &gSet.mouseMoveRoiRegion, DragActions, "moveRoiRegion"},
        {"Copy content", &gSet.mouseCopy, ClickActions, "mouseCopy"},
        {"Copy Text", &gSet.mouseCopyText, ClickActions, "mouseCopyText"},
        {"Menu", &gSet.mouseMenu, ClickActions, "mouseMenu"},
        {"Markup Toolbar", &gSet.mouseMarkBar, ClickActions, "mouseMarkBar"},
        {"Adjustment", &gSet.mouseAdjust, DragActions, "mouseAdjust"},
        {"Ignore OCR adjustment", &gSet.mouseAdjustWithoutFloatLayer, DragActions, "mouseAdjustWithoutFloatLayer"},
        {"Drag content", &gSet.mouseDragContent, DragActions, "mouseDragContent"},
        {"Multi-select", &gSet.mouseMultiSelect, ClickActions, "mouseMultiSelect"},
    };
    for (const Action &action : actions)
        addConfMouseAction(action.label, action.member, action.kind, page, pin, QString::fromLatin1(action.name));
}

void InitExportAndAboutPages()
{
    const QString page = QStringLiteral("Export/Import");
    gConfigView.exportImport = "Export/Import";
    ConfItem *row = addConfBool("Export/Import", &gSet.placeholder, page, page);
    addSubConfBool(row, QStringLiteral("NonDefaultConfigItemsFontNotBold"), &gSet.nonDefaultConfigItemsFontNotBold);

    gConfigView.about = "About";
    declareWidgetPage(QStringLiteral("About"), &SettingsOwners::aboutPageWidget);
}
