#include "pinmutilselect.h"

#include "imagesave.h"
#include "keypassmenu.h"
#include "pingraphicview.h"
#include "pingroup.h"
#include "pingroupdialogs.h"
#include "pinhooks.h"
#include "pinwindow.h"
#include "pinwindowmanager.h"
#include "scaleopacityindicateitem.h"
#include "selectedgraphicsitem.h"
#include "zorarrow.h"
#include "zorfileutils.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"
#include "zorpixelratio.h"
#include "zorsettings.h"
#include "zortranslucency.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

PinMutilSelect::FolderAsker &folderAsker()
{
    static PinMutilSelect::FolderAsker asker;
    return asker;
}

PinWindow *asPin(const PinWindowBase *pin)
{
    return qobject_cast<PinWindow *>(const_cast<PinWindowBase *>(pin));
}

QPoint roundedScreenPos(const QMouseEvent *event)
{
    const QPointF p = event->screenPos();
    return QPoint(qRound(p.x()), qRound(p.y()));
}

// The local point ((w - 1) / 2, (h - 1) / 2) in global coordinates.
QPoint windowCentre(const QWidget *pin)
{
    return pin->mapToGlobal(QPoint((pin->width() - 1) / 2, (pin->height() - 1) / 2));
}

QScreen *screenAtOrNearest(const QPoint &point)
{
    if (QScreen *screen = QGuiApplication::screenAt(point))
        return screen;
    QScreen *nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qint64 dx = point.x() < g.left() ? g.left() - point.x() : std::max(0, point.x() - g.right());
        const qint64 dy = point.y() < g.top() ? g.top() - point.y() : std::max(0, point.y() - g.bottom());
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            nearest = screen;
        }
    }
    return nearest;
}

// The key as it works on the pin the menu opened on.
void setShortcutById(QAction *action, int id, QObject *pin)
{
    if (pinHooks().builtInKeySequence)
        action->setShortcut(pinHooks().builtInKeySequence(id, QString(), pin));
}

void preparePopup(QMenu *menu)
{
    ZorWidget::PrepareThemedMenu(menu);
}

void showTip(PinWindow *pin, const QString &text)
{
    if (pin && pin->indicator())
        pin->indicator()->showTips(text, PinWindowTransfer::kTipDurationMs);
}

} // namespace

PinMutilSelect::PinMutilSelect() = default;

PinMutilSelect::~PinMutilSelect()
{
    clear();
}

void PinMutilSelect::setFolderAskerForTests(FolderAsker asker)
{
    folderAsker() = std::move(asker);
}

void PinMutilSelect::addPinWindow(PinWindowBase *pinBase)
{
    PinWindow *pin = asPin(pinBase);
    if (!pin || isContains(pin))
        return;
    m_selectedWindows.append(pin);
    updateWindowSelectedIndicator(pin, true);
}

void PinMutilSelect::removePinWindow(PinWindowBase *pinBase)
{
    PinWindow *pin = static_cast<PinWindow *>(pinBase);
    if (!pin)
        return;
    // A pin on its way out may no longer cast: compare pointers only.
    if (m_indicators.contains(pin))
        updateWindowSelectedIndicator(pin, false);
    for (int i = 0; i < m_selectedWindows.size(); ++i) {
        if (m_selectedWindows[i].data() == pin) {
            m_selectedWindows.removeAt(i);
            break;
        }
    }
    m_dragStartWindowPos.remove(pin);
    if (m_dragSrcWindow == pin)
        m_dragSrcWindow = nullptr;
    removeInvalidWindows();
}

void PinMutilSelect::togglePinWindow(PinWindowBase *pin)
{
    if (!pin)
        return;
    if (isContains(pin))
        removePinWindow(pin);
    else
        addPinWindow(pin);
}

bool PinMutilSelect::isContains(const PinWindowBase *pin) const
{
    if (!pin)
        return false;
    for (const QPointer<PinWindow> &p : m_selectedWindows) {
        if (p && static_cast<const PinWindowBase *>(p.data()) == pin)
            return true;
    }
    return false;
}

int PinMutilSelect::count() const
{
    return int(selectedWindows().size());
}

QList<PinWindow *> PinMutilSelect::selectedWindows() const
{
    QList<PinWindow *> pins;
    for (const QPointer<PinWindow> &p : m_selectedWindows) {
        if (p)
            pins.append(p.data());
    }
    return pins;
}

void PinMutilSelect::clear()
{
    for (PinWindow *pin : m_indicators.keys())
        updateWindowSelectedIndicator(pin, false);
    m_selectedWindows.clear();
    m_indicators.clear();
    m_dragging = false;
}

void PinMutilSelect::updateWindowSelectedIndicator(PinWindow *pin, bool selected)
{
    if (!pin)
        return;
    if (!selected) {
        SelectedGraphicsItem *item = m_indicators.take(pin);
        if (!item)
            return;
        if (item->scene())
            item->scene()->removeItem(item);
        delete item;
        return;
    }
    if (!pin->view() || !pin->view()->scene())
        return;
    SelectedGraphicsItem *item = m_indicators.value(pin);
    if (!item) {
        item = new SelectedGraphicsItem;
        pin->view()->scene()->addItem(item);
        m_indicators.insert(pin, item);
    }
    item->setTriangleSize(SelectedGraphicsItem::kDefaultSize * getPixelRatio(pin->geometry().center()));
    item->updateView(pin->view());
    item->setSelected(true);
}

void PinMutilSelect::removeInvalidWindows()
{
    m_selectedWindows.erase(std::remove_if(m_selectedWindows.begin(), m_selectedWindows.end(),
                                           [](const QPointer<PinWindow> &p) { return p.isNull(); }),
                            m_selectedWindows.end());
}

QScreen *PinMutilSelect::currentOperationScreen(PinWindow *pin) const
{
    QScreen *screen = pin ? screenAtOrNearest(getWindowScreenDetectPoint(pin)) : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

QList<PinWindow *> PinMutilSelect::selectedWindowsOnScreen(const QScreen *screen)
{
    QList<PinWindow *> pins;
    if (!screen)
        return pins;
    removeInvalidWindows();
    for (PinWindow *pin : selectedWindows()) {
        if (screenAtOrNearest(getWindowScreenDetectPoint(pin)) == screen)
            pins.append(pin);
    }
    return pins;
}

void PinMutilSelect::onMousePressEvent(PinWindowBase *pinBase, QMouseEvent *event)
{
    PinWindow *pin = asPin(pinBase);
    if (count() < 2 || !isContains(pin))
        return;
    m_dragging = true;
    m_dragSrcWindow = pin;
    m_dragStartPos = roundedScreenPos(event);
    m_dragStartWindowPos.clear();
    for (PinWindow *selected : selectedWindows())
        m_dragStartWindowPos.insert(selected, selected->pos());
}

void PinMutilSelect::onMouseMoveEvent(PinWindowBase *pin, QMouseEvent *event)
{
    if (!m_dragging || count() < 2)
        return;
    const QPoint offset = roundedScreenPos(event) - m_dragStartPos;
    for (PinWindow *selected : selectedWindows()) {
        if (selected == pin || !m_dragStartWindowPos.contains(selected))
            continue;
        movePinWindowTo(selected, m_dragStartWindowPos.value(selected) + offset);
    }
}

void PinMutilSelect::onMouseReleaseEvent(PinWindowBase *, QMouseEvent *)
{
    if (m_dragging) {
        const QRect whole = PinWindowTransfer::wholeDesktop();
        for (PinWindow *selected : selectedWindows()) {
            const QRect geometry = selected->geometry();
            const QRect shown = geometry & whole;
            const QPoint reference = shown.isValid() ? shown.center() : geometry.center();
            const double ratio = PinWindowTransfer::pixelRatioAt(reference);
            const double d = selected->pixelRatio() - ratio;
            if (std::fabs(d) <= kRatioTolerance)
                continue;
            selected->setScaleValueByWheel(reference, 1, selected->scaleValue() * std::pow(0.6, d));
            selected->setPixelRatioAfterMultiSelectMove(ratio);
        }
    }
    m_dragging = false;
    m_dragSrcWindow = nullptr;
    m_dragStartWindowPos.clear();
}

void PinMutilSelect::syncScale(PinWindowBase *pin, double step, int anchorMode)
{
    if (count() < 2 || !isContains(pin))
        return;
    for (PinWindow *other : selectedWindows()) {
        if (other == pin)
            continue;
        const double zoom = adjustParamsFByStep(other->scaleValue(), step, other->getMinScaleValue(),
                                                PinWindowTransfer::kMaxScale);
        other->setScaleValueByWheel(windowCentre(other), anchorMode, zoom);
    }
}

void PinMutilSelect::syncOpacity(PinWindowBase *pin, double step)
{
    if (count() < 2 || !isContains(pin))
        return;
    for (PinWindow *other : selectedWindows()) {
        if (other == pin)
            continue;
        other->setWindowOpacity(
            adjustParamsFByStep(other->windowOpacityValue(), step, PinWindowTransfer::kMinOpacity, 1.0), true);
    }
}

void PinMutilSelect::syncResetScaleAndOpacity(PinWindowBase *pin)
{
    if (count() < 2 || !isContains(pin))
        return;
    for (PinWindow *other : selectedWindows()) {
        if (other != pin)
            other->resetScaleAndOpacity(windowCentre(other));
    }
}

void PinMutilSelect::lockAllSelected(bool locked)
{
    for (PinWindow *pin : selectedWindows())
        pin->setLockedDirect(locked);
}

int PinMutilSelect::saveAllSelectedImages()
{
    const QList<PinWindow *> pins = selectedWindows();
    if (pins.isEmpty())
        return 0;
    const QString folder = folderAsker() ? folderAsker()()
                                         : QFileDialog::getExistingDirectory(
                                               nullptr, tr("Select Save Directory"), getAppDataPath(PicturesDir),
                                               QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return 0;
    const QString name = QFileInfo(gSet.saveAutoSave).fileName();
    int saved = 0;
    for (PinWindow *pin : pins) {
        const QString path = DirectSavePixmap(pin->getExportPixmap(true), folder + QLatin1Char('/') + name, 1, false,
                                              ZorPathVarFunc(), 0);
        saved += path.isEmpty() ? 0 : 1;
    }
    if (saved > 0)
        showTip(pins.first(), tr("Saved %1 images").arg(saved));
    return saved;
}

void PinMutilSelect::moveAllSelectedToGroup(const QString &groupId)
{
    PinWindowManager *manager = PinWindowManager::manager();
    if (groupId.isEmpty() || !manager)
        return;
    for (PinWindow *pin : selectedWindows())
        manager->movePinToGroup(pin->dataItem().ID(), groupId);
    clear();
}

void PinMutilSelect::moveAllSelectedToNewGroup()
{
    QString newId;
    if (PinGroupCreateDialog::popUp(nullptr, &newId) == 1 && !newId.isEmpty())
        moveAllSelectedToGroup(newId);
}

void PinMutilSelect::onMoveToGroupByAction()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const QString id = action->property("PinGroupID").toString();
    if (!id.isEmpty())
        moveAllSelectedToGroup(id);
}

bool PinMutilSelect::confirmAll(bool destroy)
{
    const QString key = QString::fromLatin1(destroy ? kDestoryConfirmKey : kCloseConfirmKey);
    if (LocalStorage.get(key, false).toBool())
        return true;
    ZorMsgBox box;
    if (destroy) {
        box.setTitle(tr("Destroy Confirmation"));
        box.setMessage(tr("Are you sure to destory all %1 selected pins?\nThis action cannot be undone.").arg(count()));
    } else {
        box.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
        box.setWindowModality(Qt::ApplicationModal);
        box.enableMacPaintedShadow(true);
        box.setTitle(tr("Close Confirmation"));
        box.setMessage(tr("Are you sure to close all %1 selected pins?").arg(count()));
    }
    box.setMsgType(ZorMsgBox::Warning);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(tr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, tr("Yes"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
    const bool accepted = box.exec() == 1;
    // Destroying cannot be undone: "Don't ask again" counts only when the
    // user went on, never with Cancel.
    if (box.isNotAskAgainChecked() && (accepted || !destroy)) {
        LocalStorage.set(key, true);
        LocalStorage.save();
    }
    return accepted;
}

bool PinMutilSelect::closeAllSelected(PinWindowBase *pin)
{
    if (count() <= 1 || !isContains(pin) || !confirmAll(false))
        return false;
    const QList<PinWindow *> pins = selectedWindows();
    for (PinWindow *p : pins) {
        if (p)
            p->closePinNoConfirm();
    }
    clear();
    return true;
}

bool PinMutilSelect::destoryAllSelected(PinWindowBase *pin)
{
    if (count() <= 1 || !isContains(pin) || !confirmAll(true))
        return false;
    const QList<QPointer<PinWindow>> pins = m_selectedWindows;
    for (const QPointer<PinWindow> &p : pins) {
        if (p)
            p->destoryPinNoConfirm();
    }
    clear();
    return true;
}

QMenu *PinMutilSelect::createMutilSelectMenu(QWidget *widget)
{
    auto *base = qobject_cast<PinWindowBase *>(widget);
    auto *menu = new KeyPassMenu(base);
    preparePopup(menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);

    QAction *countTip = menu->addAction(tr("Currently %1 pins selected").arg(count()));
    countTip->setEnabled(false);
    menu->addSeparator();
    connect(menu->addAction(tr("Displayed image Save As...")), &QAction::triggered, this,
            [this] { saveAllSelectedImages(); });
    menu->addSeparator();

    QAction *hideOthers = menu->addAction(tr("Hide Other Pins"));
    hideOthers->setCheckable(true);
    hideOthers->setChecked(PinWindowManager::hideAllStored());
    setShortcutById(hideOthers, 79, base);
    connect(hideOthers, &QAction::triggered, this, [this] {
        const QList<PinWindow *> pins = selectedWindows();
        if (!pins.isEmpty() && PinWindowManager::manager())
            PinWindowManager::manager()->toggleHideOtherPins(pins.first());
    });

    initAlignMenu(menu, qobject_cast<PinWindow *>(widget));
    initMoveToGroupMenu(menu);

    QAction *lock = menu->addAction(tr("Lock"));
    lock->setCheckable(true);
    const QList<PinWindow *> pins = selectedWindows();
    lock->setChecked(std::all_of(pins.cbegin(), pins.cend(), [](PinWindow *p) { return p->isLocked(); }));
    setShortcutById(lock, 38, base);
    connect(lock, &QAction::triggered, this, [this](bool checked) { lockAllSelected(checked); });

    QAction *close = menu->addAction(tr("Close"));
    setShortcutById(close, 0, base);
    connect(close, &QAction::triggered, this, [this] {
        const QList<PinWindow *> pins = selectedWindows();
        if (!pins.isEmpty())
            closeAllSelected(pins.first());
    });
    QAction *destroy = menu->addAction(tr("Destroy"));
    setShortcutById(destroy, 41, base);
    connect(destroy, &QAction::triggered, this, [this] {
        const QList<PinWindow *> pins = selectedWindows();
        if (!pins.isEmpty())
            destoryAllSelected(pins.first());
    });
    return menu;
}

void PinMutilSelect::popupMutilSelectMenu(const QPoint &globalPos, QWidget *widget)
{
    if (count() < 2)
        return;
    QPointer<QMenu> menu = createMutilSelectMenu(widget);
    const bool hideShortcuts = QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, !gSet.pinShowMenuShortcut);
    PinWindowMenu::runMenu(menu, globalPos);
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, hideShortcuts);
    if (menu && menu->isVisible())
        menu->close();
    delete menu.data();
}

void PinMutilSelect::initAlignMenu(QMenu *menu, PinWindow *reference)
{
    auto *align = new KeyPassMenu(tr("Alignment"), reference, menu);
    align->setProperty("class", QStringLiteral("SecondaryMenu"));
    preparePopup(align);
    const struct {
        const char *text;
        ArrangeMode mode;
    } entries[] = {
        {QT_TR_NOOP("Align to Top"), ArrangeMode::AlignTop},
        {QT_TR_NOOP("Align to Center"), ArrangeMode::AlignCenter},
        {QT_TR_NOOP("Align to Bottom"), ArrangeMode::AlignBottom},
        {QT_TR_NOOP("Align to Left"), ArrangeMode::AlignLeft},
        {QT_TR_NOOP("Align to Right"), ArrangeMode::AlignRight},
        {nullptr, ArrangeMode::AlignTop},
        {QT_TR_NOOP("Distribute Horizontally"), ArrangeMode::DistributeHorizontal},
        {QT_TR_NOOP("Distribute Vertically"), ArrangeMode::DistributeVertical},
        {QT_TR_NOOP("Compact Layout"), ArrangeMode::CompactLayout},
    };
    QPointer<PinWindow> target(reference);
    for (const auto &entry : entries) {
        if (!entry.text) {
            align->addSeparator();
            continue;
        }
        const ArrangeMode mode = entry.mode;
        connect(align->addAction(tr(entry.text)), &QAction::triggered, this,
                [this, target, mode] { applySelectedWindowsArrangement(target, mode); });
    }
    menu->addMenu(align);
}

void PinMutilSelect::initMoveToGroupMenu(QMenu *menu)
{
    auto *groups = new QMenu(tr("Move to group"), menu);
    preparePopup(groups);
    connect(groups, &QMenu::aboutToShow, this, &PinMutilSelect::setPinGroupMenu);
    menu->addMenu(groups);
}

void PinMutilSelect::setPinGroupMenu()
{
    auto *menu = qobject_cast<QMenu *>(sender());
    PinWindowManager *manager = PinWindowManager::manager();
    if (!menu || !menu->isEmpty() || !manager)
        return;
    PinGroupManage &registry = manager->pinGroupManage();
    const QString current = registry.currentGroup() ? registry.currentGroup()->id() : QString();
    for (QAction *action : registry.genActions(menu)) {
        connect(action, &QAction::triggered, this, &PinMutilSelect::onMoveToGroupByAction);
        if (!current.isEmpty() && action->property("PinGroupID").toString() == current)
            action->setEnabled(false);
        menu->addAction(action);
    }
    menu->addSeparator();
    QAction *toNew = menu->addAction(tr("Move to new group"));
    setShortcutById(toNew, 78, selectedWindows().value(0));
    connect(toNew, &QAction::triggered, this, &PinMutilSelect::moveAllSelectedToNewGroup);
}

void PinMutilSelect::applySelectedWindowsArrangement(PinWindow *reference, ArrangeMode mode)
{
    switch (mode) {
    case ArrangeMode::AlignTop:
    case ArrangeMode::AlignCenter:
    case ArrangeMode::AlignBottom:
    case ArrangeMode::AlignLeft:
    case ArrangeMode::AlignRight: alignSelectedWindows(reference, mode); break;
    case ArrangeMode::DistributeHorizontal:
    case ArrangeMode::DistributeVertical: distributeSelectedWindows(reference, mode); break;
    case ArrangeMode::CompactLayout: compactLayoutSelectedWindows(reference); break;
    default: break;
    }
}

void PinMutilSelect::alignSelectedWindows(PinWindow *reference, ArrangeMode mode)
{
    if (!reference || int(mode) > int(ArrangeMode::AlignRight))
        return;
    QList<PinWindow *> pins = selectedWindowsOnScreen(currentOperationScreen(reference));
    pins.removeAll(reference);
    QVector<QRect> contents;
    for (PinWindow *pin : pins)
        contents.append(pin->getContentRect());
    const QVector<QPoint> targets = alignTargets(reference->getContentRect(), contents, mode);
    for (int i = 0; i < pins.size(); ++i) {
        if (targets[i] != contents[i].topLeft())
            moveWindowToContentRect(pins[i], QRect(targets[i], contents[i].size()));
    }
}

void PinMutilSelect::distributeSelectedWindows(PinWindow *reference, ArrangeMode mode)
{
    if (!reference || (mode != ArrangeMode::DistributeHorizontal && mode != ArrangeMode::DistributeVertical))
        return;
    const QList<PinWindow *> pins = selectedWindowsOnScreen(currentOperationScreen(reference));
    if (pins.size() < 3) {
        showTip(reference, tr("At least 3 selected pins"));
        return;
    }
    QVector<QRect> contents;
    for (PinWindow *pin : pins)
        contents.append(pin->getContentRect());
    const DistributionPlan plan = planDistribution(contents, mode);
    if (plan.gap < 0 && !confirmNegativeDistributionGap(reference))
        return;
    for (int i = 0; i < pins.size(); ++i) {
        if (plan.targets[i] != contents[i].topLeft())
            moveWindowToContentRect(pins[i], QRect(plan.targets[i], contents[i].size()));
    }
}

void PinMutilSelect::compactLayoutSelectedWindows(PinWindow *reference)
{
    if (!reference)
        return;
    QScreen *screen = currentOperationScreen(reference);
    if (!screen)
        return;
    QVector<CompactLayoutItem> items;
    for (PinWindow *pin : selectedWindowsOnScreen(screen))
        items.append({pin, getCompactOccupiedRect(pin)});
    QVector<QRect> targets;
    if (!planCompactLayout(items, screen->availableGeometry(), &targets)) {
        showCompactLayoutFailedDialog(reference);
        return;
    }
    for (int i = 0; i < items.size(); ++i)
        moveWindowToCompactRect(items[i].window, targets[i]);
}

bool confirmNegativeDistributionGap(PinWindow *pin)
{
    if (!pin)
        return false;
    const QString key = QString::fromLatin1(PinMutilSelect::kNegativeSpacingKey);
    if (LocalStorage.get(key, false).toBool())
        return true;
    ZorMsgBox box(pin);
    box.setTitle(QObject::tr("Negative Spacing Detected"));
    box.setMessage(QObject::tr("The outermost selected pins are too close to arrange with positive spacing. "
                               "Continue with negative spacing?"));
    box.setMsgType(ZorMsgBox::Warning);
    box.setNotAskAgainVisible(true);
    box.setNotAskAgainText(QObject::tr("Don't ask again"));
    box.setButton(ZorMsgBox::Confirm, QObject::tr("Continue"), ZorMsgBox::Main);
    box.setButton(ZorMsgBox::Cancel, QObject::tr("Cancel"), ZorMsgBox::Normal);
    const int result = box.exec();
    if (box.isNotAskAgainChecked()) {
        LocalStorage.set(key, true);
        LocalStorage.save();
    }
    return result == 1;
}

void showCompactLayoutFailedDialog(PinWindow *parent)
{
    ZorMsgBox box(parent);
    box.setTitle(QObject::tr("Not Enough Space"));
    box.setMessage(QObject::tr("The current screen does not have enough space. Reduce pin size or selected count "
                               "and try again."));
    box.setMsgType(ZorMsgBox::Warning);
    box.setButton(ZorMsgBox::Confirm, QObject::tr("OK"), ZorMsgBox::Main);
    box.exec();
}
