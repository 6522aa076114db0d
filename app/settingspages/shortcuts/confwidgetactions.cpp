#include "confwidgetactions.h"

#include "confstorage.h"
#include "editactiondialog.h"
#include "floatpanel.h"
#include "floatpanelhosts.h"
#include "ignoredprograms.h"
#include "keysequenceedit.h"
#include "qxtglobalshortcut.h"
#include "zorbelaction.h"
#include "zorbelactionmanage.h"
#include "zorbelicon.h"
#include "zormsgbox.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kIgnoreListKey = QStringLiteral("Shortcut.IgnoreProcessList");
const char kContext[] = "KvConf::ConfWidgetActions";

QString trActions(const char *text) { return QCoreApplication::translate(kContext, text); }

struct StateLook {
    ushort glyph;
    QColor colour;
    const char *tip;
    bool enabled;
};

} // namespace

ZorActionsWidget::ZorActionsWidget(QWidget *page, double pixelRatio, ZorbelAction *action)
    : QObject(page)
    , mConf(action->conf)
    , mKey(action->getConfName())
{
    const QString title = ZorbelActionConf::title(mConf);
    mName = new QLabel(ZorbelActionConf::isSystemAction(mConf)
                           ? QCoreApplication::translate("QObject", title.toUtf8().constData())
                           : title,
                       page);
    mName->setProperty("ConfigItemWidgetLabel", QStringLiteral("1"));
    // A long title takes a second line instead of widening the page.
    mName->setWordWrap(true);

    mEdit = new KeySequenceEdit(ZorbelActionConf::shortCut(mConf), page);
    mEdit->mSkipSimpleKeyWarning = false;
    mStatus = new QAction(mEdit);
    mEdit->addAction(mStatus, QLineEdit::LeadingPosition);
    QPointer<QxtGlobalShortcut> hotKey = action->shortcut();
    connect(mStatus, &QAction::triggered, this, [hotKey] {
        if (hotKey)
            hotKey->setShortcutAgain();
    });
    if (hotKey) {
        onShortcutStateChange(hotKey->state());
        connect(hotKey, &QxtGlobalShortcut::stateChanged, this,
                [this](QxtGlobalShortcut::ShortcutState state) { onShortcutStateChange(state); });
    } else {
        onShortcutStateChange(QxtGlobalShortcut::StateEmpty);
    }
    connect(mEdit, &KeySequenceEdit::sigKeySequenceChanged, this, &ZorActionsWidget::onConfChanged);

    mContainer = new QWidget(page);
    auto *layout = new QHBoxLayout(mContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(8 * pixelRatio));
    mTray = new QCheckBox(trActions("Tray menu"), mContainer);
    mTray->setChecked(ZorbelActionConf::showOnTray(mConf));
    connect(mTray, &QCheckBox::clicked, this, &ZorActionsWidget::onConfChanged);
    mEditButton = new QPushButton(QString(QChar(0xE603)), mContainer);
    mEditButton->setToolTip(trActions("Edit Action"));
    mEditButton->setProperty("IconFont", QStringLiteral("1"));
    connect(mEditButton, &QPushButton::clicked, this, &ZorActionsWidget::onEditAction);
    mDeleteButton = new QPushButton(QString(QChar(0xE62E)), mContainer);
    mDeleteButton->setToolTip(trActions("Delete Action"));
    mDeleteButton->setProperty("IconFont", QStringLiteral("1"));
    mDeleteButton->setStyleSheet(QStringLiteral("color: rgb(255, 85, 85);"));
    connect(mDeleteButton, &QPushButton::clicked, this, &ZorActionsWidget::onDelAction);
    layout->addWidget(mTray);
    layout->addWidget(mEditButton);
    layout->addWidget(mDeleteButton);

    mLine = new ZorSplitLine(page);
    mLine->setProperty("class", QStringLiteral("GapLine"));
    mLine->setFrameShape(QFrame::HLine);
    mLine->setFrameShadow(QFrame::Sunken);
    mLine->setSizePolicy(QSizePolicy::Expanding, mLine->sizePolicy().verticalPolicy());
}

ZorActionsWidget::~ZorActionsWidget()
{
    delete mName;
    delete mEdit;
    delete mContainer;
    delete mLine;
}

void ZorActionsWidget::moveToGrid(QGridLayout *grid, int row)
{
    if (mGridRow == row)
        return;
    mGridRow = row;
    grid->addWidget(mName, row, 0);
    grid->addWidget(mEdit, row, 1);
    grid->addWidget(mContainer, row, 2);
    grid->addWidget(mLine, row + 1, 0, 1, 3);
}

void ZorActionsWidget::clearShortcut() { mEdit->cleanSetting(); }

void ZorActionsWidget::onShortcutStateChange(int state)
{
    static const QMap<int, StateLook> looks = {
        {QxtGlobalShortcut::StateEmpty, {0xE725, QColor(0, 0, 0, 0), "", false}},
        {QxtGlobalShortcut::StateDisabled,
         {0xE63A, QColor(120, 129, 130), QT_TRANSLATE_NOOP("KvConf::ConfWidgetActions", "Disabled."), false}},
        {QxtGlobalShortcut::StateRegistered,
         {0xE725, QColor(103, 194, 58), QT_TRANSLATE_NOOP("KvConf::ConfWidgetActions", "Setup success."), true}},
        {QxtGlobalShortcut::StateFailed,
         {0xE71B, QColor(245, 108, 108),
          QT_TRANSLATE_NOOP("KvConf::ConfWidgetActions",
                            "Setup failed, the hotkey may be occupied. Click to try setup again."),
          true}},
    };
    const auto look = looks.constFind(state);
    if (look == looks.cend())
        return;
    mStatus->setIcon(ZorbelIcon::Icon(QChar(look->glyph), look->colour, 32));
    mStatus->setToolTip(*look->tip ? trActions(look->tip) : QString());
    mStatus->setEnabled(look->enabled);
    mStatus->setVisible(true);
}

void ZorActionsWidget::onConfChanged()
{
    ZorbelActionConf::setShortCut(mConf, mEdit->keySequence());
    ZorbelActionConf::setShowOnTray(mConf, mTray->isChecked());
    ConfStorage::instance()->set(mKey, mConf);
}

void ZorActionsWidget::onEditAction()
{
    auto *dialog = new EditActionDialog(mConf, qobject_cast<QWidget *>(parent()));
    if (dialog->exec() == QDialog::Accepted) {
        mConf = dialog->getConf();
        mTray->setChecked(ZorbelActionConf::showOnTray(mConf));
        ConfStorage::instance()->set(mKey, mConf);
    }
    dialog->deleteLater();
}

void ZorActionsWidget::onDelAction()
{
    ConfStorage::instance()->removeDynamicConf(mKey);
    emit sigDelAction();
}

namespace KvConf {

ConfWidgetActions::ConfWidgetActions(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
    mGrid = new QGridLayout(this);
    mGrid->setSpacing(0);
    mGrid->setHorizontalSpacing(int(6 * mScale));
    QMargins margins = mGrid->contentsMargins();
    margins.setLeft(0);
    mGrid->setContentsMargins(margins);
    for (ZorbelAction *action : ZorbelActionManage::instance()->actions())
        addRow(action);
    initCtrlBar();
    connectManager();
    refreshGridSort();
}

ConfigItemWidget *ConfWidgetActions::CreatConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetActions(item, parent);
}

void ConfWidgetActions::connectManager()
{
    mNewActionConnection = connect(ZorbelActionManage::instance(), &ZorbelActionManage::sigNewActionAdded, this,
                                   &ConfWidgetActions::onNewActionAdded);
}

void ConfWidgetActions::addRow(ZorbelAction *action)
{
    auto *row = new ZorActionsWidget(this, mScale, action);
    mRows << row;
    connect(row, &ZorActionsWidget::sigDelAction, this, &ConfWidgetActions::onDelAction);
}

void ConfWidgetActions::retranslateUi() { updateIgnoreProcessButtonText(); }

// The manager recreates the built-in actions; the window rebuilds the page
// afterwards, so no rows are added meanwhile.
void ConfWidgetActions::restoreDefault()
{
    disconnect(mNewActionConnection);
    ZorbelActionManage::instance()->resetDefault();
    connectManager();
}

void ConfWidgetActions::refreshGridSort()
{
    if (mRefreshPending)
        return;
    mRefreshPending = true;
    QPointer<ConfWidgetActions> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        for (int i = 0; i < self->mRows.size(); ++i)
            self->mRows.at(i)->moveToGrid(self->mGrid, 2 * i);
        self->mGrid->addWidget(self->mCtrlBar, 2 * self->mRows.size(), 0, 1, 3);
        self->mRefreshPending = false;
        ++self->mRelayouts;
    });
}

void ConfWidgetActions::onDelAction()
{
    auto *row = qobject_cast<ZorActionsWidget *>(sender());
    if (!row)
        return;
    mRows.removeOne(row);
    row->deleteLater();
    refreshGridSort();
}

void ConfWidgetActions::onNewActionAdded(ZorbelAction *action)
{
    addRow(action);
    refreshGridSort();
}

void ConfWidgetActions::initCtrlBar()
{
    mCtrlBar = new QWidget(this);
    // Two buttons a line: the four on one line are wider than the page at
    // the window's default width.
    auto *layout = new QGridLayout(mCtrlBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const auto addButton = [this, layout](const QString &text, void (ConfWidgetActions::*slot)()) {
        auto *button = new QPushButton(text, mCtrlBar);
        button->setObjectName(QStringLiteral("AddAction"));
        connect(button, &QPushButton::clicked, this, slot);
        const int index = layout->count();
        layout->addWidget(button, index / 2, index % 2);
        return button;
    };
    mAddButton = addButton(trActions("Add New Action"), &ConfWidgetActions::onAddAction);
    mClearActionsButton = addButton(trActions("Clear All Actions"), &ConfWidgetActions::onClearAllActions);
    mClearShortcutsButton = addButton(trActions("Clear All Shortcuts"), &ConfWidgetActions::onClearAllShortcuts);
    mIgnoreButton = addButton(QString(), &ConfWidgetActions::onIgnoreProcessList);
    layout->setColumnStretch(2, 1);
    updateIgnoreProcessButtonText();
}

void ConfWidgetActions::onAddAction()
{
    auto *dialog = new EditActionDialog(QJsonObject(), parentWidget());
    if (dialog->exec() == QDialog::Accepted) {
        QJsonObject record = dialog->getConf();
        const QString title = ZorbelActionConf::title(record);
        // "#" starts a platform suffix in the settings file: such a key would
        // be skipped at the next start and the action lost.
        if (!title.isEmpty() && !title.contains(QLatin1Char('#'))) {
            ZorbelActionManage *manager = ZorbelActionManage::instance();
            ZorbelActionConf::setIndex(record, manager->getNextIndex());
            ConfStorage::instance()->createDynamicConf(ZorbelActionConf::getConfName(record), record, nullptr);
            QTimer::singleShot(0, this, &ConfWidgetActions::refreshGridSort);
        }
    }
    dialog->deleteLater();
}

bool ConfWidgetActions::confirm(const QString &title, const QString &message)
{
    QPointer<ConfWidgetActions> self(this);
    auto *box = new ZorMsgBox(this);
    box->setTitle(title);
    box->setMessage(message);
    box->setMsgType(ZorMsgBox::Warning);
    box->setButton(ZorMsgBox::Cancel, trActions("No"), ZorMsgBox::Normal);
    box->setButton(ZorMsgBox::Confirm, trActions("Yes"), ZorMsgBox::Danger);
    const int answer = box->exec();
    box->deleteLater();
    return self && answer == 1;
}

void ConfWidgetActions::onClearAllActions()
{
    if (!confirm(trActions("Clear All Actions"), trActions("Are you sure to clear all actions?")))
        return;
    const QList<ZorActionsWidget *> rows = mRows;
    for (ZorActionsWidget *row : rows)
        row->onDelAction();
}

void ConfWidgetActions::onClearAllShortcuts()
{
    if (!confirm(trActions("Clear All Shortcuts"), trActions("Are you sure to clear all shortcuts?")))
        return;
    for (ZorActionsWidget *row : qAsConst(mRows))
        row->clearShortcut();
}

void ConfWidgetActions::onIgnoreProcessList()
{
    QString chosen;
    if (!IgnoredPrograms::choose(ConfStorage::instance()->get<QString>(kIgnoreListKey), this, &chosen))
        return;
    ConfStorage::instance()->set(kIgnoreListKey, chosen);
    updateIgnoreProcessButtonText();
}

void ConfWidgetActions::updateIgnoreProcessButtonText()
{
    IgnoredPrograms::showCount(mIgnoreButton,
                               IgnoredPrograms::count(ConfStorage::instance()->get<QString>(kIgnoreListKey)));
}

} // namespace KvConf
