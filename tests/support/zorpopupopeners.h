#pragma once

// The program's pop-ups, float panels and small dialogs, each opened through
// its own class as the program opens it, for the tests that judge them on
// the real display. The including test links the libraries of the classes.

#include "embedtextinputdialog.h"
#include "floatpanel.h"
#include "floatpanelbtnactiongroup.h"
#include "floatpanelhosts.h"
#include "formulacopymenu.h"
#include "ocrlanguagemenu.h"
#include "penwidthctrl.h"
#include "qrcoderecdialog.h"
#include "watermarkinputdialog.h"
#include "zorbubblemenu.h"
#include "zorcombobox.h"
#include "zorstyletheme.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QScreen>

#include <functional>

namespace ZorPopupOpeners {

// How the window manager is meant to treat a window: pop-ups, menus and
// panels, and the kit's windows that draw their own title bar, get no frame;
// ordinary dialogs without a title bar of their own are framed.
enum class Frame { None, Framed };

// What opening one row leaves on screen: the window to inspect, and what to
// delete afterwards.
struct Opened
{
    QWidget *window = nullptr;
    std::function<void()> close;
};

// Opens into `host`, an ordinary window with a layout, for the controls
// that carry panels and lists.
using Opener = std::function<Opened(QWidget *host)>;

inline Opened shown(QWidget *window)
{
    window->show();
    return {window, [window] { delete window; }};
}

// A panel shows when its host is hovered; the test says so directly.
inline Opened hoverPanel(QWidget *hostWidget, FloatPanel *panel)
{
    panel->onParentHoverEvent(true);
    return {panel, [hostWidget] { delete hostWidget; }};
}

inline Opened penWidthPanel(QWidget *host)
{
    auto *ctrl = new PenWidthCtrl(4.0);
    host->layout()->addWidget(ctrl);
    ctrl->show();
    return hoverPanel(ctrl, ctrl->panel());
}

inline Opened actionBarMorePanel(QWidget *host)
{
    static QList<BtnActionInfo *> noActions;
    auto *dots = new DotLabelWidthFloatPanel(host);
    auto *panel = new FloatPanelBtnActionGroup(&noActions, dots);
    panel->addButton(QChar(0xE65C), QStringLiteral("One"));
    dots->setPanel(panel);
    host->layout()->addWidget(dots);
    dots->show();
    return hoverPanel(dots, panel);
}

// A float panel opened from a label in the host, as its tool button opens it.
template <class Panel> Opened labelPanel(QWidget *host, Panel *panel = nullptr)
{
    auto *label = new LabelWidthFloatPanel(host);
    label->setText(QStringLiteral("hover"));
    host->layout()->addWidget(label);
    label->show();
    if (!panel)
        panel = new Panel(label);
    label->setPanel(panel);
    return hoverPanel(label, panel);
}

inline Opened bubbleMenu(QWidget *host)
{
    QPointer<ZorBubbleMenu> menu = new ZorBubbleMenu(host);
    menu->addAction(new QAction(QStringLiteral("Copy"), menu));
    menu->addAction(new QAction(QStringLiteral("Save"), menu));
    const QRect anchor(host->mapToGlobal(QPoint(20, 20)), QSize(40, 20));
    menu->popup(anchor, host->screen()->availableGeometry());
    return Opened{menu, [menu] { delete menu; }};
}

inline Opened formulaCopyMenu(QWidget *host)
{
    auto *menu = new FormulaCopyMenu(host);
    menu->move(host->mapToGlobal(QPoint(40, 30)));
    menu->setPointerCenterX(40);
    menu->show();
    return Opened{menu, [menu] { delete menu; }};
}

// A drop-down's list, rounded as the program's style sheets draw lists.
inline Opened comboPopup(QWidget *host, QComboBox *combo)
{
    combo->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Top")});
    combo->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView { border: 1px solid #d0d0d0;"
                                        " border-radius: 8px; background: white; }"));
    host->layout()->addWidget(combo);
    combo->show();
    combo->showPopup();
    return {combo->view()->window(), [combo] { delete combo; }};
}

inline Opened styledDropDown(QWidget *host) { return comboPopup(host, new ZorStyledComboBox); }

inline Opened styleSheetDropDown(QWidget *host)
{
    auto *combo = new QComboBox;
    UseStyleSheetDropDown(combo);
    return comboPopup(host, combo);
}

// Ordinary dialogs with a window title and no title bar of their own: the
// window manager's frame is how they are moved and closed.
inline Opened commentTextDialog(QWidget *)
{
    return shown(new EmbedTextInputDialog(QPoint(400, 400), QStringLiteral("text"), EmbedTextParams()));
}

inline Opened watermarkTextDialog(QWidget *) { return shown(new WatermarkInputDialog(QStringLiteral("mark"))); }

inline Opened qrCodeDialog(QWidget *) { return shown(new QRCodeRecDialog); }

inline Opened languagePackDialog(QWidget *)
{
    ZorOcr::OcrLanguageInfo info;
    info.languageCode = QStringLiteral("en");
    return shown(new LanguageDownloadDialog(info));
}

} // namespace ZorPopupOpeners
