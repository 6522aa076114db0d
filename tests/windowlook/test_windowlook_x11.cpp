// Every window, dialog, menu, pop-up and float panel of the program, built
// through its own class at its default size, in the light and the dark theme,
// shown on the real display (openbox, no compositor) and judged from what the
// X server shows: no frame on pop-ups, nothing cut off at the right, every
// text readable, every icon button named, no black round a shaped body, no
// icon without a glyph. One picture per window and theme goes to the
// artifacts folder, with a table of what failed.

#include "aboutdialogs.h"
#include "actionsbar.h"
#include "cameraoverlaywidget.h"
#include "clearrecorddialog.h"
#include "colorformatdialogs.h"
#include "confwidgetabout.h"
#include "confwidgetcolorpalette.h"
#include "cropfloatpanel.h"
#include "custompresetdialog.h"
#include "customscreenshot.h"
#include "debuginfodialog.h"
#include "downloadimagewindow.h"
#include "editactiondialog.h"
#include "editbuttonsdialog.h"
#include "editctrlsizectrl.h"
#include "edittoolballactionsdialog.h"
#include "embeddedtextactions.h"
#include "embedtextinputdialog.h"
#include "floatpanelhighlightstroke.h"
#include "floatpanelroundradius.h"
#include "floatpaneltextoutline.h"
#include "floatpanelwatermarkparams.h"
#include "imageeditwindow.h"
#include "longshotsaveprogressdialog.h"
#include "mainapplication.h"
#include "manualsavevarhelpdialog.h"
#include "ocrconfirmeddialog.h"
#include "recognitionwindowframe.h"
#include "pingroupdialogs.h"
#include "programwindows.h"
#include "qrcodepopupwidget.h"
#include "quickexportprogressdialog.h"
#include "savedialogwindow.h"
#include "saveinputs.h"
#include "serialwidgets.h"
#include "settingspagestestsupport.h"
#include "shotinfobar.h"
#include "shotinfobuttonbar.h"
#include "toolball.h"
#include "toolballdropzone.h"
#include "toolballmenu.h"
#include "toolballmorepanel.h"
#include "updatewindow.h"
#include "wechatcapturetipsdialog.h"
#include "zorartifactpng.h"
#include "zoraccountwindows.h"
#include "zorcolorpicker.h"
#include "zorcompositor.h"
#include "zorcountdowndialog.h"
#include "zordesktopbar.h"
#include "zordesktopbarcloseconfirmdialog.h"
#include "zorfeatureguidepanel.h"
#include "zorformularecdialog.h"
#include "zorimageplugins.h"
#include "zormovieconfig.h"
#include "zornotification.h"
#include "zoronboardingwindow.h"
#include "zorpermissiondialog.h"
#include "zorpopupbutton.h"
#include "zorpopupopeners.h"
#include "zorprocessselectdialog.h"
#include "zorslider.h"
#include "zortablerecdialog.h"
#include "zortestwindow.h"
#include "zortoastsmessage.h"
#include "zortranslatedialog.h"
#include "zortutorialhost.h"
#include "zorwindowlook_x11.h"
#include "zorxcb_x11.h"
#include "zw2dropdownselect.h"
#include "zw2dropdownselectpopup.h"
#include "zw2tooltip.h"
#include "zortesttime.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <functional>
#include <memory>

using namespace SettingsPagesTest;
using namespace ZorPopupOpeners;
using namespace ProgramWindows;

namespace {

// Faults a row is known to show, by check ("shown", "fit", "points", "contrast", "frame",
// "icons", "body", "glyphs", "pictures"), optionally for one theme ("contrast/dark"),
// each with its reason.
using Known = QHash<QString, QString>;

struct Row
{
    QString name;
    Frame frame;
    Opener open;
    Known known;
};

// Faults the check finds today, by row and check ("check" for both themes,
// "check/theme" for one), each with its reasons. A row leaves this list when
// its window is mended: a mended row fails until then.
const QHash<QString, QHash<QString, QStringList>> kKnownFaults = {
};

const char *themeName(int mode) { return mode == ZorStyleTheme::Dark ? "dark" : "light"; }

template <class Panel> Opener panelOf()
{
    return [](QWidget *host) { return labelPanel<Panel>(host); };
}

QList<ZorDesktopBar::ActionInfo> deskBarActions()
{
    QList<ZorDesktopBar::ActionInfo> actions;
    const QStringList keys = {QStringLiteral("screenshot"), QStringLiteral("pin"), QStringLiteral("ocr"),
                              QStringLiteral("record")};
    for (const QString &key : keys)
        actions.append({key, key, QStringLiteral("run.%1()").arg(key), QString(QChar(0xE69C)),
                        key == QLatin1String("record") ? QString() : key + QStringLiteral(" tip")});
    return actions;
}

// The tray's menu as the application makes it, with its entries.
QMenu *trayMenu()
{
    QMenu *menu = MainApplication::createTrayMenu();
    for (const char *text : {"Capture", "Pin", "Clear record", "Configuration", "User Guide", "Exit"})
        menu->addAction(QString::fromLatin1(text));
    return menu;
}

// A menu a window builds for itself, found by its name and opened clear of
// the window, so its corners show the backdrop.
Opened menuOf(QWidget *window, const char *name)
{
    window->move(20, 20);
    window->show();
    auto *menu = window->findChild<QMenu *>(QLatin1String(name));
    if (menu)
        menu->popup(QPoint(960, 240));
    return Opened{menu, [window] { delete window; }};
}

ZorTranslateDialog *translateDialog()
{
    ZorTranslateDialog::TextParams params;
    params.text = QStringLiteral("Hello world");
    params.targetLanguage = QStringLiteral("zh-cn");
    params.fallbackLanguage = QStringLiteral("en");
    return new ZorTranslateDialog(params);
}

OcrConfirmedDialog *ocrDialog()
{
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Recognised text\nsecond line");
    param.showLanguage = true;
    return new OcrConfirmedDialog(param);
}

// The recognition window as a capture opens it: the captured region shown
// beside the text, at the screen's device pixels.
OcrConfirmedDialog *ocrDialogWithPreview()
{
    OcrConfirmedDialogParam param;
    param.text = QStringLiteral("Recognised text\nsecond line");
    param.showLanguage = true;
    const double ratio = qApp->devicePixelRatio();
    QImage capture(QSize(640, 400) * ratio, QImage::Format_RGB32);
    capture.fill(QColor(236, 240, 244));
    QPainter painter(&capture);
    painter.setPen(QColor(40, 40, 40));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(28 * ratio));
    painter.setFont(font);
    for (int line = 0; line < 6; ++line)
        painter.drawText(QPoint(int(24 * ratio), int((56 + 56 * line) * ratio)), QStringLiteral("A captured line %1").arg(line + 1));
    painter.end();
    capture.setDevicePixelRatio(ratio);
    param.image = capture;
    return new OcrConfirmedDialog(param);
}

// Qt's own save dialog opened from a window, as that window opens it: the
// window's style sheets reach it. Qt's own also on a desk whose platform
// theme would draw the dialog with GTK.
Opened saveDialogOf(QWidget *window, const QString &caption)
{
    window->move(20, 20);
    window->show();
    auto *dialog = new QFileDialog(window, caption);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return Opened{dialog, [window] { delete window; }};
}

// Qt's own message box over a window, which the window's sheets reach.
Opened messageOf(QWidget *window)
{
    window->move(20, 20);
    window->show();
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Export Error"),
                                QStringLiteral("The video could not be written."), QMessageBox::Ok, window);
    box->setWindowModality(Qt::WindowModal);
    box->show();
    return Opened{box, [window] { delete window; }};
}

// Every page of the settings window, each a window of its own to the user.
QVector<Row> settingsPages()
{
    QVector<Row> pages;
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("System"));
    auto *list = window ? window->findChild<QListView *>(QStringLiteral("configList")) : nullptr;
    if (!list)
        return pages;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QString page = list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
        pages.append({QStringLiteral("settings: ") + page, Frame::Framed, [page](QWidget *) {
                          KvConf::ConfigurationWindow *shownWindow = openPage(page);
                          return Opened{shownWindow, [shownWindow] { shownWindow->hide(); }};
                      }, {}});
    }
    window->hide();
    return pages;
}

// Without an account service the first request of a verification page
// fails at once and says so in a modal message box: it is closed as the
// user would close it, and the row judges the window behind it.
void dismissMessageBoxes()
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<ZorMsgBox *>(widget); box && box->isVisible())
                box->reject();
        }
        if (clock->elapsed() < 3000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
    });
    timer->start();
}

// Where the playback rows write their recordings.
QTemporaryDir &recordings()
{
    static QTemporaryDir dir;
    return dir;
}

QVector<Row> rows()
{
    QVector<Row> all;
    // Windows and dialogs.
    all.append({QStringLiteral("message box"), Frame::None, [](QWidget *) {
                    auto *box = new ZorMsgBox;
                    box->setTitle(QStringLiteral("Update failed"));
                    box->setMessage(QStringLiteral("Failed to download the update. Please try again later."));
                    box->setButton(ZorMsgBox::Confirm, QStringLiteral("Retry"), ZorMsgBox::Main);
                    box->setButton(ZorMsgBox::Cancel, QStringLiteral("Cancel"));
                    return shown(box);
                }, {}});
    all.append({QStringLiteral("message box with don't ask again"), Frame::None, [](QWidget *) {
                    auto *box = new ZorMsgBox;
                    box->setTitle(QStringLiteral("Clear current screenshot"));
                    box->setMessage(QStringLiteral("Do you want to clear the current screenshot?"));
                    box->setNotAskAgainVisible(true);
                    box->setNotAskAgainText(QStringLiteral("Don't ask again"));
                    box->setButton(ZorMsgBox::Confirm, QStringLiteral("Confirm"), ZorMsgBox::Main);
                    box->setButton(ZorMsgBox::Cancel, QStringLiteral("Cancel"));
                    return shown(box);
                }, {}});
    all.append({QStringLiteral("file dialog"), Frame::Framed, [](QWidget *) {
                    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Save Formula"));
                    dialog->setOption(QFileDialog::DontUseNativeDialog);
                    dialog->setAcceptMode(QFileDialog::AcceptSave);
                    return shown(dialog);
                }, {}});
    all.append({QStringLiteral("table window's save dialog"), Frame::Framed, [](QWidget *) {
                    return saveDialogOf(new ZorTableRecDialog(ZorTableRecDialogParam()),
                                        QStringLiteral("Save Excel File"));
                }, {}});
    all.append({QStringLiteral("formula window's save dialog"), Frame::Framed, [](QWidget *) {
                    return saveDialogOf(new ZorFormulaRecDialog(ZorFormulaRecDialog::Params()),
                                        QStringLiteral("Save Formula"));
                }, {}});
    all.append({QStringLiteral("Qt message box over the translation window"), Frame::Framed, [](QWidget *) {
                    return messageOf(translateDialog());
                }, {}});
    all.append({QStringLiteral("comment text dialog"), Frame::Framed, commentTextDialog, {}});
    all.append({QStringLiteral("watermark text dialog"), Frame::Framed, watermarkTextDialog, {}});
    all.append({QStringLiteral("QR code dialog"), Frame::Framed, qrCodeDialog, {}});
    all.append({QStringLiteral("language pack dialog"), Frame::Framed, languagePackDialog, {}});
    all.append({QStringLiteral("desk bar close dialog"), Frame::None, [](QWidget *) {
                    return shown(new ZorDesktopBarCloseConfirmDialog(1.0, ZorDesktopBarCloseConfirmDialog::CloseConfirm));
                }, {}});
    all.append({QStringLiteral("desk bar upgrade prompt"), Frame::None, [](QWidget *) {
                    return shown(new ZorDesktopBarCloseConfirmDialog(1.0, ZorDesktopBarCloseConfirmDialog::UpgradePrompt));
                }, {}});
    all.append({QStringLiteral("customize buttons dialog"), Frame::Framed, [](QWidget *) {
                    static QList<ZorDesktopBar::ActionInfo> actions;
                    static QString shownKeys, more, hidden;
                    actions = deskBarActions();
                    shownKeys = QStringLiteral("screenshot,pin");
                    more = QStringLiteral("ocr");
                    hidden = QStringLiteral("record");
                    return shown(new EditToolBallActionsDialog(&actions, &shownKeys, &more, &hidden));
                }, {}});
    all.append({QStringLiteral("formula dialog"), Frame::None, [](QWidget *) {
                    return shown(new ZorFormulaRecDialog(ZorFormulaRecDialog::Params()));
                }, {}});
    all.append({QStringLiteral("countdown"), Frame::None, [](QWidget *) {
                    ZorCountdownDialog::Params params;
                    params.seconds = 3;
                    params.text = QStringLiteral("Recording in %1s");
                    return shown(new ZorCountdownDialog(params));
                }, {}});
    // The program opens it only while a permission is missing; with every
    // one granted it accepts itself at once.
    all.append({QStringLiteral("permission dialog"), Frame::None, [](QWidget *) {
                    ZorPermissionDialog::Sources missing;
                    missing.status = [](int, bool) { return 2; };
                    ZorPermissionDialog::setSources(missing);
                    const Opened opened = shown(new ZorPermissionDialog(
                        {ZorPermissionDialog::ScreenRecording, ZorPermissionDialog::Accessibility}, QStringLiteral("Screenshot")));
                    return Opened{opened.window, [opened] {
                                      opened.close();
                                      ZorPermissionDialog::resetSources();
                                  }};
                }, {}});
    all.append({QStringLiteral("process select dialog"), Frame::None, [](QWidget *) {
                    return shown(new ZorProcessSelectDialog(QStringLiteral("firefox-esr,games/*")));
                }, {}});
    all.append({QStringLiteral("colour picker"), Frame::Framed, [](QWidget *) {
                    return shown(new ZorColorPicker(QColor(200, 60, 40)));
                }, {}});
    all.append({QStringLiteral("colour formats dialog"), Frame::Framed, [](QWidget *) {
                    return shown(new ColorFormatManageDialog(QString(), nullptr));
                }, {}});
    all.append({QStringLiteral("save name variables help"), Frame::None, [](QWidget *) {
                    return shown(new KvConf::ManualSaveVarHelpDialog);
                }, {}});
    all.append({QStringLiteral("pin group create dialog"), Frame::None, [](QWidget *) {
                    return shown(new PinGroupCreateDialog(nullptr, true));
                }, {}});
    all.append({QStringLiteral("clear record dialog"), Frame::Framed, [](QWidget *) {
                    ClearRecordDialog::showDialog(nullptr);
                    QPointer<ClearRecordDialog> dialog = ClearRecordDialog::current();
                    return Opened{dialog, [dialog] { delete dialog; }};
                }, {}});
    all.append({QStringLiteral("about: debug dialog"), Frame::Framed, [](QWidget *) { return shown(new DebugDialog); }, {}});
    all.append({QStringLiteral("about: licences dialog"), Frame::Framed, [](QWidget *) {
                    return shown(new ThirdLicenseDialog);
                }, {}});
    all.append({QStringLiteral("debug info dialog"), Frame::Framed, [](QWidget *) { return shown(new DebugInfoDialog); }, {}});
    all.append({QStringLiteral("update window"), Frame::Framed, [](QWidget *) { return shown(new UpdateWindow); }, {}});
    all.append({QStringLiteral("edit action dialog"), Frame::Framed, [](QWidget *) {
                    return shown(new EditActionDialog(QJsonObject()));
                }, {}});
    all.append({QStringLiteral("capture bar buttons dialog"), Frame::Framed, [](QWidget *) {
                    static QList<BtnActionInfo *> noActions;
                    return shown(new EditButtonsDialog(&noActions));
                }, {}});
    all.append({QStringLiteral("chat capture tips"), Frame::Framed, [](QWidget *) {
                    return shown(new WechatCaptureTipsDialog);
                }, {}});
    all.append({QStringLiteral("long shot save progress"), Frame::None, [](QWidget *) {
                    return shown(new LongShotSaveProgressDialog);
                }, {}});
    all.append({QStringLiteral("quick export progress"), Frame::Framed, [](QWidget *) {
                    return shown(new QuickExportProgressDialog);
                }, {}});
    all.append({QStringLiteral("save folder name dialog"), Frame::Framed, [](QWidget *) {
                    return shown(new ZorPathTagNameDialog(QStringLiteral("Pictures"), QDir::homePath()));
                }, {}});
    all.append({QStringLiteral("serial number dialog"), Frame::None, [](QWidget *) {
                    return shown(new SerialIndexDialog);
                }, {}});
    all.append({QStringLiteral("table dialog"), Frame::None, [](QWidget *) {
                    return shown(new ZorTableRecDialog(ZorTableRecDialogParam()));
                }, {}});
    all.append({QStringLiteral("text recognition dialog"), Frame::None, [](QWidget *) {
                    return shown(ocrDialog());
                }, {}});
    all.append({QStringLiteral("text recognition dialog with preview"), Frame::None, [](QWidget *) {
                    return shown(ocrDialogWithPreview());
                }, {}});
    all.append({QStringLiteral("text recognition dialog while reading"), Frame::None, [](QWidget *) {
                    OcrConfirmedDialog *dialog = ocrDialogWithPreview();
                    dialog->frame()->showLoading();
                    return shown(dialog);
                }, {}});
    all.append({QStringLiteral("translation dialog"), Frame::None, [](QWidget *) {
                    return shown(translateDialog());
                }, {}});
    all.append({QStringLiteral("image editor"), Frame::None, [](QWidget *) {
                    QImage image(480, 320, QImage::Format_RGB32);
                    image.fill(QColor(90, 140, 200));
                    return shown(new ImageEditWindow(image));
                }, {}});
    all.append({QStringLiteral("save dialog"), Frame::None, [](QWidget *) {
                    QImage image(480, 320, QImage::Format_RGB32);
                    image.fill(QColor(90, 140, 200));
                    return shown(new ZorSaveDialogWindow(image, nullptr, QStringLiteral("Zorbel_$yyyy-MM-dd_HH-mm-ss$"), 90));
                }, {}});
    all.append({QStringLiteral("capture preset dialog"), Frame::None, [](QWidget *) {
                    return shown(new CustomPresetDialog);
                }, {}});
    all.append({QStringLiteral("notification"), Frame::None, [](QWidget *) {
                    ZorNotificationParams params;
                    params.message = QStringLiteral("Saved to Pictures");
                    params.mainButtonText = QStringLiteral("Open");
                    params.onMainButton = [] {};
                    ZorNotificationShow(params);
                    QPointer<ZorNotificationWindow> window = ZorNotification::CurrentWindow();
                    return Opened{window, [] { ZorNotificationClear(); }};
                }, {}});
    // Menus, pop-ups and float panels.
    all.append({QStringLiteral("feature guide panel"), Frame::None, [](QWidget *host) {
                    auto *panel = new ZorFeatureGuidePanel(host);
                    panel->move(host->mapToGlobal(QPoint(20, 40)));
                    panel->show();
                    return Opened{panel, [panel] { delete panel; }};
                }, {}});
    // Drawn in the capture's graphics view, as the code layer puts it.
    all.append({QStringLiteral("QR code pop-up"), Frame::Framed, [](QWidget *) {
                    auto *view = new QGraphicsView(new QGraphicsScene);
                    view->scene()->setParent(view);
                    view->setWindowTitle(QStringLiteral("Capture"));
                    auto *popup = new QRCodePopupWidget(QStringLiteral("https://example.com/a"), 1.0, CodeType::QRCode);
                    popup->refreshLayout();
                    view->scene()->addWidget(popup);
                    view->resize(popup->width() + 40, popup->height() + 40);
                    view->move(500, 200);
                    return shown(view);
                }, {}});
    all.append({QStringLiteral("text options bar"), Frame::None, [](QWidget *) {
                    auto *bar = new ActionsBar(1, ActionsBar::ActionsBarModeIndenpWindow);
                    new EmbeddedTextActions(bar, 0, false, {});
                    bar->updateLimitRefRectGlobal(QRect(0, 0, 1280, 800));
                    bar->updatePrimaryRefRectGlobal(QRect(200, 150, 700, 350));
                    bar->show();
                    bar->prepareReAdjustSize(true);
                    return Opened{bar, [bar] { delete bar; }};
                }, {}});
    all.append({QStringLiteral("tray menu"), Frame::None, [](QWidget *) {
                    QMenu *menu = trayMenu();
                    menu->popup(QPoint(900, 300));
                    return Opened{menu, [menu] { delete menu; }};
                }, {}});
    all.append({QStringLiteral("text recognition layout menu"), Frame::None, [](QWidget *) {
                    return menuOf(ocrDialog(), "ocrLayoutMenu");
                }, {}});
    all.append({QStringLiteral("text recognition copy settings menu"), Frame::None, [](QWidget *) {
                    return menuOf(ocrDialog(), "ocrCopySettingsMenu");
                }, {}});
    all.append({QStringLiteral("table settings menu"), Frame::None, [](QWidget *) {
                    return menuOf(new ZorTableRecDialog(ZorTableRecDialogParam()), "tableSettingsMenu");
                }, {}});
    all.append({QStringLiteral("translation settings menu"), Frame::None, [](QWidget *) {
                    return menuOf(translateDialog(), "translateSettingsMenu");
                }, {}});
    all.append({QStringLiteral("translation settings submenu"), Frame::None, [](QWidget *) {
                    return menuOf(translateDialog(), "translateSettingsSubMenu");
                }, {}});
    all.append({QStringLiteral("desk bar menu"), Frame::None, [](QWidget *) {
                    auto *menu = new ToolBallMenu(nullptr);
                    menu->setActions(deskBarActions(), QStringLiteral("screenshot,pin"), QStringLiteral("ocr"), QString());
                    menu->move(700, 200);
                    return shown(menu);
                }, {}});
    all.append({QStringLiteral("tooltip"), Frame::None, [](QWidget *host) {
                    QToolTip::showText(host->mapToGlobal(QPoint(60, 40)), QStringLiteral("Copy to the clipboard"), host,
                                       QRect(), 60000);
                    QWidget *tip = nullptr;
                    for (QWidget *widget : QApplication::topLevelWidgets()) {
                        if (widget->inherits("QTipLabel"))
                            tip = widget;
                    }
                    return Opened{tip, [] { QToolTip::hideText(); }};
                }, {}});
    all.append({QStringLiteral("desk bar ball"), Frame::None, [](QWidget *) {
                    ZorDesktopBar::Params params;
                    params.actions = deskBarActions();
                    params.alwaysShowActions = QStringLiteral("screenshot,pin");
                    params.morePanelActions = QStringLiteral("ocr");
                    params.hideOnFullscreen = false;
                    ZorDesktopBar::create(params);
                    QPointer<ToolBall> ball = ZorDesktopBar::getInstance()->ball();
                    return Opened{ball, [] { ZorDesktopBar::destroy(); }};
                }, {}});
    all.append({QStringLiteral("desk bar more panel"), Frame::None, [](QWidget *) {
                    auto *menu = new ToolBallMenu(nullptr);
                    menu->setActions(deskBarActions(), QStringLiteral("screenshot"), QStringLiteral("pin,ocr,record"), QString());
                    menu->move(700, 200);
                    menu->show();
                    menu->morePanel()->showPanel(QPoint(760, 260), QRect(700, 200, menu->width(), menu->height()));
                    return Opened{menu->morePanel(), [menu] { delete menu; }};
                }, {}});
    all.append({QStringLiteral("text outline panel"), Frame::None, panelOf<FloatPanelTextOutline>(), {}});
    all.append({QStringLiteral("highlight stroke panel"), Frame::None, panelOf<FloatPanelHighLightStroke>(), {}});
    all.append({QStringLiteral("watermark panel"), Frame::None, panelOf<FloatPanelWatermarkParams>(), {}});
    all.append({QStringLiteral("shadow panel"), Frame::None, panelOf<FloatPanelShadow>(), {}});
    all.append({QStringLiteral("selection size panel"), Frame::None, panelOf<FloatRectInfo>(), {}});
    all.append({QStringLiteral("pen width panel"), Frame::None, penWidthPanel, {}});
    all.append({QStringLiteral("more panel of an action bar"), Frame::None, actionBarMorePanel, {}});
    all.append({QStringLiteral("bubble menu"), Frame::None, bubbleMenu, {}});
    all.append({QStringLiteral("formula copy menu"), Frame::None, formulaCopyMenu, {}});
    all.append({QStringLiteral("styled drop-down list"), Frame::None, styledDropDown, {}});
    all.append({QStringLiteral("drop-down given the style-sheet look"), Frame::None, styleSheetDropDown, {}});
    // A tool's menu, opened from its button on a bar, whose sheet styles it.
    all.append({QStringLiteral("tool pop-up menu"), Frame::None, [](QWidget *) {
                    auto *bar = new ActionsBar(1, ActionsBar::ActionsBarModeIndenpWindow);
                    ZorPopupButton::Params params;
                    params.items = {
                        {QChar(0xE613), "Rectangle", QStringLiteral("R"), QStringLiteral("rect"), QKeySequence("R")},
                        {QChar(0xE602), "Ellipse", QStringLiteral("E"), QStringLiteral("ellipse"), QKeySequence("E")},
                        {QChar(0xE62A), "Arrow", QStringLiteral("A"), QStringLiteral("arrow"), QKeySequence("A")}};
                    params.value = QStringLiteral("ellipse");
                    auto *button = new ZorPopupButton(params);
                    bar->addWidget(button, 0);
                    bar->updateLimitRefRectGlobal(QRect(0, 0, 1280, 800));
                    bar->updatePrimaryRefRectGlobal(QRect(200, 150, 700, 350));
                    bar->show();
                    bar->prepareReAdjustSize(true);
                    if (!QTest::qWaitForWindowExposed(bar))
                        return Opened{};
                    button->expandMenu();
                    return Opened{button->dropdownButton()->menu(), [bar] { delete bar; }};
                }, {}});
    all.append({QStringLiteral("slider value tip"), Frame::None, [](QWidget *host) {
                    auto *slider = new ZorSlider;
                    slider->setFixedSize(227, 32);
                    host->layout()->addWidget(slider);
                    slider->show();
                    if (!QTest::qWaitForWindowExposed(slider->window()))
                        return Opened{};
                    // The tip shows while the handle is held.
                    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 16));
                    return Opened{slider->valueTooltip(), [slider] {
                                      QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(100, 16));
                                      delete slider;
                                  }};
                }, {}});
    all.append({QStringLiteral("text style panel"), Frame::None, panelOf<FloatPanelEmbedTextStyle>(), {}});
    all.append({QStringLiteral("round radius panel"), Frame::None, [](QWidget *host) {
                    auto *label = new LabelWidthFloatPanel(host);
                    label->setText(QStringLiteral("hover"));
                    host->layout()->addWidget(label);
                    label->show();
                    auto *panel = new FloatPanelRoundRadius(label, 0, 50);
                    label->setPanel(panel);
                    return hoverPanel(label, panel);
                }, {}});
    all.append({QStringLiteral("pen size panel"), Frame::None, [](QWidget *host) {
                    auto *ctrl = new EditCtrl::PenSizeCtrl;
                    host->layout()->addWidget(ctrl);
                    ctrl->show();
                    return hoverPanel(ctrl, ctrl->findChild<EditCtrl::FloatPanelSizeCtrl *>());
                }, {}});
    all.append({QStringLiteral("toast"), Frame::None, [](QWidget *) {
                    ZorToastsMessage::Params params;
                    params.message = QStringLiteral("Copied to the clipboard");
                    params.duration = 0;
                    QPointer<ZorToastsMessage> toast = ZorToastsMessage::showMessage(params);
                    return Opened{toast, [toast] { delete toast.data(); }};
                }, {}});
    all.append({QStringLiteral("desk bar drop zone"), Frame::None, [](QWidget *) {
                    auto *zone = new ToolBallDropZone;
                    zone->move(300, 150);
                    return shown(zone);
                }, {}});
    all.append({QStringLiteral("palette dialog"), Frame::Framed, [](QWidget *) { return shown(new EditPaletteDialog); }, {}});
    all.append({QStringLiteral("colour format edit dialog"), Frame::Framed, [](QWidget *) {
                    return shown(new ColorFormatEditDialog(ColorFormatItem(), nullptr));
                }, {}});
    all.append({QStringLiteral("pin group remove dialog"), Frame::Framed, [](QWidget *) {
                    pinManager();
                    return shown(new RemoveConfirmDialog(QStringLiteral("default"), nullptr));
                }, {}});
    all.append({QStringLiteral("pin group clear dialog"), Frame::Framed, [](QWidget *) {
                    pinManager();
                    return shown(new ClearConfirmDialog(QStringLiteral("default"), nullptr));
                }, {}});
    all.append({QStringLiteral("image download window"), Frame::Framed, [](QWidget *) {
                    return shown(new DownloadImageWindow(QStringLiteral("http://127.0.0.1:9/picture.png")));
                }, {}});
    // The account windows: the sign-in and password reset draw their own
    // frame; the others are ordinary titled dialogs.
    const QStringList accountNames = {QStringLiteral("sign-in"),      QStringLiteral("password reset"),
                                      QStringLiteral("bind phone"),   QStringLiteral("bind email"),
                                      QStringLiteral("unbind email"), QStringLiteral("change email"),
                                      QStringLiteral("bind WeChat"),  QStringLiteral("unbind WeChat"),
                                      QStringLiteral("devices"),      QStringLiteral("delete account")};
    const QList<ZorAuth::AccountWindow> accountWindows = ZorAuth::allAccountWindows();
    for (int i = 0; i < accountWindows.size() && i < accountNames.size(); ++i) {
        const ZorAuth::AccountWindow kind = accountWindows.at(i);
        const bool ownFrame = kind == ZorAuth::AccountWindow::SignIn || kind == ZorAuth::AccountWindow::ResetPassword;
        all.append({QStringLiteral("account: ") + accountNames.at(i), ownFrame ? Frame::None : Frame::Framed,
                    [kind](QWidget *) {
                        dismissMessageBoxes();
                        return shown(ZorAuth::createAccountWindow(kind));
                    }, {}});
    }
    // The program's own tooltip, which stands in for Qt's in the program.
    all.append({QStringLiteral("kit tooltip"), Frame::None, [](QWidget *host) {
                    ZorWidget2::ZorTooltip::showText(host->mapToGlobal(QPoint(60, 40)), QStringLiteral("Copy to the clipboard"),
                                                     host, QRect(), 60000, QKeySequence(QStringLiteral("Ctrl+C")));
                    QWidget *tip = nullptr;
                    for (QWidget *widget : QApplication::topLevelWidgets()) {
                        if (qobject_cast<ZorWidget2::ZorTooltip *>(widget) && widget->isVisible())
                            tip = widget;
                    }
                    return Opened{tip, [] { ZorWidget2::ZorTooltip::hideText(); }};
                }, {}});
    all.append({QStringLiteral("capture presets window"), Frame::None, [](QWidget *) {
                    CustomScreenshot::popup();
                    QPointer<CustomScreenshot> window = CustomScreenshot::standaloneWindow();
                    return Opened{window, [window] { delete window.data(); }};
                }, {}});
    // With the first lesson's task done, as the user sees it on the way to
    // the next one; its demonstration held in its first step, where the
    // picture's texts are not dimmed by the capture it shows.
    all.append({QStringLiteral("onboarding window"), Frame::None, [](QWidget *) {
                    Opened opened = shown(ZorTutorial::OnboardingWindow::create());
                    auto *window = static_cast<ZorTutorial::OnboardingWindow *>(opened.window);
                    ZorTutorial::TrackFeatureUsage(window->currentFeature());
                    if (QObject *demonstration = window->findChild<QObject *>(QStringLiteral("lessonAnimation"))) {
                        demonstration->setProperty("playbackRate", 0.1);
                        demonstration->setProperty("currentTime", 0);
                    }
                    return opened;
                }, {}});
    all.append({QStringLiteral("drop-down select list"), Frame::None, [](QWidget *host) {
                    auto *select = new ZorWidget2::DropdownSelect(ZorWidget2::DropdownSelect::Single);
                    quint64 value = 0;
                    for (const char *text : {"Full screen", "Active window", "Last region"})
                        select->addItem({QString::fromLatin1(text), ++value, QString()});
                    select->setValue(2);
                    host->layout()->addWidget(select);
                    select->show();
                    if (!QTest::qWaitForWindowExposed(host))
                        return Opened{};
                    select->openPopup(false);
                    return Opened{select->popup(), [select] { delete select; }};
                }, {}});
    // The camera's picture while recording: no camera here, so its stand-in.
    all.append({QStringLiteral("camera overlay"), Frame::None, [](QWidget *) {
                    auto *overlay = new CameraOverlayWidget;
                    const ZorCameraConfig config = gZorMovieConfig.camera[0];
                    overlay->setCameraConfig(0, config.shape, config.size, config.borderColor, config.borderWidth,
                                             config.rotation, config.mirror);
                    overlay->applyConfig();
                    overlay->setRecordArea(QRect(360, 160, 480, 360));
                    overlay->repositionToBottomRight();
                    return shown(overlay);
                }, {}});
    // The program's large windows.
    all.append({QStringLiteral("capture window"), Frame::None, captureWindow, {}});
    all.append({QStringLiteral("picture pin"), Frame::None, [](QWidget *) { return pinWindow(picturePin()); }, {}});
    all.append({QStringLiteral("picture pin menu"), Frame::None, [](QWidget *) { return pinMenu(picturePin()); }, {}});
    all.append({QStringLiteral("text pin"), Frame::None, [](QWidget *) { return pinWindow(textPin()); }, {}});
    all.append({QStringLiteral("text pin menu"), Frame::None, [](QWidget *) { return pinMenu(textPin()); }, {}});
    all.append({QStringLiteral("colour pin"), Frame::None, [](QWidget *) { return pinWindow(colourPin()); }, {}});
    all.append({QStringLiteral("colour pin menu"), Frame::None, [](QWidget *) { return pinMenu(colourPin()); }, {}});
    all.append({QStringLiteral("file pin"), Frame::None, [](QWidget *) { return pinWindow(filePin()); }, {}});
    all.append({QStringLiteral("file pin menu"), Frame::None, [](QWidget *) { return pinMenu(filePin()); }, {}});
    all.append({QStringLiteral("pin group manager"), Frame::Framed, pinGroupManager, {}});
    all.append({QStringLiteral("long shot window"), Frame::None, [](QWidget *) { return longShot(false); }, {}});
    all.append({QStringLiteral("long shot bar"), Frame::None, [](QWidget *) { return longShot(true); }, {}});
    all.append({QStringLiteral("long shot crop panel"), Frame::None, longShotCropPanel, {}});
    all.append({QStringLiteral("pin group switcher"), Frame::None, pinGroupSwitcher, {}});
    all.append({QStringLiteral("recording frame"), Frame::None, [](QWidget *) { return recordingFrame(false); }, {}});
    all.append({QStringLiteral("recording bar"), Frame::None, [](QWidget *) { return recordingFrame(true); }, {}});
    all.append({QStringLiteral("playback window"), Frame::None, [](QWidget *) {
                    return playbackWindow(recordings(), false);
                }, {}});
    all.append({QStringLiteral("playback bar"), Frame::None, [](QWidget *) { return playbackWindow(recordings(), true); }, {}});
    all.append({QStringLiteral("playback export dialog"), Frame::Framed, [](QWidget *) {
                    return playbackExport(recordings());
                }, {}});
    return all;
}

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(Known)

class TestWindowLookX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void shippedPicturesOpenOnlyTheirReader();
    void looksRight_data();
    void looksRight();

private:
    void check(const QString &name, const QStringList &faults);

    QTemporaryDir m_dir;
    std::unique_ptr<ZorXcbConnection> m_xcb;
    // An ordinary window hosting the controls that carry panels and lists.
    std::unique_ptr<QWidget> m_host;
    // A grey backdrop over the whole screen, so black left round a body
    // stands out from what is behind it.
    std::unique_ptr<QWidget> m_backdrop;
    QString m_artifacts;
    QStringList m_table;
    Known m_known;
    int m_mode = 0;
};

namespace {

// Whether Qt loaded its GTK platform theme: its plugin is mapped.
bool gtkPlatformThemeLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/platformthemes/libqgtk3.so");
}

} // namespace

void TestWindowLookX11::initTestCase()
{
    m_xcb = std::make_unique<ZorXcbConnection>();
    QVERIFY(m_xcb->isValid());
    QVERIFY2(!ZorHasCompositor(), "these checks are about a display without a compositor");
    // The entry with the desk named XFCE: Qt's GTK platform theme, as an
    // XFCE or MATE login loads it, gives its palette and fonts.
    if (qEnvironmentVariableIsSet("ZORBEL_WINDOWLOOK_GTK") && !gtkPlatformThemeLoaded())
        QSKIP("Qt loaded no GTK platform theme here (qt5-gtk-platformtheme is not installed)");
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    m_backdrop = zorShowTestWindow(QStringLiteral("Backdrop"), QRect(0, 0, 1280, 800), QColor(0x80, 0x90, 0xa0),
                                   Qt::Window | Qt::FramelessWindowHint);
    QVERIFY(QTest::qWaitForWindowExposed(m_backdrop.get()));
    m_backdrop->lower();
    m_artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(m_artifacts);
}

void TestWindowLookX11::cleanupTestCase()
{
    QFile table(QDir(m_artifacts).filePath(QStringLiteral("windowlook-faults.txt")));
    if (table.open(QIODevice::WriteOnly | QIODevice::Text))
        table.write(m_table.join(QLatin1Char('\n')).toUtf8() + '\n');
}

void TestWindowLookX11::init()
{
    m_host = std::make_unique<QWidget>();
    m_host->setWindowTitle(QStringLiteral("Host"));
    m_host->setGeometry(40, 60, 420, 120);
    new QHBoxLayout(m_host.get());
}

void TestWindowLookX11::cleanup()
{
    m_host.reset();
    // What the row's windows left for deleting goes now; the next row waits
    // for the screen to settle without them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The windows that show pictures the program ships (the program icon, the
// busy ball, the chat tips, the permission pictures) read each with the
// reader its bytes show, SVG or WebP or the built-in PNG one: no other image
// plug-in is loaded. First, before rows that open pictures of other kinds.
// (Left out: the settings window, whose line edits' clear button Qt reads by
// asking every plug-in, and windows with styled drop-downs or spin boxes: a
// style sheet's image is measured by Qt's detection, which asks every
// plug-in of a picture whose name has no ending.)
void TestWindowLookX11::shippedPicturesOpenOnlyTheirReader()
{
    const QStringList users = {QStringLiteral("update window"),       QStringLiteral("chat capture tips"),
                               QStringLiteral("formula dialog"),      QStringLiteral("text recognition dialog"),
                               QStringLiteral("table dialog"),        QStringLiteral("translation dialog"),
                               QStringLiteral("permission dialog")};
    int opened = 0;
    for (const Row &row : rows()) {
        if (!users.contains(row.name))
            continue;
        const Opened shown = row.open(m_host.get());
        if (shown.window && QTest::qWaitForWindowExposed(shown.window))
            ++opened;
        QTest::qWait(100);
        if (shown.close)
            shown.close();
    }
    QCOMPARE(opened, users.size());
    // The About page with the program's logo and the social buttons' icons.
    auto *about = new KvConf::ConfWidgetAbout;
    m_host->layout()->addWidget(about);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QTest::qWait(100);
    delete about;
    QStringList others = ZorImagePlugins::loaded();
    QVERIFY2(others.contains(QStringLiteral("libqsvg.so")), "no SVG picture was read");
    others.removeAll(QStringLiteral("libqsvg.so"));
    others.removeAll(QStringLiteral("libqwebp.so"));
    QCOMPARE(others, QStringList());
}

void TestWindowLookX11::looksRight_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<Opener>("open");
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<Known>("known");
    // All rows of one theme, then the other's: switching the theme
    // restyles every widget of the program.
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)}) {
        for (const Row &row : settingsPages() + rows()) {
            Known known = row.known;
            const QHash<QString, QStringList> listed = kKnownFaults.value(row.name);
            for (auto it = listed.begin(); it != listed.end(); ++it)
                known.insert(it.key(), it.value().join(QStringLiteral("; ")));
            QTest::addRow("%s/%s", qPrintable(row.name), themeName(mode)) << mode << row.open << row.frame << known;
        }
    }
}

// One check's faults: listed in the table, and failing unless the row is
// known to show them (then failing once they are gone).
void TestWindowLookX11::check(const QString &name, const QStringList &faults)
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    for (const QString &fault : faults)
        m_table << QStringLiteral("%1\t%2\t%3").arg(tag, name, fault);
    const QString reason =
        m_known.value(name + QLatin1Char('/') + QString::fromLatin1(themeName(m_mode)), m_known.value(name));
    const QByteArray why = reason.toUtf8();
    if (!why.isEmpty())
        QEXPECT_FAIL("", why.constData(), Continue);
    QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(": ") + faults.join(QStringLiteral("\n    "))));
}

void TestWindowLookX11::looksRight()
{
    QFETCH(int, mode);
    QFETCH(Opener, open);
    QFETCH(Frame, frame);
    QFETCH(Known, known);
    m_mode = mode;
    m_known = known;
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    // The pointer rests in a corner, away from every row's window, so no
    // row is judged in a hover look the row before left it in.
    QCursor::setPos(QPoint(1270, 790));
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QScreen *screen = m_host->screen();
    // What is behind, once the windows of the row before have gone.
    QImage before;
    for (int tries = 0; tries < 20; ++tries) {
        QTest::qWait(50);
        const QImage now = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (now == before)
            break;
        before = now;
    }

    const Opened opened = open(m_host.get());
    // Closed also when a step below fails, so the next row starts clean.
    const auto closeAtEnd = qScopeGuard([&opened] { opened.close(); });
    QPointer<QWidget> window = opened.window;
    QVERIFY(window);
    ZOR_TRY_VERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    xcb_connection_t *c = m_xcb->get();
    // The platform window as it is now: one recreated after the widget
    // first got its id keeps the widget's old id.
    const auto id = xcb_window_t(window->windowHandle()->winId());
    // A managed window gets its frame extents once the window manager took
    // it; pop-ups typed as such may get none.
    if (!zorFrameSeen(c, id).frameless())
        ZOR_TRY_COMPARE(zorFrameSeen(c, id).extents.size(), 4);
    // What the server shows once the window has painted and any opening
    // animation ended: the work Qt put off for it (layouts, polish, paints)
    // is done, then two grabs a moment apart agree.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QRect area;
    QImage shownImage;
    // A window that animates all the while (the countdown) is judged after
    // 20 grabs, long before it closes itself.
    for (int tries = 0; tries < 20; ++tries) {
        QTest::qWait(100);
        QVERIFY2(window, "the window closed itself while it was looked at");
        area = zorServerGeometry(c, m_xcb->root(), window);
        const QImage now = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
        if (tries > 0 && now == shownImage)
            break;
        shownImage = now;
    }
    QVERIFY(!area.isEmpty());
    QVERIFY2(window, "closed itself while the test looked at it");
    QString file = QStringLiteral("windowlook-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("-"));
    QVERIFY(zorSaveArtifactPng(shownImage, QDir(m_artifacts).filePath(file)));

    QStringList shownFaults;
    const bool exposed = window->windowHandle() && window->windowHandle()->isExposed();
    if (!exposed)
        shownFaults << QStringLiteral("no longer exposed a moment after it opened");
    const ZorFrameSeen seen = zorFrameSeen(c, id);
    QStringList frameFaults;
    if (frame == Frame::None && !seen.frameless())
        frameFaults << QStringLiteral("framed by the window manager: ") + seen.describe();
    if (frame == Frame::Framed && seen.overrideRedirect)
        frameFaults << QStringLiteral("meant to be framed, but unmanaged: ") + seen.describe();
    QImage painted;
    if (exposed && window->testAttribute(Qt::WA_TranslucentBackground)) {
        // At the shown picture's pixels: on a scaled screen each logical
        // point is several of them.
        painted = QImage(shownImage.size(), QImage::Format_ARGB32_Premultiplied);
        painted.setDevicePixelRatio(shownImage.devicePixelRatio());
        painted.fill(Qt::transparent);
        // The window's own painting, then each child at its place: a child's
        // drop shadow (off without a compositor) would shift the whole render.
        // A masked window renders only its mask, placing the mask's corner
        // at the given point.
        const QRegion kept = window->mask().isEmpty() ? QRegion() : QRegion(window->rect()) & window->mask();
        window->render(&painted, kept.boundingRect().topLeft(), QRegion(), QWidget::RenderFlags());
        // Each child is rendered alone and then placed: rendered straight at
        // its offset, a child under a graphics effect lands twice as far.
        QPainter placing(&painted);
        for (QWidget *child : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isVisible() || child->isWindow())
                continue;
            QImage own(child->size() * painted.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
            own.setDevicePixelRatio(painted.devicePixelRatio());
            own.fill(Qt::transparent);
            child->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
            placing.drawImage(child->pos(), own);
        }
        placing.end();
        // The server shows nothing of a shaped window outside its shape.
        if (!window->mask().isEmpty()) {
            QPainter clear(&painted);
            clear.setCompositionMode(QPainter::CompositionMode_Clear);
            clear.setClipRegion(QRegion(painted.rect()) - window->mask());
            clear.fillRect(painted.rect(), Qt::transparent);
        }
        zorSaveArtifactPng(painted,
                           QDir(m_artifacts).filePath(file.replace(QLatin1String(".png"), QLatin1String("-painted.png"))));
    }
    const QStringList fit = zorOverflowFaults(window);
    const QStringList points = zorPointSizeFaults(window);
    // Asked by the runs of windows that place themselves on their monitor:
    // the capture, the desk bar's ball and the bars beside a frame stand
    // over the screen's edge by design.
    const QStringList inside = qEnvironmentVariableIsSet("ZORBEL_WINDOWLOOK_INSIDE")
        ? zorBeyondRootFaults(c, m_xcb->root(), id)
        : QStringList();
    // What a window not on the screen shows is not its own.
    const QStringList contrast = exposed ? zorContrastFaults(window, shownImage) : QStringList();
    const QStringList icons = zorSilentIconButtons(window);
    const QStringList glyphs = zorMissingGlyphs(window);
    const QStringList pictures = zorBlurredPictures(window);
    // Last, as it waits while the window is taken out of the screen: a
    // window that closes itself (a countdown) may be gone by then.
    QStringList bodyFaults;
    if (!painted.isNull()) {
        // Behind it: the screen now without it, the row's other windows too.
        const QImage behind = zorScreenWithout(c, id, screen, area);
        zorSaveArtifactPng(behind,
                           QDir(m_artifacts).filePath(file.replace(QLatin1String("-painted.png"), QLatin1String("-behind.png"))));
        const ZorBodyCut cut = zorBodyCut(shownImage, behind, painted);
        if (cut.black)
            bodyFaults << QStringLiteral("%1 pixels left transparent show black").arg(cut.black);
        if (cut.cut)
            bodyFaults << QStringLiteral("%1 of the body's edge middles and centre are cut away").arg(cut.cut);
    }

    check(QStringLiteral("shown"), shownFaults);
    check(QStringLiteral("frame"), frameFaults);
    check(QStringLiteral("fit"), fit);
    check(QStringLiteral("points"), points);
    check(QStringLiteral("inside"), inside);
    check(QStringLiteral("contrast"), contrast);
    check(QStringLiteral("icons"), icons);
    check(QStringLiteral("body"), bodyFaults);
    check(QStringLiteral("glyphs"), glyphs);
    check(QStringLiteral("pictures"), pictures);
}

// A temporary home, the settings declared as the program does; the fonts at
// the display's own resolution, as its users see them.
ZOR_SETTINGS_PAGES_TEST_MAIN_AT_DISPLAY_DPI(TestWindowLookX11)
#include "test_windowlook_x11.moc"
