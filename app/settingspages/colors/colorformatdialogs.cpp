#include "colorformatdialogs.h"

#include "confstorage.h"
#include "singlewindow.h"
#include "zorcolorformat.h"
#include "zorstyletheme.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

QString rowText(const ColorFormatItem &item) { return QStringLiteral("%1\n%2").arg(item.name, item.pattern); }

bool rowItem(const QListWidgetItem *row, ColorFormatItem *item)
{
    const QVariant data = row ? row->data(Qt::UserRole) : QVariant();
    if (!data.canConvert<ColorFormatItem>() || data.userType() != qMetaTypeId<ColorFormatItem>())
        return false;
    *item = data.value<ColorFormatItem>();
    return true;
}

} // namespace

ColorFormatListWidget::ColorFormatListWidget(KvConf::ConfItem *item, QWidget *parent)
    : KvConf::ConfigItemWidget(item, parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *manage = new QPushButton(tr("Manage Color Formats"), this);
    manage->setObjectName(QStringLiteral("btnManageColorFormats"));
    connect(manage, &QPushButton::clicked, this, &ColorFormatListWidget::onManageButtonClicked);
    layout->addWidget(manage);
    layout->addStretch();
    loadConf();
}

KvConf::ConfigItemWidget *ColorFormatListWidget::CreatConfWidget(KvConf::ConfItem *item, QWidget *parent)
{
    return new ColorFormatListWidget(item, parent);
}

void ColorFormatListWidget::loadConf() {}

void ColorFormatListWidget::onManageButtonClicked()
{
    if (SettingsPages::bringForwardOpen<ColorFormatManageDialog>())
        return;
    const QString key = mItem->key();
    auto *dialog = new ColorFormatManageDialog(ConfStorage::instance()->get<QString>(key), this);
    connect(dialog, &QDialog::finished, this, [this, dialog, key](int result) {
        if (result == QDialog::Accepted) {
            ConfStorage::instance()->set<QString>(key, dialog->getFormatsString());
            refreshLabelState();
            emit formatsChanged();
        }
        dialog->deleteLater();
    });
    dialog->show();
}

ColorFormatManageDialog::ColorFormatManageDialog(const QString &formatsString, QWidget *parent)
    : QDialog(parent), mFormats(ZorColorFormatManager::parseFromString(formatsString))
{
    // A top-level window of its own, though the row owns it.
    setWindowFlags(windowFlags() | Qt::Window);
    setWindowTitle(tr("Manage Color Formats"));
    ZorStyleTheme::instance()->setWindowTitleStyle(this);
    setMinimumSize(600, 450);
    setWindowModality(Qt::NonModal);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    mList = new QListWidget(this);
    mList->setDragDropMode(QAbstractItemView::InternalMove);
    mList->setSelectionMode(QAbstractItemView::SingleSelection);
    mList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mList, &QListWidget::itemDoubleClicked, this, &ColorFormatManageDialog::onItemDoubleClicked);
    connect(mList, &QListWidget::itemChanged, this, &ColorFormatManageDialog::mirrorCheckState);
    connect(mList, &QListWidget::customContextMenuRequested, this, &ColorFormatManageDialog::showContextMenu);
    layout->addWidget(mList);

    auto *tip = new QLabel(tr("Tip: Check to enable format, double-click to edit, right-click for menu, drag to reorder"),
                           this);
    ZorStyleTheme::instance()->setTextColorFromTheme(tip, ZorStyleTheme::instance()->ColorFgMuted,
                                                     QStringLiteral("font-size: 11px;"));
    layout->addWidget(tip);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add Color Format"), this);
    auto *ok = new QPushButton(tr("OK"), this);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    connect(add, &QPushButton::clicked, this, &ColorFormatManageDialog::onAddFormat);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(add);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    refreshList();
}

QString ColorFormatManageDialog::getFormatsString() const
{
    QList<ColorFormatItem> items;
    for (int row = 0; row < mList->count(); ++row) {
        ColorFormatItem item;
        if (rowItem(mList->item(row), &item))
            items.append(item);
    }
    return ZorColorFormatManager::serializeToString(items);
}

void ColorFormatManageDialog::refreshList()
{
    mList->clear();
    for (const ColorFormatItem &item : qAsConst(mFormats))
        mList->addItem(createListItem(item));
}

QListWidgetItem *ColorFormatManageDialog::createListItem(const ColorFormatItem &item)
{
    auto *row = new QListWidgetItem(rowText(item));
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsUserCheckable);
    row->setCheckState(item.enabled ? Qt::Checked : Qt::Unchecked);
    row->setData(Qt::UserRole, QVariant::fromValue(item));
    return row;
}

void ColorFormatManageDialog::onAddFormat()
{
    ColorFormatItem item;
    item.enabled = true;
    item.name = tr("New Format");
    item.pattern = QStringLiteral("rgb(%Re, %Gr, %Bl)");
    auto *editor = new ColorFormatEditDialog(item, this);
    connect(editor, &QDialog::finished, this, [this, editor](int result) {
        if (result == QDialog::Accepted)
            mList->insertItem(0, createListItem(editor->getFormatItem()));
        editor->deleteLater();
    });
    editor->show();
    editor->raise();
}

void ColorFormatManageDialog::onItemDoubleClicked(QListWidgetItem *item) { editFormat(mList->row(item)); }

void ColorFormatManageDialog::editFormat(int row)
{
    if (row < 0 || row >= mList->count())
        return;
    QListWidgetItem *listItem = mList->item(row);
    ColorFormatItem item;
    if (!rowItem(listItem, &item))
        return;
    ColorFormatEditDialog editor(item, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    const ColorFormatItem edited = editor.getFormatItem();
    listItem->setData(Qt::UserRole, QVariant::fromValue(edited));
    listItem->setText(rowText(edited));
    listItem->setCheckState(edited.enabled ? Qt::Checked : Qt::Unchecked);
}

void ColorFormatManageDialog::deleteFormat(int row)
{
    if (row < 0 || row >= mList->count())
        return;
    ColorFormatItem item;
    if (!rowItem(mList->item(row), &item))
        return;
    const auto answer = QMessageBox::question(this, tr("Confirm Delete"),
                                              tr("Are you sure you want to delete format \"%1\"?").arg(item.name),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        delete mList->takeItem(row);
}

void ColorFormatManageDialog::toggleFormat(int row)
{
    if (row < 0 || row >= mList->count())
        return;
    QListWidgetItem *listItem = mList->item(row);
    listItem->setCheckState(listItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// The check box is the row's enabled flag: whatever changes it, the kept item follows.
void ColorFormatManageDialog::mirrorCheckState(QListWidgetItem *row)
{
    ColorFormatItem item;
    if (!rowItem(row, &item))
        return;
    const bool enabled = row->checkState() == Qt::Checked;
    if (item.enabled == enabled)
        return;
    item.enabled = enabled;
    row->setData(Qt::UserRole, QVariant::fromValue(item));
}

void ColorFormatManageDialog::showContextMenu(const QPoint &pos)
{
    QListWidgetItem *listItem = mList->itemAt(pos);
    ColorFormatItem item;
    if (!rowItem(listItem, &item))
        return;
    const int row = mList->row(listItem);
    QMenu menu(this);
    menu.setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 0; }"));
    QAction *toggle = menu.addAction(item.enabled ? tr("Disable") : tr("Enable"));
    QAction *edit = menu.addAction(tr("Edit"));
    QAction *remove = menu.addAction(tr("Delete"));
    QAction *chosen = menu.exec(mList->viewport()->mapToGlobal(pos));
    if (chosen == toggle)
        toggleFormat(row);
    else if (chosen == edit)
        editFormat(row);
    else if (chosen == remove)
        deleteFormat(row);
}

ColorFormatEditDialog::ColorFormatEditDialog(const ColorFormatItem &item, QWidget *parent)
    : QDialog(parent), mItem(item)
{
    setupUI();
    mNameEdit->setText(item.name);
    mPatternEdit->setText(item.pattern);
    updatePreview();
}

ColorFormatItem ColorFormatEditDialog::getFormatItem() const
{
    ColorFormatItem item;
    item.enabled = mItem.enabled;
    item.name = mNameEdit->text().trimmed();
    item.pattern = mPatternEdit->text().trimmed();
    return item;
}

QString ColorFormatEditDialog::helpText()
{
    struct Entry
    {
        const char *code;
        const char *description;
    };
    static const Entry placeholders[] = {
        {"%Re", QT_TR_NOOP("red")},
        {"%Gr", QT_TR_NOOP("green")},
        {"%Bl", QT_TR_NOOP("blue")},
        {"%Al", QT_TR_NOOP("alpha")},
        {"%Cy", QT_TR_NOOP("cyan")},
        {"%Ma", QT_TR_NOOP("magenta")},
        {"%Ye", QT_TR_NOOP("yellow")},
        {"%Bk", QT_TR_NOOP("black key")},
        {"%Hu", QT_TR_NOOP("hue")},
        {"%Si", QT_TR_NOOP("saturation (HSI)")},
        {"%Sl", QT_TR_NOOP("saturation (HSL)")},
        {"%Sb", QT_TR_NOOP("saturation (HSB)")},
        {"%Br", QT_TR_NOOP("brightness")},
        {"%In", QT_TR_NOOP("intensity")},
        {"%Hn", QT_TR_NOOP("hue (natural)")},
        {"%Li", QT_TR_NOOP("lightness (nat)")},
        {"%Va", QT_TR_NOOP("value")},
        {"%Wh", QT_TR_NOOP("whiteness")},
        {"%Bn", QT_TR_NOOP("blackness")},
        {"%Lc", QT_TR_NOOP("lightness (CIE)")},
        {"%Ca", QT_TR_NOOP("chromaticity A (CIE Lab)")},
        {"%Cb", QT_TR_NOOP("chromaticity B (CIE Lab)")},
        {"%Lo", QT_TR_NOOP("lightness (Oklab/Oklch)")},
        {"%Oa", QT_TR_NOOP("chromaticity A (Oklab)")},
        {"%Ob", QT_TR_NOOP("chromaticity B (Oklab)")},
        {"%Oc", QT_TR_NOOP("chroma (Oklch)")},
        {"%Oh", QT_TR_NOOP("hue (Oklch)")},
        {"%Xv", QT_TR_NOOP("X value")},
        {"%Yv", QT_TR_NOOP("Y value")},
        {"%Zv", QT_TR_NOOP("Z value")},
        {"%Dv", QT_TR_NOOP("decimal value (BGR)")},
        {"%Dr", QT_TR_NOOP("decimal value (RGB)")},
        {"%Na", QT_TR_NOOP("color name")},
    };
    static const Entry letters[] = {
        {"b", QT_TR_NOOP("byte value (default)")},      {"h", QT_TR_NOOP("hex lowercase one digit")},
        {"x", QT_TR_NOOP("hex lowercase two digits")},  {"H", QT_TR_NOOP("hex uppercase one digit")},
        {"X", QT_TR_NOOP("hex uppercase two digits")},  {"f", QT_TR_NOOP("float with leading zero")},
        {"F", QT_TR_NOOP("float without leading zero")},
    };
    // Three entries to a row; a short last row spans its empty cells.
    const auto table = [](const Entry *entries, int count) {
        QString html = QStringLiteral("<table>");
        for (int first = 0; first < count; first += 3) {
            html += QStringLiteral("<tr>");
            for (int column = 0; column < 3 && first + column < count; ++column) {
                const Entry &entry = entries[first + column];
                html += QStringLiteral("<td class=\"col%1\"><span class=\"param\">%2</span> <span class=\"desc\">%3</span></td>")
                            .arg(column + 1)
                            .arg(QString::fromLatin1(entry.code).toHtmlEscaped(), tr(entry.description).toHtmlEscaped());
            }
            const int missing = 3 - qMin(3, count - first);
            if (missing > 0)
                html += QStringLiteral("<td colspan=\"%1\"></td>").arg(missing);
            html += QStringLiteral("</tr>");
        }
        return html + QStringLiteral("</table>");
    };
    // The theme's text colours, read on either theme's window.
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    const QString text = theme->color(theme->ColorFg0).name();
    const QString param = theme->color(theme->ColorMainText).name();
    const QString muted = theme->color(theme->ColorFgMuted).name();
    return QStringLiteral(
               "<style>* { margin: 0; padding: 0; }body { color: %1; line-height: 1.3; }table { width: 100%; "
               "border-collapse: collapse; margin: 0; }td { padding: 2px 4px; vertical-align: top; }.col1 { width: "
               "33%; }.col2 { width: 33%; }.col3 { width: 34%; }.param { color: %2; font-weight: 500; }.desc { "
               "color: %3; margin-left: 2px; }</style>")
               .arg(text, param, muted)
        + table(placeholders, int(std::size(placeholders)))
        + QStringLiteral("<div style=\"color: %1; margin-top: 10px; margin-bottom: 4px;\">%2</div>")
              .arg(muted, tr("The red, green, blue and alpha values can be formatted to the following formats:"))
        + table(letters, int(std::size(letters)))
        + QStringLiteral("<div style=\"color: %1; margin-top: 10px;\">%2</div>")
              .arg(muted, tr("Example: %ReX means red value in hex uppercase two digits format."));
}

void ColorFormatEditDialog::setupUI()
{
    setWindowTitle(mItem.name.isEmpty() ? tr("Add Color Format") : tr("Edit Color Format"));
    ZorStyleTheme::instance()->setWindowTitleStyle(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto *form = new QFormLayout;
    mNameEdit = new QLineEdit(this);
    mPatternEdit = new QLineEdit(this);
    for (QLineEdit *edit : {mNameEdit, mPatternEdit})
        edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(mPatternEdit, &QLineEdit::textChanged, this, &ColorFormatEditDialog::onFormatChanged);
    mPreview = new QLabel(this);
    mPreview->setWordWrap(true);
    ZorStyleTheme::instance()->setTextColorFromTheme(mPreview, ZorStyleTheme::instance()->ColorMainText,
                                                     QStringLiteral("padding: 5px 0px; font-family: monospace;"));
    form->addRow(tr("Name:"), mNameEdit);
    form->addRow(tr("Format:"), mPatternEdit);
    form->addRow(new QLabel(this), mPreview);
    layout->addLayout(form);

    layout->addSpacing(8);
    auto *title = new QLabel(tr("Available Parameters"), this);
    ZorStyleTheme::instance()->setTextColorFromTheme(title, ZorStyleTheme::instance()->ColorFg0,
                                                     QStringLiteral("font-weight: bold; padding: 0px;"));
    layout->addWidget(title);
    layout->addSpacing(4);
    auto *help = new QLabel(this);
    help->setTextFormat(Qt::RichText);
    help->setWordWrap(true);
    help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    help->setStyleSheet(QStringLiteral("QLabel { background: transparent; padding: 0px; }"));
    ZorStyleTheme::instance()->followTheme(help, [help] { help->setText(helpText()); });
    layout->addWidget(help);

    layout->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(tr("Save"), this);
    save->setProperty("MainButton", 1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    for (QPushButton *button : {save, cancel})
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(save, &QPushButton::clicked, this, &ColorFormatEditDialog::onSaveClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(10);
    buttons->addWidget(save, 40);
    buttons->addSpacing(10);
    buttons->addWidget(cancel, 40);
    buttons->addStretch(10);
    layout->addLayout(buttons);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    adjustSize();
    // The wrapped labels are as tall as the width they get, not as their hint.
    const int width = sizeHint().width();
    setFixedSize(width, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : sizeHint().height());
}

void ColorFormatEditDialog::onFormatChanged() { updatePreview(); }

void ColorFormatEditDialog::updatePreview()
{
    const QString pattern = mPatternEdit->text();
    if (pattern.isEmpty()) {
        mPreview->setText(tr("Please enter format string"));
        return;
    }
    mPreview->setText(ZorColorFormatString(QColor(255, 128, 64, 255), pattern, QPoint(100, 200),
                                           QRect(50, 75, 300, 200)));
}

void ColorFormatEditDialog::onSaveClicked()
{
    const auto refuse = [this](const QString &text, QLineEdit *edit) {
        QMessageBox::warning(this, tr("Validation Error"), text, QMessageBox::Ok);
        edit->setFocus();
    };
    if (mNameEdit->text().trimmed().isEmpty()) {
        refuse(tr("Please enter format name"), mNameEdit);
        return;
    }
    if (mPatternEdit->text().trimmed().isEmpty()) {
        refuse(tr("Please enter format string"), mPatternEdit);
        return;
    }
    accept();
}
