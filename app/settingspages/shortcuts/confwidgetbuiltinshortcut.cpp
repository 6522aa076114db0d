#include "confwidgetbuiltinshortcut.h"

#include "builtinshortcutmanage.h"
#include "keysequenceedit.h"
#include "zormsgbox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace KvConf {

namespace {

const char kItemId[] = "BuiltInShortcutItem";
const char kItemClass[] = "BuiltInShortcutItemPinClass";
const char kEditor[] = "ConfWidgetBuiltInShortcut";

QString rowKey(const QString &pinClass, int id) { return QStringLiteral("%1/%2").arg(pinClass).arg(id); }

QString rowTitle(const BuiltInShortcutItem *item)
{
    const char *context = item->className == QLatin1String("DynamicImage") ? "PinWindowDynamicPicture" : "QObject";
    return QCoreApplication::translate(context, item->name.toUtf8().constData());
}

bool showsChanged(const BuiltInShortcutItem *item)
{
    const bool marked = !ConfigItemWidget::isChangedLabelBoldEnabled || ConfigItemWidget::isChangedLabelBoldEnabled();
    return item && marked && item->hasModifier();
}

void markChanged(QLabel *label, bool changed)
{
    label->setProperty("changed", changed ? QStringLiteral("1") : QStringLiteral("0"));
    label->style()->unpolish(label);
    label->style()->polish(label);
    label->update();
}

} // namespace

ConfWidgetBuiltInShortcut::ConfWidgetBuiltInShortcut(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    mTabs = new QTabWidget(this);
    layout->addWidget(mTabs);
    connect(mTabs, &QTabWidget::currentChanged, this, &ConfWidgetBuiltInShortcut::onTabBarCurrentChanged);

    const BuiltInShortcutManage *manage = BuiltInShortcutManage::instance();
    addClassLabelWidget(tr("ScreenShot And Pin"), manage->shortcutShotAndPinList(), QString());
    addClassLabelWidget(tr("ScreenShot"), manage->shortcutShotList(), QString());
    addClassLabelWidget(tr("Long Screenshot"), manage->shortcutLongShotList(), QString());
    addClassLabelWidget(tr("Pin Window"), manage->shortcutPinList(), QString());
    for (const QString &pinClass : manage->pinClassList()) {
        QString kind;
        if (pinClass == QLatin1String("WinRoi"))
            kind = tr("Window");
        else if (pinClass == QLatin1String("DynamicImage"))
            kind = tr("Dynamic");
        else
            kind = QCoreApplication::translate("QObject", pinClass.toUtf8().constData());
        addClassLabelWidget(tr("%1 Pin").arg(kind), manage->shortcutClsPinList(pinClass), pinClass);
    }
}

ConfigItemWidget *ConfWidgetBuiltInShortcut::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetBuiltInShortcut(item, parent);
}

const ConfWidgetBuiltInShortcut::ReleteWidget *ConfWidgetBuiltInShortcut::row(const QString &pinClass, int id) const
{
    const auto it = mRows.constFind(rowKey(pinClass, id));
    return it == mRows.cend() ? nullptr : &it.value();
}

void ConfWidgetBuiltInShortcut::addClassLabelWidget(const QString &title, const QVector<BuiltInShortcutItem *> &items,
                                                    const QString &pinClass)
{
    auto *page = new QWidget(mTabs);
    page->setObjectName(QStringLiteral("builtInShortcutTabContent"));
    page->setStyleSheet(QStringLiteral("#builtInShortcutTabContent { background-color: transparent; }"));
    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(12);
    for (const BuiltInShortcutItem *item : items)
        addActionWidget(item, grid, page, pinClass);
    mTabs->addTab(page, title);
}

void ConfWidgetBuiltInShortcut::addActionWidget(const BuiltInShortcutItem *item, QGridLayout *grid, QWidget *page,
                                                const QString &pinClass)
{
    const int r = grid->rowCount();
    ReleteWidget widgets;
    widgets.label = new QLabel(rowTitle(item), page);
    widgets.label->setProperty("ConfigItemWidgetLabel", QStringLiteral("1"));
    grid->addWidget(widgets.label, r, 0);

    widgets.edit = new KeySequenceEdit(item->getShortcut(), page);
    widgets.edit->mAllowSingleModifier = true;
    widgets.edit->setProperty(kItemId, item->id);
    widgets.edit->setProperty(kItemClass, pinClass);
    widgets.edit->setProperty(kEditor, QVariant::fromValue(this));
    widgets.edit->mSequenceFilter = [this](KeySequenceEdit *edit, const QKeySequence &key) {
        return KeySequencePreCheck(edit, key);
    };
    connect(widgets.edit, &KeySequenceEdit::sigKeySequenceChanged, this,
            &ConfWidgetBuiltInShortcut::onKeySequenceChanged);
    grid->addWidget(widgets.edit, r, 1);

    widgets.line = new QFrame(page);
    widgets.line->setProperty("class", QStringLiteral("SplitLine"));
    widgets.line->setFrameShape(QFrame::HLine);
    widgets.line->setFrameShadow(QFrame::Sunken);
    widgets.line->setMinimumHeight(int(13 * mScale));
    widgets.line->setStyleSheet(QStringLiteral(".SplitLine{margin: %1px;}").arg(qRound(6 * mScale)));
    grid->addWidget(widgets.line, r + 1, 0, 1, grid->columnCount());

    const auto stored = mRows.insert(rowKey(pinClass, item->id), widgets);
    refreshActionWidget(item, &stored.value());
}

void ConfWidgetBuiltInShortcut::refreshActionWidget(const BuiltInShortcutItem *item, const ReleteWidget *row)
{
    if (!item || !row)
        return;
    row->label->setText(rowTitle(item));
    row->edit->setKeySequence(item->getShortcut());
    markChanged(row->label, showsChanged(item));
}

BuiltInShortcutItem *ConfWidgetBuiltInShortcut::itemOf(const KeySequenceEdit *edit) const
{
    return BuiltInShortcutManage::instance()->getShortcutById(edit->property(kItemId).toInt(),
                                                              edit->property(kItemClass).toString());
}

void ConfWidgetBuiltInShortcut::onKeySequenceChanged(const QKeySequence &key)
{
    auto *edit = qobject_cast<KeySequenceEdit *>(sender());
    BuiltInShortcutItem *item = edit ? itemOf(edit) : nullptr;
    if (!item)
        return;
    item->setShortcut(key);
    refreshActionWidget(item, row(item->className, item->id));
}

bool ConfWidgetBuiltInShortcut::KeySequencePreCheck(KeySequenceEdit *edit, const QKeySequence &key)
{
    const BuiltInShortcutItem *edited = itemOf(edit);
    if (!edited)
        return true;
    BuiltInShortcutManage *manage = BuiltInShortcutManage::instance();
    const auto conflicts = manage->getShortcutByKey(key, edited->scripts.keys(), edited->className);
    const auto isEdited = [edited](const QPair<QString, BuiltInShortcutItem *> &entry) {
        return entry.first == edited->className && entry.second->id == edited->id;
    };
    if (conflicts.isEmpty() || (conflicts.size() == 1 && isEdited(conflicts.first())))
        return true;

    QString message = tr("The shortcut key [%1] is occupied by the following functions:\n\n")
                          .arg(KeySequenceEdit::QKeySeqToStr(key));
    for (const auto &entry : conflicts)
        message += QCoreApplication::translate("QObject", entry.second->name.toUtf8().constData())
            + QLatin1Char('\n');
    message += tr("\nDo you want to clear the conflict shortcut key and set the current shortcut key?");
    ZorMsgBox box(edit);
    box.setTitle(tr("Shortcut key conflict"));
    box.setMessage(message);
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
    box.setButton(ZorMsgBox::Confirm, tr("Yes"), ZorMsgBox::Danger);
    if (box.exec() != 1)
        return false;
    for (const auto &entry : conflicts) {
        if (isEdited(entry))
            continue;
        entry.second->setShortcut(QKeySequence());
        refreshActionWidget(entry.second, row(entry.first, entry.second->id));
    }
    return true;
}

void ConfWidgetBuiltInShortcut::refreshLabelState()
{
    for (const ReleteWidget &widgets : qAsConst(mRows))
        markChanged(widgets.label, showsChanged(itemOf(widgets.edit)));
}

void ConfWidgetBuiltInShortcut::restoreDefault() { BuiltInShortcutManage::instance()->resetDefault(); }

void ConfWidgetBuiltInShortcut::onTabBarCurrentChanged(int index)
{
    if (QWidget *page = mTabs->widget(index))
        mTabs->setFixedHeight(page->sizeHint().height() + mTabs->tabBar()->sizeHint().height());
}

} // namespace KvConf
