#include "watermarkinputdialog.h"

#include "zorlocalstorage.h"
#include "zorpixelratio.h"
#include "zorplaintextbox.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"

#include <QActionGroup>
#include <QCursor>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

static void InitAnnotationResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(annotation);
        return true;
    }();
    Q_UNUSED(done)
}

const QList<WatermarkInputDialog::TimeFormat> &WatermarkInputDialog::timeFormats()
{
    static const QList<TimeFormat> formats = {
        {"$yyyy-MM-dd HH:mm:ss$", "ISO 24h", QT_TRANSLATE_NOOP("QObject", "China, Japan, Korea, ISO standard (24-hour)")},
        {"$yyyy/MM/dd HH:mm:ss$", "Slash 24h", QT_TRANSLATE_NOOP("QObject", "China and Japan common slash format")},
        {"$dd/MM/yyyy HH:mm:ss$", "EU 24h", QT_TRANSLATE_NOOP("QObject", "Most European countries")},
        {"$MM/dd/yyyy HH:mm:ss$", "US 24h", QT_TRANSLATE_NOOP("QObject", "United States month-day-year")},
        {"$yyyy-MM-dd$", "Date", QT_TRANSLATE_NOOP("QObject", "International date only")},
        {"$HH:mm:ss$", "Time", QT_TRANSLATE_NOOP("QObject", "Time only, 24-hour")},
        {"$hh:mm:ss a$", "Time 12h", QT_TRANSLATE_NOOP("QObject", "Time only, 12-hour AM/PM")},
        {"$ddd yyyy-MM-dd HH:mm:ss$", "Weekday", QT_TRANSLATE_NOOP("QObject", "Date and time with abbreviated weekday")},
        {"$yyyy-MM-dd HH:mm:ss.zzz$", "Millis", QT_TRANSLATE_NOOP("QObject", "Programming and logs with milliseconds")},
        {"$yyyyMMddHHmmss$", "Compact", QT_TRANSLATE_NOOP("QObject", "Database and filename compact format")},
        {"$yyyy-MM-dd hh:mm:ss a$", "US 12h", QT_TRANSLATE_NOOP("QObject", "United States and Canada 12-hour AM/PM")},
    };
    return formats;
}

WatermarkInputDialog::WatermarkInputDialog(const QString &text, QWidget *)
    : QDialog(nullptr)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("WatermarkInputDialog"));
    resize(376, 135);
    setWindowTitle(tr("Input Watermark"));
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    mEdit = new ZorPlainTextLinesBox(this);
    mEdit->setObjectName(QStringLiteral("edtText"));
    column->addWidget(mEdit);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    mTimeLabel = new QLabel(tr("Time:"), this);
    mTimeLabel->setObjectName(QStringLiteral("lblTime"));
    row->addWidget(mTimeLabel);
    mAddTime = new QToolButton(this);
    mAddTime->setObjectName(QStringLiteral("btnAddTime"));
    mAddTime->setText(tr("Add time"));
    row->addWidget(mAddTime);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mApply = new QPushButton(tr("Apply"), this);
    mApply->setObjectName(QStringLiteral("btnApply"));
    mApply->setProperty("MainButton", QStringLiteral("1"));
    row->addWidget(mApply);
    mCancel = new QPushButton(tr("Cancel"), this);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(mCancel);
    column->addLayout(row);
    connect(mApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);

    mAddTime->setPopupMode(QToolButton::MenuButtonPopup);
    mEdit->setPlainText(text);
    mEdit->moveCursor(QTextCursor::End);
    SetWindowTopmost(this, true, ZorWindowType::Dialog);
    setWindowModality(Qt::WindowModal);
    connect(mEdit, &QPlainTextEdit::textChanged, this, [this] { emit sigTextChange(mEdit->toPlainText()); },
            Qt::DirectConnection);
    initTimeFormatMenu();
    connect(mAddTime, &QToolButton::clicked, this, [this] { addTime(); });
    updateQss();
}

WatermarkInputDialog::~WatermarkInputDialog() = default;

QString WatermarkInputDialog::text() const
{
    return mEdit->toPlainText();
}

void WatermarkInputDialog::addTime()
{
    addTime(mSelectedTimeFormat);
}

void WatermarkInputDialog::addTime(const QString &text)
{
    QTextCursor cursor = mEdit->textCursor();
    cursor.insertText(text);
    mEdit->setTextCursor(cursor);
}

void WatermarkInputDialog::setSelectedTimeFormat(const QString &format)
{
    mSelectedTimeFormat = format;
    LocalStorage.set(QLatin1String(kLastTimeFormatKey), format);
    QString name;
    for (const TimeFormat &entry : timeFormats()) {
        if (format == QLatin1String(entry.format))
            name = QLatin1String(entry.shortName);
    }
    if (name.isEmpty()) {
        qWarning() << "[WatermarkInputDialog::shortNameForTimeFormat] Unknown time format:" << format;
        name = tr("Time");
    }
    qWarning() << "[WatermarkInputDialog::setSelectedTimeFormat] Selected time format:" << format
               << "button text:" << name << "fallback time text:" << tr("Time");
    mAddTime->setText(name);
    mAddTime->setToolTip(format);
}

void WatermarkInputDialog::initTimeFormatMenu()
{
    QString last = LocalStorage.get(QLatin1String(kLastTimeFormatKey), QLatin1String(kDefaultTimeFormat)).toString();
    // An older spelling of milliseconds.
    if (last == QLatin1String("$yyyy-MM-dd HH:mm:ss.SSS$"))
        last = QStringLiteral("$yyyy-MM-dd HH:mm:ss.zzz$");
    const bool known = std::any_of(timeFormats().cbegin(), timeFormats().cend(),
                                   [&](const TimeFormat &entry) { return last == QLatin1String(entry.format); });
    if (!known)
        last = QLatin1String(kDefaultTimeFormat);
    setSelectedTimeFormat(last);

    auto *menu = new QMenu(mAddTime);
    menu->setToolTipsVisible(true);
    for (const TimeFormat &entry : timeFormats()) {
        const QString format = QLatin1String(entry.format);
        QAction *action = menu->addAction(QLatin1String(entry.shortName));
        action->setData(format);
        action->setToolTip(QStringLiteral("%1\n%2").arg(format, QObject::tr(entry.description)));
        action->setCheckable(true);
        action->setChecked(format == mSelectedTimeFormat);
        connect(action, &QAction::triggered, this, [this, menu, action] {
            setSelectedTimeFormat(action->data().toString());
            for (QAction *other : menu->actions())
                other->setChecked(other == action);
            addTime();
        });
    }
    mAddTime->setMenu(menu);
}

void WatermarkInputDialog::updateQss()
{
    InitAnnotationResources();
    const QPoint cursor = QCursor::pos();
    const double r = getPixelRatio(cursor);
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/qss/WatermarkInputDialog")};
    params.pixelRatio = r;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    const int w = int(350 * r);
    const int h = int(150 * r);
    move(cursor.x() - (w - 1) / 2, cursor.y() - (h - 1) / 2);
}
