#include "zorprocessselectdialog.h"

#include "zorbelicon.h"
#include "zordialogutils.h"
#include "zormonitors.h"
#include "zorprocessselect_p.h"
#include "zorstyletheme.h"
#include "zorwidgetutils.h"
#include "zorwindowlist.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

struct ZorProcessSelectDialogPrivate
{
    QStringList initialList;
    QStringList currentList;
    QList<ProcessItemWidget *> processItems;
    QLineEdit *searchInput = nullptr;
    QVBoxLayout *windowedLayout = nullptr;
    QVBoxLayout *backgroundLayout = nullptr;
    QVBoxLayout *selectedLayout = nullptr;
    QLabel *countLabel = nullptr;
};

namespace {

int indexOfIgnoringCase(const QStringList &list, const QString &entry)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].compare(entry, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Removes the layout's items; widgets are deleted later, since one of them
// may be running the click handler that asked for the rebuild.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QScrollArea *listArea(QVBoxLayout **layout, int spacing)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    *layout = new QVBoxLayout(content);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    area->setWidget(content);
    return area;
}

} // namespace

ZorProcessSelectDialog::ZorProcessSelectDialog(const QString &list, QWidget *)
    : ZorDialog(nullptr, {QStringLiteral(":/ZorWidget/ZorProcessSelectDialogQss")})
    , d(std::make_unique<ZorProcessSelectDialogPrivate>())
{
    d->initialList = ZorParseProcessList(list);
    d->currentList = d->initialList;
    setWindowModality(Qt::ApplicationModal);
    enableMacPaintedShadow(true);
    setWindowTitle(tr("Select Processes"));
    enableSizeAdjustment(true);
    const double r = currentPixelRatio();
    const auto s = [r](int n) { return std::max(1, int(std::floor(n * std::max(1.0, r) + 0.5))); };
    QFont f = font();
    f.setPixelSize(s(13));
    setFont(f);
    // Within the monitor's available area: at Qt's scale of 1.75 a 1920x1200
    // screen has 686 logical pixels of height; the lists scroll.
    resize(ZorWidget::LimitSizeToArea(QSize(920, 780), ZorMonitors::underPointer().available, 0));

    auto *body = new QWidget;
    body->setObjectName("processSelectDialogBody");
    auto *bodyLayout = new QVBoxLayout(body);
    auto *columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(14);
    bodyLayout->addLayout(columns, 1);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(8);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->setSpacing(8);
    auto *searchBox = new QWidget;
    searchBox->setObjectName("processSearchEdit");
    searchBox->setAttribute(Qt::WA_StyledBackground);
    auto *searchLayout = new QHBoxLayout(searchBox);
    searchLayout->setContentsMargins(10, 0, 4, 0);
    searchLayout->setSpacing(6);
    auto *magnifier = new QLabel;
    magnifier->setObjectName("searchMagnifierIcon");
    magnifier->setPixmap(ZorbelIcon::PixmapForScreen(
        QChar(0xE848), ZorStyleTheme::instance()->color("foreground/muted"), s(16), magnifier->devicePixelRatioF()));
    magnifier->setFixedSize(s(16), s(16));
    searchLayout->addWidget(magnifier, 0);
    d->searchInput = new QLineEdit;
    d->searchInput->setObjectName("processSearchInput");
    d->searchInput->setPlaceholderText(tr("Search process name"));
    d->searchInput->setClearButtonEnabled(true);
    searchLayout->addWidget(d->searchInput, 1);
    searchRow->addWidget(searchBox, 1);
    auto *refresh = new QPushButton;
    refresh->setObjectName("searchRefreshButton");
    refresh->setIcon(ZorbelIcon::Icon(QChar(0xE694), ZorStyleTheme::instance()->color("foreground/foreground"), s(16)));
    refresh->setIconSize(QSize(s(16), s(16)));
    refresh->setToolTip(tr("Refresh"));
    refresh->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    searchRow->addWidget(refresh, 0);
    leftLayout->addLayout(searchRow, 0);
    leftLayout->addWidget(listArea(&d->windowedLayout, 4), 2);
    auto *divider = new SectionDivider(tr("Background Processes"), r);
    QFont dividerFont = divider->font();
    dividerFont.setPixelSize(s(13));
    divider->setFont(dividerFont);
    divider->setMinimumHeight(s(28));
    divider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    leftLayout->addWidget(divider, 0);
    leftLayout->addWidget(listArea(&d->backgroundLayout, 4), 3);
    columns->addWidget(left, 1);

    auto *line = new QFrame;
    line->setObjectName("processListDivider");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    columns->addWidget(line, 0);

    auto *right = new QWidget;
    right->setMinimumWidth(300);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(10);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    const QColor fg = ZorStyleTheme::instance()->color("foreground/foreground");
    auto *fromFile = new QPushButton(ZorbelIcon::Icon(QChar(0xE691), fg, s(20)), tr("From File"));
    fromFile->setObjectName("selectFromFileButton");
    auto *manual = new QPushButton(ZorbelIcon::Icon(QChar(0xE603), fg, s(20)), tr("Manual Input"));
    manual->setObjectName("manualInputButton");
    for (auto *button : {fromFile, manual}) {
        button->setIconSize(QSize(s(20), s(20)));
        buttons->addWidget(button);
    }
    rightLayout->addLayout(buttons);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("Selected Processes"));
    title->setObjectName("processSectionTitle");
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    d->countLabel = new QLabel;
    d->countLabel->setObjectName("selectedCountLabel");
    titleRow->addWidget(d->countLabel);
    rightLayout->addLayout(titleRow);
    rightLayout->addWidget(listArea(&d->selectedLayout, 6), 1);
    columns->addWidget(right, 1);
    setMainWidget(body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    bodyLayout->setSpacing(12);

    connect(refresh, &QPushButton::clicked, this, [this] { refreshProcessList(true); });
    connect(d->searchInput, &QLineEdit::textChanged, this, &ZorProcessSelectDialog::filterProcessItems);
    connect(fromFile, &QPushButton::clicked, this, &ZorProcessSelectDialog::selectFromFile);
    connect(manual, &QPushButton::clicked, this, &ZorProcessSelectDialog::manualInput);
    refreshProcessList(false);
    refreshSelectedProcesses();
}

ZorProcessSelectDialog::~ZorProcessSelectDialog() = default;

bool ZorProcessSelectDialog::isChanged() const
{
    return d->initialList.join(QLatin1Char(',')) != d->currentList.join(QLatin1Char(','));
}

QString ZorProcessSelectDialog::processList() const
{
    return d->currentList.join(QLatin1Char(','));
}

QStringList ZorProcessSelectDialog::currentList() const
{
    return d->currentList;
}

void ZorProcessSelectDialog::refreshProcessList(bool emitSignal)
{
    const QList<ProcessEntry> entries = ZorListProcesses(QStringLiteral("/proc"), GetWindowedProcessIds());
    for (ProcessItemWidget *row : qAsConst(d->processItems)) {
        row->hide();
        row->deleteLater();
    }
    d->processItems.clear();
    clearLayout(d->windowedLayout);
    clearLayout(d->backgroundLayout);
    for (const ProcessEntry &entry : entries) {
        const bool chosen = d->currentList.contains(entry.key(), Qt::CaseInsensitive);
        auto *row = new ProcessItemWidget(entry, chosen, currentPixelRatio(), [this](const QString &key, bool on) {
            setProcessSelected(key, on);
        });
        d->processItems.append(row);
        (entry.hasWindow ? d->windowedLayout : d->backgroundLayout)->addWidget(row);
    }
    d->windowedLayout->addStretch(1);
    d->backgroundLayout->addStretch(1);
    filterProcessItems();
    if (emitSignal)
        emit sigRefreshSucceeded();
}

void ZorProcessSelectDialog::filterProcessItems()
{
    const QString text = d->searchInput->text().trimmed();
    for (ProcessItemWidget *row : qAsConst(d->processItems)) {
        const ProcessEntry &e = row->entry();
        const bool shown = text.isEmpty() || e.fileName.contains(text, Qt::CaseInsensitive) ||
                           e.filePath.contains(text, Qt::CaseInsensitive) ||
                           e.displayName().contains(text, Qt::CaseInsensitive);
        row->setVisible(shown);
    }
}

void ZorProcessSelectDialog::setProcessSelected(const QString &entry, bool selected)
{
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty())
        return;
    const int index = indexOfIgnoringCase(d->currentList, trimmed);
    if (index < 0 && selected)
        d->currentList.append(trimmed);
    else if (index >= 0 && !selected)
        d->currentList.removeAt(index);
    syncProcessItems();
    refreshSelectedProcesses();
}

void ZorProcessSelectDialog::editSelectedProcess(const QString &oldEntry, const QString &text)
{
    const int i = indexOfIgnoringCase(d->currentList, oldEntry);
    if (i < 0)
        return;
    // The list is stored comma-joined: an edit holding commas becomes one
    // entry per part, as typed input does.
    const QStringList parts = ZorParseProcessList(text);
    if (parts.isEmpty())
        return;
    const int j = indexOfIgnoringCase(d->currentList, parts.first());
    if (j >= 0 && j != i)
        d->currentList.removeAt(i);
    else
        d->currentList[i] = parts.first();
    for (int k = 1; k < parts.size(); ++k) {
        if (indexOfIgnoringCase(d->currentList, parts[k]) < 0)
            d->currentList.append(parts[k]);
    }
    syncProcessItems();
    refreshSelectedProcesses();
}

void ZorProcessSelectDialog::syncProcessItems()
{
    for (ProcessItemWidget *row : qAsConst(d->processItems))
        row->setCheckedQuietly(d->currentList.contains(row->entry().key(), Qt::CaseInsensitive));
}

void ZorProcessSelectDialog::refreshSelectedProcesses()
{
    clearLayout(d->selectedLayout);
    for (const QString &entry : qAsConst(d->currentList)) {
        d->selectedLayout->addWidget(new SelectedProcessWidget(
            entry, currentPixelRatio(),
            [this](const QString &old, const QString &text) { editSelectedProcess(old, text); },
            [this](const QString &e) { setProcessSelected(e, false); }));
    }
    d->selectedLayout->addStretch(1);
    d->countLabel->setText(tr("%1 items").arg(d->currentList.size()));
}

bool ZorProcessSelectDialog::addProgramFile(const QString &path)
{
    if (path.contains(QLatin1Char(','))) {
        qWarning() << "[ZorProcessSelectDialog::selectFromFile] A program path with a comma cannot be kept:" << path;
        return false;
    }
    setProcessSelected(QDir::toNativeSeparators(path), true);
    return true;
}

void ZorProcessSelectDialog::selectFromFile()
{
    const QString path =
        GetOpenFileNameByDialog(this, tr("Select Program"), QString(), QStringLiteral("All Files (*)"));
    if (!path.isEmpty())
        addProgramFile(path);
}

void ZorProcessSelectDialog::addTypedEntries(const QString &text)
{
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (!entry.isEmpty())
            setProcessSelected(entry, true);
    }
}

void ZorProcessSelectDialog::manualInput()
{
    ManualInputDialog dialog;
    if (dialog.exec() == QDialog::Accepted)
        addTypedEntries(dialog.input()->text());
}

void ZorProcessSelectDialog::reject()
{
    accept();
}
