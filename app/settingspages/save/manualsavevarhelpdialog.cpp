#include "manualsavevarhelpdialog.h"

#include "zoriconbutton.h"
#include "zormonitors.h"
#include "zorwidgetutils.h"
#include "zortoastsmessage.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

// Outside any namespace: the resource initialiser is a global function, and
// a static library's resources are linked only when something names them.
static void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(settingspages);
        return true;
    }();
    Q_UNUSED(done)
}

namespace KvConf {

namespace {

const char kContext[] = "KvConf::ConfWidgetManualSave";

struct Variable {
    const char *name;
    const char *description;
};

const Variable kVariables[] = {
    {"$yyyy-MM-dd_HH-mm-ss$", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Save time")},
    {"%title%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Current window title")},
    {"%process%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Current window process name")},
    {"%width%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Image width (pixels)")},
    {"%height%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Image height (pixels)")},
    {"%os%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Operating system, e.g. windows / mac / linux")},
    {"%MYDOCUMENTS%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "My Documents folder")},
    {"%MYDESKTOP%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Desktop folder")},
    {"%ONEDRIVE%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "OneDrive folder")},
    {"%COMPUTERNAME%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Computer hostname")},
    {"%USERNAME%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "User name")},
    {"%uuid%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave",
                                 "Random UUID, e.g. 550e8400-e29b-41d4-a716-446655440000")},
    {"%uuidv7%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Time-ordered UUID v7")},
    {"%timestampS%", QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Unix timestamp in seconds, e.g. 1778725235")},
    {"%timestampMS%",
     QT_TRANSLATE_NOOP("KvConf::ConfWidgetManualSave", "Unix timestamp in milliseconds, e.g. 1778725235482")},
};

QString trHelp(const char *text) { return QCoreApplication::translate(kContext, text); }

// One variable: the whole row copies it on a left click; the copy button
// shows while the mouse is over the row.
class VarRowWidget : public QFrame
{
public:
    VarRowWidget(const QString &variable, const QString &description, QWidget *parent)
        : QFrame(parent)
        , mVariable(variable)
    {
        setObjectName(QStringLiteral("manualSaveVarRow"));
        setCursor(Qt::PointingHandCursor);
        setFrameShape(QFrame::NoFrame);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto *slot = new QWidget(this);
        slot->setObjectName(QStringLiteral("manualSaveCopySlot"));
        auto *slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        mCopy = new ZorIconButton(slot);
        mCopy->setObjectName(QStringLiteral("manualSaveCopyButton"));
        mCopy->setIconChar(QChar(0xE607));
        mCopy->setIconSize(14);
        mCopy->setToolTip(trHelp("Copy"));
        mCopy->hide();
        connect(mCopy, &ZorIconButton::clicked, this, [this] { copy(); });
        slotLayout->addWidget(mCopy);
        layout->addWidget(slot);
        auto *name = new QLabel(QStringLiteral("<code><b>%1</b></code>").arg(variable.toHtmlEscaped()), this);
        name->setObjectName(QStringLiteral("manualSaveVarName"));
        layout->addWidget(name);
        auto *desc = new QLabel(description, this);
        desc->setObjectName(QStringLiteral("manualSaveVarDesc"));
        layout->addWidget(desc);
        layout->addStretch();
    }

    QString variable() const { return mVariable; }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            copy();
        QFrame::mousePressEvent(event);
    }
    void enterEvent(QEvent *event) override
    {
        mCopy->show();
        QFrame::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        mCopy->hide();
        QFrame::leaveEvent(event);
    }

private:
    void copy()
    {
        QApplication::clipboard()->setText(mVariable);
        ZorToastsMessage::Params toast;
        toast.type = ZorToastsMessage::Success;
        toast.message = QCoreApplication::translate("ConfWidgetManualSave", "Copied to clipboard");
        toast.duration = 1500;
        ZorToastsMessage::showMessage(toast, window());
    }

    QString mVariable;
    ZorIconButton *mCopy = nullptr;
};

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("manualSaveSeparator"));
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLabel *note(const QString &text, const char *name, bool rich, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setCursor(Qt::IBeamCursor);
    label->setTextFormat(rich ? Qt::RichText : Qt::PlainText);
    label->setTextInteractionFlags(rich ? Qt::TextBrowserInteraction : Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ManualSaveVarHelpDialog::ManualSaveVarHelpDialog(QWidget *)
    : ZorDialog(nullptr, {(initResources(), QStringLiteral(":/qss/ManualSaveVarHelpDialog"))})
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(trHelp("Save Variables"));
    initUi();
    adjustSize();
    fitMonitor();
}

// The whole list where the monitor has room for it; on a small or scaled
// screen (800 logical pixels, or 686 at Qt's scale of 1.75 on 1200) the
// list scrolls inside a window that stays within the available area.
void ManualSaveVarHelpDialog::fitMonitor()
{
    const QRect area = ZorMonitors::underPointer().available;
    if (area.isEmpty())
        return;
    auto *scroll = qobject_cast<QScrollArea *>(mainWidget());
    QWidget *content = scroll ? scroll->widget() : nullptr;
    if (!content)
        return;
    // The window's own parts round the list: title bar, margins, shadow band.
    const QSize chrome = size() - scroll->size();
    const QSize whole = content->sizeHint() + chrome;
    resize(ZorWidget::LimitSizeToArea(whole, area, 0));
}

void ManualSaveVarHelpDialog::initUi()
{
    const double r = currentPixelRatio();
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(qRound(2 * r));
    for (const Variable &variable : kVariables)
        layout->addWidget(new VarRowWidget(QLatin1String(variable.name), trHelp(variable.description), content));
    layout->addSpacing(qRound(16 * r));
    layout->addWidget(separator(content));
    layout->addSpacing(qRound(16 * r));
    layout->addWidget(note(trHelp("Variables support modifiers <b>#</b> (length limit) and <b>!</b> (strip "
                                  "suffix).<br>e.g. <code>%title#10%</code> keeps the first 10 characters of the "
                                  "title;<br><code>%process!%</code> removes the <code>.exe</code> suffix from the "
                                  "process name."),
                           "manualSaveModifierNote", true, content));
    layout->addSpacing(qRound(16 * r));
    layout->addWidget(separator(content));
    layout->addSpacing(qRound(16 * r));
    layout->addWidget(note(trHelp("To auto-organize images by year and month, set the path to:<br><code>$yyyy$/$MM$/"
                                  "Zorbel_$yyyy-MM-dd_HH-mm-ss$.png</code>"),
                           "manualSaveTipLabel", true, content));
    layout->addSpacing(qRound(12 * r));
    layout->addWidget(note(trHelp("Note: File names cannot contain any of these characters: ")
                               + QStringLiteral("\\ / : * ? \" < > |"),
                           "manualSaveNoticeLabel", false, content));
    layout->addStretch();
    // The list scrolls where the monitor is too small for it.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("manualSaveVarScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The dialog's body shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Its least size is the content's width and a few rows.
    scroll->setMinimumWidth(content->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    setMainWidget(scroll);
}

} // namespace KvConf
