#include "zorprocessselect_p.h"

#include "zorbelicon.h"
#include "zoriconbutton.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <map>

namespace {

int scaledBy(double ratio, int n)
{
    return std::max(1, int(std::floor(n * std::max(1.0, ratio) + 0.5)));
}

QFileIconProvider &iconProvider()
{
    static QFileIconProvider provider;
    return provider;
}

QColor token(const char *name)
{
    return ZorStyleTheme::instance()->color(QLatin1String(name));
}

void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

QString ProcessEntry::displayName() const
{
    if (!bundleName.isEmpty())
        return bundleName;
    return fileName.isEmpty() ? QFileInfo(filePath).fileName() : fileName;
}

QList<ProcessEntry> ZorMergeProcessEntries(const QList<ProcessEntry> &raw)
{
    std::map<QString, ProcessEntry> merged;
    for (const ProcessEntry &entry : raw) {
        const QString mergeKey = entry.key().toLower();
        if (mergeKey.isEmpty())
            continue;
        auto it = merged.find(mergeKey);
        if (it == merged.end())
            merged.emplace(mergeKey, entry);
        else if (entry.hasWindow)
            it->second.hasWindow = true;
    }
    QList<ProcessEntry> entries;
    for (auto &pair : merged)
        entries.append(pair.second);
    std::sort(entries.begin(), entries.end(), [](const ProcessEntry &a, const ProcessEntry &b) {
        if (a.hasWindow != b.hasWindow)
            return a.hasWindow;
        return a.displayName().compare(b.displayName(), Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QList<ProcessEntry> ZorListProcesses(const QString &procFolder, const QSet<qint64> &windowed)
{
    QList<ProcessEntry> raw;
    const QStringList names = QDir(procFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        // The exe link of another user's process cannot be read: left out.
        const QString path = QFile::symLinkTarget(procFolder + QLatin1Char('/') + name + QLatin1String("/exe"));
        if (path.isEmpty())
            continue;
        ProcessEntry entry;
        entry.pid = pid;
        entry.filePath = path;
        entry.fileName = QFileInfo(path).fileName();
        entry.hasWindow = windowed.contains(pid);
        raw.append(entry);
    }
    QList<ProcessEntry> entries = ZorMergeProcessEntries(raw);
    if (entries.isEmpty()) {
        ProcessEntry self;
        self.filePath = QCoreApplication::applicationFilePath();
        self.fileName = QFileInfo(self.filePath).fileName();
        self.hasWindow = true;
        entries.append(self);
    }
    return entries;
}

QStringList ZorParseProcessList(const QString &text)
{
    QStringList list;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty() && !list.contains(entry, Qt::CaseInsensitive))
            list.append(entry);
    }
    return list;
}

SectionDivider::SectionDivider(const QString &caption, double ratio, QWidget *parent)
    : QWidget(parent), m_caption(caption), m_ratio(ratio)
{
}

void SectionDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int gap = scaledBy(m_ratio, 8);
    const int h = height();
    const int w = width();
    const int cy = h / 2;
    const int tw = painter.fontMetrics().horizontalAdvance(m_caption);
    const int tx = (w - tw) / 2;
    painter.setPen(QPen(token("divider"), 1));
    painter.drawLine(gap, cy, tx - gap, cy);
    painter.drawLine(tx + tw + gap, cy, w - gap, cy);
    painter.setPen(token("foreground/muted"));
    painter.drawText(QRect(tx, 0, tw, h), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

ProcessItemWidget::ProcessItemWidget(const ProcessEntry &entry, bool checked, double ratio,
                                     std::function<void(const QString &, bool)> checkedHandler)
    : m_entry(entry), m_checkedHandler(std::move(checkedHandler))
{
    const auto s = [ratio](int n) { return scaledBy(ratio, n); };
    setObjectName("processItemWidget");
    setAttribute(Qt::WA_StyledBackground);
    setProperty("NoWindowDrag", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(s(6), s(3), s(6), s(3));
    layout->setSpacing(s(8));

    m_iconBg = new QWidget(this);
    m_iconBg->setObjectName("processIconBg");
    m_iconBg->setAttribute(Qt::WA_StyledBackground);
    m_iconBg->setFixedSize(s(28), s(28));
    auto *bgLayout = new QHBoxLayout(m_iconBg);
    bgLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(m_iconBg);
    const QString iconPath = entry.bundlePath.isEmpty() ? entry.filePath : entry.bundlePath;
    const QIcon fileIcon = !iconPath.isEmpty() && QFileInfo::exists(iconPath)
                               ? iconProvider().icon(QFileInfo(iconPath))
                               : QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    icon->setPixmap(fileIcon.pixmap(s(16), s(16), QIcon::Normal, QIcon::Off));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(s(20), s(20));
    bgLayout->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(m_iconBg, 0);

    m_nameLabel = new ZorElidedLabel(entry.displayName(), this);
    m_nameLabel->setObjectName("processNameLabel");
    m_nameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_nameLabel, 1);
    const QString keyName = QFileInfo(entry.key()).fileName();
    m_fileLabel = new ZorElidedLabel(keyName.isEmpty() ? entry.key() : keyName, this);
    m_fileLabel->setObjectName("processFileLabel");
    m_fileLabel->setToolTip(entry.key());
    m_fileLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_fileLabel, 1);

    m_checkBox = new QCheckBox(this);
    m_checkBox->setFixedSize(s(22), s(22));
    m_checkBox->setChecked(checked);
    setProperty("itemChecked", checked ? "true" : "false");
    layout->addWidget(m_checkBox, 0);
    QObject::connect(m_checkBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_checkedHandler)
            m_checkedHandler(m_entry.key(), on);
        setProperty("itemChecked", on ? "true" : "false");
        restyle();
    });
}

void ProcessItemWidget::restyle()
{
    repolish(this);
    repolish(m_iconBg);
    update();
}

void ProcessItemWidget::setCheckedQuietly(bool checked)
{
    const QSignalBlocker blocker(m_checkBox);
    m_checkBox->setChecked(checked);
    setProperty("itemChecked", checked ? "true" : "false");
    restyle();
}

void ProcessItemWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_checkBox->toggle();
    QWidget::mousePressEvent(event);
}

SelectedProcessWidget::SelectedProcessWidget(const QString &entry, double ratio,
                                             std::function<void(const QString &, const QString &)> editHandler,
                                             std::function<void(const QString &)> removeHandler)
    : m_entry(entry), m_editHandler(std::move(editHandler)), m_removeHandler(std::move(removeHandler))
{
    const auto s = [ratio](int n) { return scaledBy(ratio, n); };
    setObjectName("selectedProcessWidget");
    setAttribute(Qt::WA_StyledBackground);
    setProperty("NoWindowDrag", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(s(8), 0, s(8), 0);
    layout->setSpacing(s(6));
    // A program shows its file name; a pattern such as games/* would show
    // only "*", so it shows whole.
    const QString fileName = QFileInfo(entry).fileName();
    const bool pattern = entry.contains(QLatin1Char('*')) || entry.contains(QLatin1Char('?'));
    m_label = new ZorElidedLabel(fileName.isEmpty() || pattern ? entry : fileName, this);
    m_label->setObjectName("selectedProcessLabel");
    m_label->setToolTip(entry);
    layout->addWidget(m_label, 1);

    const auto makeButton = [&](const char *name, QChar glyph, const char *colour, const char *hover,
                                const QString &tip) {
        auto *button = new ZorIconButton(this);
        button->setObjectName(name);
        button->setIconChar(glyph);
        button->setIconColor(token(colour));
        button->setHoverColor(token(hover));
        button->setIconSize(s(20));
        button->setFixedSize(s(34), s(34));
        button->setToolTip(tip);
        button->hide();
        layout->addWidget(button, 0);
        return button;
    };
    m_editButton = makeButton("selectedEditButton", QChar(0xE603), "foreground/muted", "foreground/foreground",
                              QCoreApplication::translate("SelectedProcessWidget", "Edit"));
    m_deleteButton = makeButton("selectedDeleteButton", QChar(0xE6A0), "danger/danger", "danger/danger-hover",
                                QCoreApplication::translate("SelectedProcessWidget", "Delete"));
    QObject::connect(m_editButton, &ZorIconButton::clicked, this, [this] {
        ManualInputDialog dialog;
        dialog.input()->setText(m_entry);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QString text = dialog.input()->text().trimmed();
        if (!text.isEmpty() && m_editHandler)
            m_editHandler(m_entry, text);
    });
    QObject::connect(m_deleteButton, &ZorIconButton::clicked, this, [this] {
        if (m_removeHandler)
            m_removeHandler(m_entry);
    });
}

QString SelectedProcessWidget::labelText() const
{
    return m_label->fullText();
}

void SelectedProcessWidget::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    m_editButton->show();
    m_deleteButton->show();
}

void SelectedProcessWidget::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_editButton->hide();
    m_deleteButton->hide();
}

ManualInputDialog::ManualInputDialog() : ZorDialog(nullptr, {QStringLiteral(":/ZorWidget/ZorProcessSelectDialogQss")})
{
    setWindowModality(Qt::ApplicationModal);
    enableMacPaintedShadow(true);
    setObjectName("manualInputDialog");
    setWindowTitle(QCoreApplication::translate("ManualInputDialog", "Process Name"));
    setTitleIconChar(QChar(0xE691));
    QFont f = font();
    f.setPixelSize(scaledBy(currentPixelRatio(), 13));
    setFont(f);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    m_input = new QLineEdit;
    m_input->setObjectName("manualInputEdit");
    layout->addWidget(m_input);
    for (const char *hint : {"Supports wildcard *, for example D:/games/*",
                             "Use , to separate multiple process names, for example a.exe,games/*"}) {
        auto *label = new QLabel(QCoreApplication::translate("ManualInputDialog", hint));
        label->setObjectName("manualInputHint");
        layout->addWidget(label);
    }
    layout->addStretch(0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *cancel = new QPushButton(QCoreApplication::translate("ManualInputDialog", "Cancel"));
    auto *save = new QPushButton(QCoreApplication::translate("ManualInputDialog", "Save"));
    save->setProperty("ButtonType", "Main");
    for (auto *button : {cancel, save}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    setMainWidget(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    resize(360, 220);
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, this, &QDialog::accept);
}
