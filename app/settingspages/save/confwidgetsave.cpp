#include "confwidgetsave.h"

#include "confstorage.h"
#include "zorcombobox.h"
#include "zormsgbox.h"
#include "zorsuffixcombolineedit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace KvConf {

namespace {

const QString kPreviewStyle = QStringLiteral("QLineEdit { border: 1px solid transparent; background: transparent; }");

// A drop-down that leaves the wheel to the page, so scrolling over it
// scrolls the settings instead of changing the choice.
QComboBox *choices(QWidget *parent, const QStringList &texts)
{
    auto *combo = new ZorComboBox(parent, 1);
    combo->setView(new QListView(combo));
    combo->addItems(texts);
    return combo;
}

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("ClassLabel", QStringLiteral("normal"));
    return label;
}

QCheckBox *titleCheckBox(const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setProperty("ClassLabel", QStringLiteral("normal"));
    return box;
}

// The editor's frame: its title above a group box; the box's grid.
QGridLayout *buildFrame(QWidget *editor, SaveForm &form, QWidget *title)
{
    auto *layout = new QVBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    form.title = title;
    layout->addWidget(title);
    form.box = new QGroupBox(editor);
    form.box->setProperty("class", QStringLiteral("SaveGroudBox"));
    layout->addWidget(form.box);
    return new QGridLayout(form.box);
}

void addPathRows(QGridLayout *grid, int row, SaveForm &form, const QString &pathLabel, const char *context)
{
    QWidget *box = form.box;
    form.path = new QLineEdit(box);
    form.path->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    form.preview = new QLineEdit(box);
    form.preview->setReadOnly(true);
    form.preview->setStyleSheet(kPreviewStyle);
    grid->addWidget(new QLabel(pathLabel, box), row, 0);
    grid->addWidget(form.path, row, 1);
    grid->addWidget(new QLabel(QCoreApplication::translate(context, "Preview:"), box), row + 1, 0);
    grid->addWidget(form.preview, row + 1, 1);
}

// "If file exists:" with the folder buttons; the row's layout, for editors
// that append to it.
QHBoxLayout *addConflictRow(QGridLayout *grid, int row, SaveForm &form, const char *context)
{
    QWidget *box = form.box;
    auto *line = new QHBoxLayout;
    line->addWidget(new QLabel(QCoreApplication::translate(context, "If file exists:"), box));
    form.whenConflict = choices(box, {QCoreApplication::translate(context, "Cover"),
                                      QCoreApplication::translate(context, "Add numeric suffix")});
    line->addWidget(form.whenConflict);
    line->addStretch();
    form.openFolder = new QPushButton(QCoreApplication::translate(context, "Open Folder"), box);
    form.changeFolder = new QPushButton(QCoreApplication::translate(context, "Change Folder"), box);
    line->addWidget(form.openFolder);
    line->addWidget(form.changeFolder);
    grid->addLayout(line, row, 0, 1, 2);
    return line;
}

QString subKey(const ConfItem *item, const char *name) { return item->key() + QLatin1Char('.') + QLatin1String(name); }

template <typename T> T stored(const ConfItem *item, const char *name)
{
    return ConfStorage::instance()->get<T>(subKey(item, name));
}

void setCurrentIndexQuietly(QComboBox *combo, int index)
{
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
}

} // namespace

ConfWidgetManualSave::ConfWidgetManualSave(ConfItem *item, QWidget *parent)
    : ConfWidgetSaveCommon(item, parent)
{
    const char *context = "FormManualSave";
    QGridLayout *grid = buildFrame(this, mForm, titleLabel(QCoreApplication::translate(context, "Manual save"), this));
    grid->setContentsMargins(0, 0, 0, 0);
    addPathRows(grid, 2, mForm, QCoreApplication::translate(context, "Filename:"), context);
    mRememberExt =
        new QCheckBox(QCoreApplication::translate(context, "Remember the last extension used"), mForm.box);
    grid->addWidget(mRememberExt, 4, 0, 1, 2);
    init(mForm.path, mForm.preview, mForm.box, true);
    loadConf();
    addVariableReferenceLink(static_cast<QBoxLayout *>(layout()), mForm.title);
    connect(mRememberExt, &QCheckBox::stateChanged, this,
            [this](int state) { storeSubSetting("rememberLastExt", state == Qt::Checked); });
}

ConfigItemWidget *ConfWidgetManualSave::createConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetManualSave(item, parent);
}

void ConfWidgetManualSave::retranslateUi()
{
    static_cast<QLabel *>(mForm.title)->setText(QCoreApplication::translate("FormManualSave", "Manual save"));
}

void ConfWidgetManualSave::loadConf()
{
    mPathEdit->setText(ConfStorage::instance()->get<QString>(mItem->key()));
    const QSignalBlocker quiet(mRememberExt);
    mRememberExt->setChecked(stored<bool>(mItem, "rememberLastExt"));
}

ConfWidgetQuickSave::ConfWidgetQuickSave(ConfItem *item, QWidget *parent)
    : ConfWidgetSaveCommon(item, parent)
{
    const char *context = "FormQuickSave";
    QGridLayout *grid = buildFrame(this, mForm, titleLabel(QCoreApplication::translate(context, "Quick save"), this));
    auto *notification = new QHBoxLayout;
    mShowNotification = new QCheckBox(QCoreApplication::translate(context, "Show notification"), mForm.box);
    mNotifAction = choices(mForm.box, {QCoreApplication::translate(context, "Locate file"),
                                       QCoreApplication::translate(context, "Copy file"),
                                       QCoreApplication::translate(context, "Copy path")});
    notification->addWidget(mShowNotification);
    notification->addWidget(mNotifAction);
    notification->addStretch();
    grid->addLayout(notification, 0, 0, 1, 2);
    addPathRows(grid, 2, mForm, QCoreApplication::translate(context, "Path:"), context);
    addConflictRow(grid, 4, mForm, context);
    init(mForm.path, mForm.preview, mForm.box, false);
    initButton(mForm.openFolder, mForm.changeFolder);
    addVariableReferenceLink(static_cast<QBoxLayout *>(layout()), mForm.title);
    loadConf();
    connect(mShowNotification, &QCheckBox::stateChanged, this, [this](int state) {
        mNotifAction->setEnabled(state == Qt::Checked);
        storeSubSetting("showNotification", state == Qt::Checked);
    });
    connect(mNotifAction, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { storeSubSetting("notifAction", index); });
    connect(mForm.whenConflict, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { storeSubSetting("whenConflict", index); });
}

ConfigItemWidget *ConfWidgetQuickSave::createConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetQuickSave(item, parent);
}

void ConfWidgetQuickSave::retranslateUi()
{
    static_cast<QLabel *>(mForm.title)->setText(QCoreApplication::translate("FormQuickSave", "Quick save"));
}

void ConfWidgetQuickSave::loadConf()
{
    mPathEdit->setText(ConfStorage::instance()->get<QString>(mItem->key()));
    const bool notify = stored<bool>(mItem, "showNotification");
    {
        const QSignalBlocker quiet(mShowNotification);
        mShowNotification->setChecked(notify);
    }
    setCurrentIndexQuietly(mForm.whenConflict, stored<int>(mItem, "whenConflict"));
    setCurrentIndexQuietly(mNotifAction, stored<int>(mItem, "notifAction"));
    mNotifAction->setEnabled(notify);
}

ConfWidgetQuickRecording::ConfWidgetQuickRecording(ConfItem *item, QWidget *parent)
    : ConfWidgetSaveCommon(item, parent)
{
    initUi();
}

void ConfWidgetQuickRecording::initUi()
{
    const char *context = "FormQuickSave";
    mForm.enable = titleCheckBox(QString(), this);
    QGridLayout *grid = buildFrame(this, mForm, mForm.enable);
    grid->setContentsMargins(0, 0, 0, 0);
    addPathRows(grid, 0, mForm, QCoreApplication::translate(context, "Path:"), context);
    addConflictRow(grid, 2, mForm, context);
    init(mForm.path, mForm.preview, mForm.box, false);
    mSuffixSelector->setSuffixes({QStringLiteral(".mp4")});
    refreshFormatSelector(mPathEdit->text());
    initButton(mForm.openFolder, mForm.changeFolder);
    addVariableReferenceLink(static_cast<QBoxLayout *>(layout()), mForm.enable);
    loadConf();
    connect(mForm.enable, &QCheckBox::toggled, this, [this](bool on) {
        mForm.box->setEnabled(on);
        storeSubSetting("enable", on);
    });
    connect(mForm.whenConflict, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { storeSubSetting("whenConflict", index); });
    retranslateUi();
}

ConfigItemWidget *ConfWidgetQuickRecording::createConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetQuickRecording(item, parent);
}

void ConfWidgetQuickRecording::retranslateUi()
{
    mForm.enable->setText(QCoreApplication::translate("ScreenRecordWindow", "Quick Recording"));
}

void ConfWidgetQuickRecording::loadConf()
{
    mPathEdit->setText(ConfStorage::instance()->get<QString>(mItem->key()));
    const bool on = stored<bool>(mItem, "enable");
    {
        const QSignalBlocker quiet(mForm.enable);
        mForm.enable->setChecked(on);
    }
    mForm.box->setEnabled(on);
    setCurrentIndexQuietly(mForm.whenConflict, stored<int>(mItem, "whenConflict"));
}

namespace {

struct SaveTypeEntry {
    const char *text;
    int bit;
};

const SaveTypeEntry kSaveTypes[] = {
    {QT_TRANSLATE_NOOP("KvConf::ConfWidgetAutoSave", "Copy"), ConfWidgetAutoSave::Copy},
    {QT_TRANSLATE_NOOP("KvConf::ConfWidgetAutoSave", "Pin"), ConfWidgetAutoSave::Pin},
    {QT_TRANSLATE_NOOP("KvConf::ConfWidgetAutoSave", "OCR"), ConfWidgetAutoSave::Ocr},
    {QT_TRANSLATE_NOOP("KvConf::ConfWidgetAutoSave", "Translate"), ConfWidgetAutoSave::Translate},
    {QT_TRANSLATE_NOOP("KvConf::ConfWidgetAutoSave", "Save"), ConfWidgetAutoSave::Save},
    {QT_TRANSLATE_NOOP("KvConf::ConfWidgetAutoSave", "Long Screenshot"), ConfWidgetAutoSave::LongScreenshot},
    {QT_TRANSLATE_NOOP("KvConf::ConfWidgetAutoSave", "Screenshot"), ConfWidgetAutoSave::Screenshot},
};

} // namespace

ConfWidgetAutoSave::ConfWidgetAutoSave(ConfItem *item, QWidget *parent)
    : ConfWidgetSaveCommon(item, parent)
{
    const char *context = "FormAutoSave";
    mForm.enable = titleCheckBox(QCoreApplication::translate(context, "Auto save"), this);
    QGridLayout *grid = buildFrame(this, mForm, mForm.enable);
    mForm.box->setEnabled(false);
    addPathRows(grid, 1, mForm, QCoreApplication::translate(context, "Path:"), context);
    addConflictRow(grid, 3, mForm, context);
    auto *cleanup = new QHBoxLayout;
    mCleanup = new QCheckBox(QCoreApplication::translate(context, "Auto cleanup screenshots older than"), mForm.box);
    mDays = new QSpinBox(mForm.box);
    mDays->setRange(1, 365);
    mDays->setValue(7);
    mDays->setSuffix(QCoreApplication::translate(context, " days"));
    cleanup->addWidget(mCleanup);
    cleanup->addWidget(mDays);
    cleanup->addStretch();
    grid->addLayout(cleanup, 4, 0, 1, 2);
    connect(mForm.enable, &QCheckBox::toggled, mForm.box, &QGroupBox::setEnabled);

    init(mForm.path, mForm.preview, mForm.box, false);
    initButton(mForm.openFolder, mForm.changeFolder);
    addVariableReferenceLink(static_cast<QBoxLayout *>(layout()), mForm.enable);
    mTypes = new MultiSelectComboBox(mForm.box);
    for (const SaveTypeEntry &entry : kSaveTypes)
        mTypes->addItem(tr(entry.text), entry.bit);
    mTypesLabel = new QLabel(tr("Save Types:"), mForm.box);
    // A line of its own: after the clean-up choice the row was wider than the window.
    auto *types = new QHBoxLayout;
    types->addWidget(mTypesLabel);
    types->addWidget(mTypes);
    types->addStretch();
    grid->addLayout(types, 5, 0, 1, 2);
    loadConf();
    // Connected after loading: the drop-down reports the checks loading
    // makes as changes, and opening the page must store nothing.
    connect(mTypes, &MultiSelectComboBox::selectionChanged, this, &ConfWidgetAutoSave::onSaveTypesChanged);
    connect(mForm.enable, &QCheckBox::toggled, this, [this](bool on) { storeSubSetting("enable", on); });
    connect(mForm.whenConflict, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { storeSubSetting("whenConflict", index); });
    connect(mDays, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int days) { storeSubSetting("cleanupDays", days); });
    connect(mCleanup, &QCheckBox::toggled, this, &ConfWidgetAutoSave::onCleanupToggled);
}

ConfigItemWidget *ConfWidgetAutoSave::createConfWidget(ConfItem *item, QWidget *parent)
{
    return new ConfWidgetAutoSave(item, parent);
}

void ConfWidgetAutoSave::retranslateUi()
{
    mForm.enable->setText(QCoreApplication::translate("FormAutoSave", "Auto save"));
    mTypesLabel->setText(tr("Save Types:"));
}

void ConfWidgetAutoSave::loadConf()
{
    mPathEdit->setText(ConfStorage::instance()->get<QString>(mItem->key()));
    const bool on = stored<bool>(mItem, "enable");
    const bool cleanup = stored<bool>(mItem, "autoCleanupEnabled");
    {
        const QSignalBlocker quietEnable(mForm.enable);
        const QSignalBlocker quietCleanup(mCleanup);
        const QSignalBlocker quietDays(mDays);
        const QSignalBlocker quietTypes(mTypes);
        mForm.enable->setChecked(on);
        mCleanup->setChecked(cleanup);
        mDays->setValue(stored<int>(mItem, "cleanupDays"));
        const int types = stored<int>(mItem, "saveTypes");
        for (int i = 0; i < mTypes->count(); ++i)
            mTypes->setItemChecked(i, types & kSaveTypes[i].bit);
    }
    mForm.box->setEnabled(on);
    mDays->setEnabled(cleanup);
    setCurrentIndexQuietly(mForm.whenConflict, stored<int>(mItem, "whenConflict"));
}

void ConfWidgetAutoSave::onSaveTypesChanged()
{
    int types = 0;
    for (int i = 0; i < mTypes->count(); ++i) {
        bool checked = false;
        QVariant bit;
        if (mTypes->getItemData(i, checked, bit) && checked)
            types |= bit.toInt();
    }
    storeSubSetting("saveTypes", types);
}

// The image output deletes only files whose names the auto-save template
// could have made; the warning says so rather than frighten about others.
bool ConfWidgetAutoSave::confirmCleanup()
{
    ZorMsgBox box(this);
    box.setTitle(tr("Warning"));
    box.setMessage(tr("This function will automatically delete the images in the current save folder that were "
                      "saved by Auto save (file names matching its template) and are older than N days.\n\nOther "
                      "files in the folder are kept. Please use this feature with caution!"));
    box.setButton(ZorMsgBox::Cancel, tr("Cancel"), ZorMsgBox::Normal);
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Danger);
    return box.exec() == 1;
}

void ConfWidgetAutoSave::onCleanupToggled(bool checked)
{
    const bool on = checked && confirmCleanup();
    if (checked && !on) {
        const QSignalBlocker quiet(mCleanup);
        mCleanup->setChecked(false);
    }
    mDays->setEnabled(on);
    storeSubSetting("autoCleanupEnabled", on);
}

} // namespace KvConf
