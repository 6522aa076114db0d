#include "configurationwindow.h"

#include "zorcontentsizefollowsscreen.h"

#include "configitemwidget.h"
#include "kvconfmanage.h"

#include <floatpanel.h>
#include <floatpanelhosts.h>
#include <zorbelicon.h>
#include <zorlocalstorage.h>
#include <zormsgbox.h>
#include <zorpixelratio.h>
#include <zormonitors.h>
#include <zorstyletheme.h>
#include <zorwidgetutils.h>
#include <zorwindowlevel.h>

#include <QApplication>
#include <QCursor>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace KvConf {

namespace {

constexpr int kPageNameRole = Qt::UserRole + 1;
const char *kNormalPositionKey = "ConfigurationWindowNormalPosition";
const char *kNormalSizeKey = "ConfigurationWindowNormalSize";
const char *kScreenKey = "ConfigurationWindowScreen";
const char *kMaximizedKey = "ConfigurationWindowMaximized";
const char *kEarlierGeometryKey = "ConfigurationWindowGeometry";

int roundedAtLeastOne(double value) { return std::max(1, int(std::lround(value))); }

QPixmap transparentPixmap(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Keeps `rect` inside `area`, each dimension at least 1.
QRect boundedTo(QRect rect, const QRect &area)
{
    rect.setWidth(std::max(1, std::min(rect.width(), area.width())));
    rect.setHeight(std::max(1, std::min(rect.height(), area.height())));
    const int left = std::max(area.left(), std::min(rect.left(), area.right() - rect.width() + 1));
    const int top = std::max(area.top(), std::min(rect.top(), area.bottom() - rect.height() + 1));
    rect.moveTopLeft(QPoint(left, top));
    return rect;
}

bool edgesWithin(const QRect &a, const QRect &b, int slack)
{
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack
           && std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

// Developer override sheets are for debug builds; a shipped build reads its resource.
QString styleSheetPath()
{
#ifndef NDEBUG
    const QString devFile = QStringLiteral("./ZorConfiguration/res/qss/ConfigurationWindow.qss");
    if (QFile::exists(devFile))
        return devFile;
#endif
    return QStringLiteral(":/qss/ConfigurationWindow");
}

// Draws each page's icon-font glyph in the space reserved for a decoration.
class ConfigListItemDelegate : public QStyledItemDelegate
{
public:
    ConfigListItemDelegate(std::function<double()> ratio, QObject *parent)
        : QStyledItemDelegate(parent), mRatio(std::move(ratio))
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!painter)
            return;
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const double ratio = std::max(1.0, mRatio ? mRatio() : 1.0);
        const QString page = index.data(kPageNameRole).toString();
        const auto glyph = ConfigurationWindow::mIconMap.constFind(page);
        if (glyph == ConfigurationWindow::mIconMap.cend()) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        QSize decoration = opt.decorationSize;
        if (decoration.width() <= 0 || decoration.height() <= 0)
            decoration = QSize(roundedAtLeastOne(ratio * 28), roundedAtLeastOne(ratio * 28));
        QSize actual = opt.icon.actualSize(decoration);
        if (actual.width() <= 0 || actual.height() <= 0)
            actual = QSize(roundedAtLeastOne(ratio * 20), roundedAtLeastOne(ratio * 20));
        QPixmap placeholder(actual);
        placeholder.fill(Qt::transparent);
        opt.icon = QIcon(placeholder);
        opt.features |= QStyleOptionViewItem::HasDecoration;
        QStyledItemDelegate::paint(painter, opt, index);

        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, opt.widget);
        if (!iconRect.isValid())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path = getZorbelIconFontPath(*glyph, roundedAtLeastOne(ratio * 20));
        if (!path.isEmpty()) {
            const QColor color = (opt.state & QStyle::State_Selected)
                                     ? QColor(Qt::white)
                                     : ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorFgIcon);
            path.translate(QRectF(iconRect).center() - path.boundingRect().center());
            painter->fillPath(path, color);
        }
        painter->restore();
    }

private:
    std::function<double()> mRatio;
};

bool pageHasContent(KvConfManage *registry, const MajorConfItem *page)
{
    if (page->widgetFactory)
        return true;
    const QList<ConfItem *> items = registry->getConfItemList(page->name);
    return std::any_of(items.cbegin(), items.cend(), [](const ConfItem *item) { return bool(item->widgetFactory); });
}

} // namespace

struct ConfigurationWindowForm {
    QWidget *central = nullptr;
    QVBoxLayout *layoutList = nullptr;
    QListView *configList = nullptr;
    QPushButton *btnRestoreAllDefault = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *board = nullptr;
    QVBoxLayout *layoutConfigItem = nullptr;
    QPushButton *btnRestoreDefault = nullptr;

    void build(QMainWindow *window)
    {
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("ConfigurationWindow"));
        central = new QWidget(window);
        central->setObjectName(QStringLiteral("centralwidget"));
        auto *outer = new QHBoxLayout(central);
        outer->setObjectName(QStringLiteral("horizontalLayout_2"));
        outer->setContentsMargins(0, 0, 0, 0);
        auto *layoutMain = new QHBoxLayout;
        layoutMain->setObjectName(QStringLiteral("layoutMain"));
        layoutMain->setSpacing(0);
        outer->addLayout(layoutMain);

        layoutList = new QVBoxLayout;
        layoutList->setObjectName(QStringLiteral("layoutList"));
        layoutList->setSizeConstraint(QLayout::SetMinimumSize);
        layoutList->setContentsMargins(9, 9, 0, 9);
        configList = new QListView(central);
        configList->setObjectName(QStringLiteral("configList"));
        configList->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
        configList->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layoutList->addWidget(configList);
        btnRestoreAllDefault = new QPushButton(central);
        btnRestoreAllDefault->setObjectName(QStringLiteral("btnRestoreAllDefault"));
        btnRestoreAllDefault->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // Drawn by the window's sheet in the theme's readable danger fill.
        btnRestoreAllDefault->setProperty("DangerButton", QStringLiteral("1"));
        layoutList->addWidget(btnRestoreAllDefault);
        layoutMain->addLayout(layoutList);

        scrollArea = new QScrollArea(central);
        scrollArea->setObjectName(QStringLiteral("scrollArea"));
        scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        scrollArea->setWidgetResizable(true);
        scrollArea->setLineWidth(0);
        board = new QWidget;
        board->setObjectName(QStringLiteral("gboxConfigBoard"));
        board->setStyleSheet(QStringLiteral("#gboxConfigBoard{background:transparent;}"));
        auto *boardLayout = new QVBoxLayout(board);
        boardLayout->setObjectName(QStringLiteral("verticalLayout"));
        layoutConfigItem = new QVBoxLayout;
        layoutConfigItem->setObjectName(QStringLiteral("layoutConfigItem"));
        boardLayout->addLayout(layoutConfigItem);
        auto *buttonRow = new QHBoxLayout;
        buttonRow->setObjectName(QStringLiteral("horizontalLayout_4"));
        buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnRestoreDefault = new QPushButton(board);
        btnRestoreDefault->setObjectName(QStringLiteral("btnRestoreDefault"));
        btnRestoreDefault->setProperty("WarnButton", QStringLiteral("1"));
        buttonRow->addWidget(btnRestoreDefault);
        boardLayout->addLayout(buttonRow);
        scrollArea->setWidget(board);
        layoutMain->addWidget(scrollArea);
        window->setCentralWidget(central);
    }

    void retranslate(QMainWindow *window)
    {
        window->setWindowTitle(QCoreApplication::translate("ConfigurationWindow", "Zorbel Configuration"));
        btnRestoreAllDefault->setText(QCoreApplication::translate("ConfigurationWindow", "Restore All Default"));
        btnRestoreDefault->setText(QCoreApplication::translate("ConfigurationWindow", "Restore Default"));
    }
};

ConfigurationWindow *ConfigurationWindow::mInstance = nullptr;
QMap<QString, QChar> ConfigurationWindow::mIconMap;

ConfigurationWindow::ConfigurationWindow(KvConfManage *registry)
    : mForm(std::make_unique<ConfigurationWindowForm>()), mRegistry(registry)
{
    mForm->build(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ZorWidget::KeepContentSizeAcrossScreens(this);
    initConfigClassList();
    initAppearance();
    connect(mForm->btnRestoreDefault, &QPushButton::clicked, this, &ConfigurationWindow::restorePageDefault);
    connect(mForm->btnRestoreAllDefault, &QPushButton::clicked, this, &ConfigurationWindow::restoreAllDefault);
    connect(mRegistry, &KvConfManage::sigLanguageChange, this, &ConfigurationWindow::retranslateUi);
    connect(mForm->configList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ConfigurationWindow::onClassItemChange);
    setWindowIcon(QIcon(QStringLiteral(":/icon/AppIcon")));
    retranslateUi();
    new AttachScrollWhenHover(mForm->configList);
    new AttachScrollWhenHover(mForm->scrollArea);
    const QModelIndex first = mModel->index(0, 0);
    {
        const QSignalBlocker blocker(mForm->configList->selectionModel());
        mForm->configList->setCurrentIndex(first);
    }
    onClassItemClick(first);
}

ConfigurationWindow::~ConfigurationWindow()
{
    if (mInstance == this)
        mInstance = nullptr;
}

ConfigurationWindow *ConfigurationWindow::showSingleWindow(KvConfManage *registry)
{
    if (mInstance) {
        if (mInstance->isMinimized())
            mInstance->showNormal();
        mInstance->raise();
    } else {
        mInstance = new ConfigurationWindow(registry);
    }
    mInstance->show();
    return mInstance;
}

void ConfigurationWindow::setStayOnTop(bool stayOnTop)
{
    if (!mInstance)
        return;
    SetWindowTopmost(mInstance, stayOnTop, ZorWindowType(4));
    mInstance->show();
    mInstance->raise();
}

ConfigurationWindow *ConfigurationWindow::instance() { return mInstance; }

void ConfigurationWindow::initConfigClassList()
{
    mModel = new QStandardItemModel(this);
    mModel->setHorizontalHeaderLabels({QStringLiteral("Config")});
    mForm->configList->setModel(mModel);
    const int iconSide = int(getPixelRatio(this) * 28);
    mForm->configList->setIconSize(QSize(iconSide, iconSide));
    mForm->configList->setItemDelegate(new ConfigListItemDelegate([this] { return mPixelRatio; }, mForm->configList));
    for (MajorConfItem *page : mRegistry->majorConfItems()) {
        // Pages whose rows come with later editors have nothing to show yet.
        if (!pageHasContent(mRegistry, page))
            continue;
        auto *row = new QStandardItem(QCoreApplication::translate("QObject", page->name.toUtf8().constData()));
        mRowPages.insert(row, page->name);
        row->setData(page->name, kPageNameRole);
        if (mIconMap.contains(page->name))
            row->setData(transparentPixmap(roundedAtLeastOne(mPixelRatio * 20)), Qt::DecorationRole);
        mModel->appendRow(row);
    }
}

QString ConfigurationWindow::currentPageName() const { return mCurrentPage.data(kPageNameRole).toString(); }

void ConfigurationWindow::switchToView(const QString &pageName)
{
    QModelIndex target = mModel->index(0, 0);
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QModelIndex index = mModel->index(row, 0);
        if (index.data(kPageNameRole).toString() == pageName) {
            target = index;
            break;
        }
    }
    mForm->configList->setCurrentIndex(target);
}

void ConfigurationWindow::refreshConfigItemLabels()
{
    for (ConfigItemWidget *row : qAsConst(mItemWidgets))
        row->refreshLabelState();
}

void ConfigurationWindow::onClassItemChange(const QModelIndex &current, const QModelIndex &previous)
{
    Q_UNUSED(previous);
    refreshItemIcon();
    onClassItemClick(current);
}

void ConfigurationWindow::onClassItemClick(const QModelIndex &index)
{
    const QString pageName = index.data(kPageNameRole).toString();
    const MajorConfItem *page = mRegistry->getMajorConfItemByName(pageName);
    mCurrentPage = index;
    clearConfigItem();
    if (!page)
        return;
    mForm->btnRestoreDefault->setVisible(!(page->flags & MajorConfItem::NoRestoreDefaultButton));
    if (page->widgetFactory) {
        mForm->layoutConfigItem->addWidget(page->widgetFactory(this));
        return;
    }
    QList<ConfItem *> ungrouped;
    QStringList groupOrder;
    QMap<QString, QList<ConfItem *>> groups;
    for (ConfItem *item : mRegistry->getConfItemList(pageName)) {
        if (item->subName.isEmpty()) {
            ungrouped << item;
        } else {
            if (!groups.contains(item->name))
                groupOrder << item->name;
            groups[item->name] << item;
        }
    }
    if (!ungrouped.isEmpty())
        addClassItemWidgets(pageName, ungrouped, page->flags);
    for (const QString &group : qAsConst(groupOrder))
        addClassItemWidgets(group, groups.value(group), page->flags);
    mForm->layoutConfigItem->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    mForm->scrollArea->ensureVisible(0, 0, 50, 50);
}

void ConfigurationWindow::addClassLabel(const QString &groupName)
{
    auto *label = new QLabel(QCoreApplication::translate("QObject", groupName.toUtf8().constData()), this);
    label->setProperty("SourceText", groupName);
    label->setProperty("ClassLabel", QStringLiteral("normal"));
    mGroupLabels << label;
    mForm->layoutConfigItem->addWidget(label);
}

void ConfigurationWindow::addItemWidget(ConfItem *item, QGroupBox *box, QGridLayout *grid)
{
    if (!item->widgetFactory)
        return;
    ConfigItemWidget *row = item->widgetFactory(item, box);
    const int gridRow = grid->rowCount();
    if (QWidget *label = row->getLabelWidget()) {
        // A long label takes more lines rather than widening the page past
        // the window at its default size. It fills its cell, so the row is
        // as tall as the lines the label needs at the cell's width; the
        // editor keeps its own height in a taller row.
        auto *text = qobject_cast<QLabel *>(label);
        if (text)
            text->setWordWrap(true);
        grid->addWidget(row, gridRow, 1, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(label, gridRow, 0, text ? Qt::Alignment() : Qt::AlignLeft);
        // A label with nothing beside it (a check box row) runs under the
        // editor column, so a long one does not widen the label column. The
        // row is measured once the label has left it.
        if (row->minimumSizeHint().width() <= 0 && row->sizeHint().width() <= 0) {
            grid->removeWidget(label);
            grid->addWidget(label, gridRow, 0, 1, 2, Qt::AlignLeft);
        }
    } else {
        grid->addWidget(row, gridRow, 0, 1, 2);
    }
    mItemWidgets << row;
}

void ConfigurationWindow::addClassItemWidgets(const QString &groupName, const QList<ConfItem *> &items, int pageFlags)
{
    const bool flat = pageFlags & MajorConfItem::FlatPage;
    if (!flat)
        addClassLabel(groupName);
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("ConfigGroupBox"));
    if (flat)
        box->setProperty("NoGroupBox", QStringLiteral("1"));
    auto *grid = new QGridLayout(box);
    grid->setObjectName(QStringLiteral("layoutConfigItem"));
    if (flat) {
        box->setContentsMargins(0, 0, 0, 0);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(0);
        grid->setVerticalSpacing(0);
        grid->setSpacing(0);
    } else {
        const int gap = int(mPixelRatio * 12);
        grid->setContentsMargins(gap, gap, gap, gap);
        grid->setSpacing(gap);
    }
    // Rows without an editor are left out, so separators go between shown rows only.
    QList<ConfItem *> shown;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(shown),
                 [](const ConfItem *item) { return bool(item->widgetFactory); });
    for (int i = 0; i < shown.size(); ++i) {
        addItemWidget(shown.at(i), box, grid);
        if (i + 1 < shown.size()) {
            auto *line = new QFrame(box);
            line->setProperty("class", QStringLiteral("SplitLine"));
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            grid->addWidget(line, grid->rowCount(), 0, 1, 2);
        }
    }
    mForm->layoutConfigItem->addWidget(box);
}

// Rows may be asking for this from inside one of their own handlers, so
// they are hidden now and deleted when control is back in the event loop.
void ConfigurationWindow::clearConfigItem()
{
    while (QLayoutItem *entry = mForm->layoutConfigItem->takeAt(0)) {
        if (QWidget *widget = entry->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete entry;
    }
    mItemWidgets.clear();
    mGroupLabels.clear();
}

void ConfigurationWindow::refreshItemIcon()
{
    const int iconSide = int(std::lround(mPixelRatio * 28));
    mForm->configList->setIconSize(QSize(iconSide, iconSide));
    const QPixmap placeholder = transparentPixmap(roundedAtLeastOne(mPixelRatio * 20));
    for (int row = 0; row < mModel->rowCount(); ++row) {
        QStandardItem *item = mModel->item(row);
        if (mIconMap.contains(mRowPages.value(item)))
            item->setData(placeholder, Qt::DecorationRole);
        else
            item->setData(QIcon(), Qt::DecorationRole);
    }
    mForm->configList->viewport()->update();
}

QRect ConfigurationWindow::placementRect(const QRect &available, const QRect &screenGeometry, double ratio,
                                         const StoredPlacement &stored)
{
    const QSize defaultSize(int(std::lround(768 * ratio)), int(std::lround(600 * ratio)));
    if (available.isNull())
        return QRect(QPoint(0, 0), defaultSize);
    QRect defaultRect(QPoint(0, 0), defaultSize.boundedTo(available.size()));
    defaultRect.moveCenter(available.center());
    defaultRect = boundedTo(defaultRect, available);
    if (stored.hasNormal) {
        const QPoint position(int(std::lround(stored.position.x() * ratio)),
                              int(std::lround(stored.position.y() * ratio)));
        const QSize size(int(std::lround(stored.size.width() * ratio)), int(std::lround(stored.size.height() * ratio)));
        return boundedTo(QRect(position + available.topLeft(), size), available);
    }
    if (stored.earlier.isValid()) {
        const bool fillsArea = edgesWithin(stored.earlier, available, 8) || edgesWithin(stored.earlier, screenGeometry, 8);
        const bool coversArea =
            stored.earlier.width() >= available.width() && stored.earlier.height() >= available.height();
        if (!fillsArea && !coversArea)
            return boundedTo(stored.earlier, available);
    }
    return defaultRect;
}

void ConfigurationWindow::initAppearance()
{
    StoredPlacement stored;
    stored.hasNormal = LocalStorage.contains(QLatin1String(kNormalPositionKey))
                       && LocalStorage.contains(QLatin1String(kNormalSizeKey));
    stored.earlier = LocalStorage.get(QLatin1String(kEarlierGeometryKey), QRect()).toRect();
    const QString screenName = LocalStorage.get(QLatin1String(kScreenKey), QString()).toString();
    if (stored.hasNormal) {
        stored.position = LocalStorage.get(QLatin1String(kNormalPositionKey)).toPointF();
        stored.size = LocalStorage.get(QLatin1String(kNormalSizeKey), QSizeF(768, 600)).toSizeF();
    }

    // The monitor it was on (RandR monitors count), else the one it last
    // covered, else the one under the pointer.
    ZorMonitor monitor = screenName.isEmpty() ? ZorMonitor() : ZorMonitors::named(screenName);
    if (monitor.isNull() && stored.earlier.isValid())
        monitor = ZorMonitors::at(stored.earlier.center());
    if (monitor.isNull())
        monitor = ZorMonitors::underPointer();

    mPixelRatio = std::max(1.0, monitor.isNull() ? 1.0 : getPixelRatio(monitor.geometry.center()));
    const QRect geometry = placementRect(monitor.available, monitor.geometry, mPixelRatio, stored);
    const int margin = int(std::lround(9 * mPixelRatio));
    mForm->layoutList->setContentsMargins(margin, margin, 0, margin);
    setGeometry(geometry);
    loadQss();
    updateWindowConstraints(monitor.available);
    if (LocalStorage.get(QLatin1String(kMaximizedKey), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, &ConfigurationWindow::loadQss);
}

void ConfigurationWindow::saveWindowPlacement()
{
    const QRect rect = isMaximized() ? normalGeometry() : geometry();
    const ZorMonitor monitor = ZorMonitors::holdingMost(rect);
    if (monitor.isNull() || !rect.isValid()) {
        qWarning() << "[ConfigurationWindow::saveWindowPlacement] Unable to determine normal window placement";
        return;
    }
    const double ratio = std::max(1.0, getPixelRatio(monitor.geometry.center()));
    const QPoint relative = rect.topLeft() - monitor.available.topLeft();
    LocalStorage.set(QLatin1String(kNormalPositionKey), QPointF(relative.x() / ratio, relative.y() / ratio));
    LocalStorage.set(QLatin1String(kNormalSizeKey), QSizeF(rect.width() / ratio, rect.height() / ratio));
    LocalStorage.set(QLatin1String(kScreenKey), monitor.name);
    LocalStorage.set(QLatin1String(kMaximizedKey), isMaximized());
    LocalStorage.remove(QLatin1String(kEarlierGeometryKey));
}

void ConfigurationWindow::updateWindowConstraints(const QRect &area)
{
    if (area.isEmpty())
        return;
    const QSize extras = (frameGeometry().size() - geometry().size()).expandedTo(QSize(0, 0));
    const QSize usable = (area.size() - extras).expandedTo(QSize(1, 1));
    setMinimumSize(0, 0);
    const QSize hint = minimumSizeHint().isValid() ? minimumSizeHint() : QSize(0, 0);
    setMinimumSize(hint.boundedTo(usable));
    if (isMaximized())
        return;
    const QSize wanted = size().boundedTo(usable);
    QPoint position = frameGeometry().topLeft();
    if (area.isValid()) {
        const QSize frame = (wanted + extras).boundedTo(area.size());
        position.setX(std::max(area.left(), std::min(position.x(), area.right() - frame.width() + 1)));
        position.setY(std::max(area.top(), std::min(position.y(), area.bottom() - frame.height() + 1)));
    }
    if (wanted != size())
        resize(wanted);
    if (position != frameGeometry().topLeft())
        move(position);
}

// Runs inside the theme-change signal: the sheet is applied directly,
// without a nested event pass.
void ConfigurationWindow::loadQss()
{
    AppleStyleParams params;
    params.pixelRatio = mPixelRatio;
    params.addCommonQss = true;
    params.qssFiles = QStringList{styleSheetPath()};
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    refreshItemIcon();
    QTimer::singleShot(0, this, [this] {
        mForm->btnRestoreDefault->style()->unpolish(mForm->btnRestoreDefault);
        mForm->btnRestoreDefault->style()->polish(mForm->btnRestoreDefault);
        const int width = int(mPixelRatio * 15 + mForm->configList->sizeHintForColumn(0));
        mForm->configList->setMinimumWidth(width);
        mForm->btnRestoreAllDefault->setMinimumWidth(width);
        updateWindowConstraints(ZorMonitors::holdingMost(frameGeometry()).available);
    });
}

bool ConfigurationWindow::confirmRestore(const char *message)
{
    ZorMsgBox box(this);
    box.setTitle(QCoreApplication::translate("KvConf::ConfigurationWindow", "Confirm"));
    box.setMessage(QCoreApplication::translate("KvConf::ConfigurationWindow", message));
    box.setMsgType(ZorMsgBox::Warning);
    box.setButton(ZorMsgBox::Cancel, QCoreApplication::translate("KvConf::ConfigurationWindow", "No"),
                  ZorMsgBox::Normal);
    box.setButton(ZorMsgBox::Confirm, QCoreApplication::translate("KvConf::ConfigurationWindow", "Yes"),
                  ZorMsgBox::Danger);
    return box.exec() == 1;
}

void ConfigurationWindow::restorePageDefault()
{
    if (!confirmRestore(QT_TRANSLATE_NOOP("KvConf::ConfigurationWindow", "Are you sure to restore current page default?")))
        return;
    for (ConfigItemWidget *row : qAsConst(mItemWidgets))
        row->restoreDefault();
    onClassItemClick(mCurrentPage);
}

void ConfigurationWindow::restoreAllDefault()
{
    if (!confirmRestore(QT_TRANSLATE_NOOP("KvConf::ConfigurationWindow", "Are you sure to restore all default?")))
        return;
    mRegistry->restoreAllDefault();
    const QModelIndex current = mForm->configList->currentIndex();
    if (current.isValid())
        onClassItemClick(current);
}

void ConfigurationWindow::retranslateUi()
{
    for (ConfigItemWidget *row : qAsConst(mItemWidgets))
        row->retranslateUi();
    for (auto it = mRowPages.cbegin(); it != mRowPages.cend(); ++it)
        it.key()->setText(QCoreApplication::translate("QObject", it.value().toUtf8().constData()));
    for (QLabel *label : qAsConst(mGroupLabels))
        label->setText(
            QCoreApplication::translate("QObject", label->property("SourceText").toString().toUtf8().constData()));
    mForm->retranslate(this);
    refreshItemIcon();
}

void ConfigurationWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape
        || (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ConfigurationWindow::closeEvent(QCloseEvent *event)
{
    saveWindowPlacement();
    QMainWindow::closeEvent(event);
    mRegistry->saveSoon();
}

} // namespace KvConf
