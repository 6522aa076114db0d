#include "confwidgetsavecommon.h"

#include "confstorage.h"
#include "manualsavevarhelpdialog.h"
#include "singlewindow.h"
#include "zordialogutils.h"
#include "zorfileutils.h"
#include "zormsgbox.h"
#include "zorpathformat.h"
#include "zorstartedprogram.h"
#include "zorstyletheme.h"
#include "zorsuffixcombolineedit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace KvConf {

namespace {

const QString kPreviewStyle = QStringLiteral("QLineEdit { border: 1px solid transparent; background: transparent; }");
const QString kPreviewErrorStyle =
    QStringLiteral("QLineEdit { border: 1px solid transparent; background: transparent; color: rgb(255, 0, 0); }");

int lastSeparator(const QString &path)
{
    return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

void showVariableHelp()
{
    if (!SettingsPages::bringForwardOpen<ManualSaveVarHelpDialog>())
        (new ManualSaveVarHelpDialog(nullptr))->show();
}

} // namespace

ConfWidgetSaveCommon::ConfWidgetSaveCommon(ConfItem *item, QWidget *parent)
    : ConfigItemWidget(item, parent)
{
}

const QStringList &ConfWidgetSaveCommon::imageSuffixes()
{
    static const QStringList suffixes = {QStringLiteral(".png"), QStringLiteral(".bmp"), QStringLiteral(".jpg"),
                                         QStringLiteral(".webp"), QStringLiteral(".avif")};
    return suffixes;
}

void ConfWidgetSaveCommon::init(QLineEdit *path, QLineEdit *preview, QGroupBox *box, bool fileNameOnly)
{
    mPathEdit = ZorSuffixComboLineEdit::replaceLineEdit(path);
    mSuffixSelector = mPathEdit;
    mPreview = preview;
    mGroupBox = box;
    mFileNameOnly = fileNameOnly;
    mSuffixSelector->setSuffixes(imageSuffixes());
    connect(mPathEdit, &QLineEdit::textChanged, this, &ConfWidgetSaveCommon::onPathChange);
    connect(mSuffixSelector, &ZorSuffixComboLineEdit::sigSuffixSelected, this,
            &ConfWidgetSaveCommon::setPathExtension);
    mSuffixSelector->setCurrentSuffix(currentPathExtension(mPathEdit->text()));
}

void ConfWidgetSaveCommon::initButton(QPushButton *openFolder, QPushButton *changeFolder)
{
    mOpenFolder = openFolder;
    mChangeFolder = changeFolder;
    connect(mOpenFolder, &QPushButton::clicked, this, &ConfWidgetSaveCommon::openFolder);
    connect(mChangeFolder, &QPushButton::clicked, this, &ConfWidgetSaveCommon::changeFolder);
}

void ConfWidgetSaveCommon::addVariableReferenceLink(QBoxLayout *layout, QWidget *title)
{
    auto *link = new QLabel(this);
    link->setObjectName(QStringLiteral("variableReferenceLink"));
    ZorStyleTheme::instance()->followTheme(link, [link] {
        ZorStyleTheme *theme = ZorStyleTheme::instance();
        link->setText(QStringLiteral("<a href=\"varHelp\" style=\"color: %1;\">%2</a>")
                          .arg(theme->color(theme->ColorFgMuted).name(),
                               QCoreApplication::translate("KvConf::ConfWidgetManualSave", "Variable Reference")));
    });
    link->setOpenExternalLinks(false);
    connect(link, &QLabel::linkActivated, this, [] { showVariableHelp(); });
    layout->removeWidget(title);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title);
    row->addStretch();
    row->addWidget(link);
    layout->insertLayout(0, row);
}

// Every keystroke is checked: a text the expander or the path check refuses
// is shown red and never stored, so the savers always get a usable template.
void ConfWidgetSaveCommon::onPathChange(const QString &text)
{
    if (mOpenFolder)
        mOpenFolder->setEnabled(false);
    refreshFormatSelector(text);
    QString error;
    const QString expanded = parseFormattedPath(text, {}, &error);
    if (mFileNameOnly) {
        const QChar forbidden = validateFileName(text);
        if (!forbidden.isNull()) {
            setError(tr("Invaild char '%1'").arg(forbidden));
            return;
        }
    } else if (error.isEmpty() && !validateFilePath(expanded)) {
        setError(tr("Invaild path"));
        return;
    }
    if (!error.isEmpty()) {
        setError(error);
        return;
    }
    setError(QString());
    mPreview->setText(expanded);
    ConfStorage *store = ConfStorage::instance();
    if (store->get<QString>(mItem->key()) != text)
        store->set(mItem->key(), text);
    refreshLabelState();
    if (mOpenFolder)
        mOpenFolder->setEnabled(true);
}

void ConfWidgetSaveCommon::refreshFormatSelector(const QString &path)
{
    if (!mSuffixSelector)
        return;
    const QSignalBlocker quiet(mSuffixSelector);
    mSuffixSelector->setCurrentSuffix(currentPathExtension(path));
}

void ConfWidgetSaveCommon::setError(const QString &message)
{
    if (message.isEmpty()) {
        mPathEdit->setStyleSheet(QString());
        mPreview->setStyleSheet(kPreviewStyle);
        return;
    }
    mPathEdit->setStyleSheet(QStringLiteral("color:red"));
    mPreview->setStyleSheet(kPreviewErrorStyle);
    mPreview->setText(message);
}

// Bold whatever the window's option for changed labels says: the box holds
// several settings and shows at a glance that one of them changed.
void ConfWidgetSaveCommon::refreshLabelState()
{
    if (!mGroupBox)
        return;
    mGroupBox->setStyleSheet(mItem->isDefaultValue() ? QString() : QStringLiteral("QGroupBox { font: bold; }"));
}

QString ConfWidgetSaveCommon::currentPathExtension(const QString &path) const
{
    const QString file = path.mid(lastSeparator(path) + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == file.size() - 1)
        return QString();
    return QLatin1Char('.') + file.mid(dot + 1).toLower();
}

void ConfWidgetSaveCommon::setPathExtension(const QString &suffix)
{
    if (!mPathEdit)
        return;
    QString text = mPathEdit->text();
    const int separator = lastSeparator(text);
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot > separator + 1)
        text.truncate(dot);
    mPathEdit->setText(text + suffix);
}

void ConfWidgetSaveCommon::openFolder()
{
    QString path = mPreview->text();
    if (path.isEmpty())
        path = getAppDataPath(AppDataDir);
    const QDir folder = QFileInfo(path).absoluteDir();
    if (folder.exists()) {
        ZorStartedProgram::openUrl(QUrl::fromLocalFile(folder.absolutePath()));
        return;
    }
    ZorMsgBox box(this);
    box.setTitle(tr("Warning"));
    box.setMessage(tr("The file path does not exist!"));
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    box.exec();
}

void ConfWidgetSaveCommon::changeFolder()
{
    const QString fileName = QFileInfo(mPathEdit->text()).fileName();
    QString start = mPreview->text();
    if (start.isEmpty())
        start = getAppDataPath(AppDataDir);
    const QString folder = GetExistingDirectoryByDialog(this, tr("Select Folder"), start);
    if (!folder.isEmpty())
        mPathEdit->setText(folder + QLatin1Char('/') + fileName);
}

} // namespace KvConf
