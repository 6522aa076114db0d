#include "zortablerecexcelitemdelegate.h"

#include "zortablerecexceltableview.h"
#include "zortablerecnumberformat.h"
#include "zortablerecworkbook.h"
#include "zortranslucency.h"

#include <zorstyletheme.h>

#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTableView>

namespace {

bool isRightAlignedValue(const QModelIndex &index)
{
    if (index.data(Qt::CheckStateRole).isValid())
        return false;
    const QVariant value = index.data(Qt::EditRole);
    return zorTableRecIsNumber(value) || value.userType() == QMetaType::QDate
        || value.userType() == QMetaType::QDateTime;
}

const QColor kWhite(QStringLiteral("#ffffff"));
const QColor kOtherSelected(QStringLiteral("#e7e7e7"));
const QColor kSelectedText(QStringLiteral("#202124"));

void setAllGroups(QPalette &palette, QPalette::ColorRole role, const QColor &colour)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
}

const QTableView *tableFor(const QStyleOptionViewItem &option, const QObject *delegateParent)
{
    if (auto *view = qobject_cast<const QTableView *>(option.widget))
        return view;
    if (option.widget) {
        if (auto *view = qobject_cast<const QTableView *>(option.widget->parentWidget()))
            return view;
    }
    return qobject_cast<const QTableView *>(delegateParent);
}

bool hasCjk(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF))
            return true;
    }
    return false;
}

const char *const kInitialText = "zorInitialText";

QString cssFamily(const QString &family)
{
    QString escaped = family;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return escaped;
}

} // namespace

ZorTableRecExcelItemDelegate::ZorTableRecExcelItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

int ZorTableRecExcelItemDelegate::gridPixelSize() const
{
    return std::max(1, ZorStyleTheme::ptToPx(kGridFontPoints * m_zoomFactor, m_pixelRatio));
}

void ZorTableRecExcelItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QTableView *view = tableFor(*option, parent());
    if (!(option->state & QStyle::State_Selected)) {
        if (!index.data(Qt::BackgroundRole).isValid()) {
            option->backgroundBrush = kWhite;
            setAllGroups(option->palette, QPalette::Base, kWhite);
        }
    } else {
        QModelIndex anchor;
        if (auto *grid = qobject_cast<const ZorTableRecExcelTableView *>(view))
            anchor = grid->selectionAnchorIndex();
        if (!anchor.isValid() && view)
            anchor = view->currentIndex();
        qint64 cells = 0;
        if (view && view->selectionModel()) {
            for (const QItemSelectionRange &range : view->selectionModel()->selection())
                cells += qint64(range.width()) * range.height();
        }
        const QColor colour = cells >= 2 && index != anchor ? kOtherSelected : kWhite;
        option->backgroundBrush = colour;
        setAllGroups(option->palette, QPalette::Base, colour);
        setAllGroups(option->palette, QPalette::Highlight, colour);
        setAllGroups(option->palette, QPalette::Text, kSelectedText);
        setAllGroups(option->palette, QPalette::HighlightedText, kSelectedText);
    }
    const QVariant fontValue = index.data(Qt::FontRole);
    QFont font = option->font;
    if (fontValue.isValid())
        font = fontValue.value<QFont>();
    else if (view)
        font = view->font();
    // One size for every cell, a styled one too (a file's 11 pt heading
    // drew smaller than the rest), and the zoom's: the grid's style sheet
    // fixes the view's own font, so the size is set here.
    font.setPixelSize(gridPixelSize());
    option->font = fontForCellText(font, *option, index.data(Qt::DisplayRole).toString());
    option->fontMetrics = QFontMetrics(option->font);
    // A formula without a value shows itself; numbers show in their format.
    const QString formula = index.data(ZorTableRecFormulaRole).toString();
    const QString code = index.data(ZorTableRecNumberFormatRole).toString();
    if ((!formula.isEmpty() || !code.isEmpty()) && !index.data(Qt::CheckStateRole).isValid()) {
        option->text = zorTableRecCellText(index.data(Qt::EditRole), formula, code, option->locale);
        option->features |= QStyleOptionViewItem::HasDisplay;
    }
    // Numbers and dates stand right, as in spreadsheets, unless the cell
    // has a horizontal alignment of its own.
    if (!(index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask) && isRightAlignedValue(index)) {
        const Qt::Alignment vertical = option->displayAlignment & Qt::AlignVertical_Mask;
        option->displayAlignment = Qt::AlignRight | (vertical ? vertical : Qt::AlignVCenter);
    }
}

QFont ZorTableRecExcelItemDelegate::fontForCellText(const QFont &font, const QStyleOptionViewItem &option,
                                                   const QString &text)
{
    if (!option.widget || !hasCjk(text))
        return font;
    const QWidget *source = option.widget;
    if (!qobject_cast<const QTableView *>(source) && qobject_cast<const QTableView *>(source->parentWidget()))
        source = source->parentWidget();
    const QString family = source->font().family();
    if (family.trimmed().isEmpty())
        return font;
    QFont result = font;
    result.setFamily(family);
    return result;
}

void ZorTableRecExcelItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (opt.state & QStyle::State_Selected) {
        painter->fillRect(opt.rect, opt.palette.color(QPalette::Base));
        opt.backgroundBrush = QBrush();
    }
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QString ZorTableRecExcelItemDelegate::cellEditorStyleSheet(const QStyleOptionViewItem &option, const QFont &font)
{
    QString fontRules;
    if (!font.family().trimmed().isEmpty())
        fontRules += QStringLiteral("font-family: \"%1\"; ").arg(cssFamily(font.family()));
    if (font.pixelSize() > 0)
        fontRules += QStringLiteral("font-size: %1px; ").arg(font.pixelSize());
    else if (font.pointSizeF() > 0)
        fontRules += QStringLiteral("font-size: %1pt; ").arg(font.pointSizeF(), 0, 'f', 2);
    fontRules += font.style() != QFont::StyleNormal ? QStringLiteral("font-style: italic; ")
                                                    : QStringLiteral("font-style: normal; ");
    fontRules += font.weight() > 57 ? QStringLiteral("font-weight: bold; ") : QStringLiteral("font-weight: normal; ");
    return QStringLiteral("padding: 0px; border: none; border-radius: 0px; background-color: %1; color: %2; "
                          "margin: 0px; %3")
        .arg(option.palette.color(QPalette::Base).name(), option.palette.color(QPalette::Text).name(), fontRules);
}

void ZorTableRecExcelItemDelegate::prepareCellLineEdit(QLineEdit *edit, const QFont &font,
                                                       const QStyleOptionViewItem &option,
                                                       const QString &objectName) const
{
    edit->setFrame(false);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setObjectName(objectName);
    edit->setStyleSheet(cellEditorStyleSheet(option, font));
    edit->setFont(font);
    edit->installEventFilter(const_cast<ZorTableRecExcelItemDelegate *>(this));
    edit->ensurePolished();
}

QWidget *ZorTableRecExcelItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                                    const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    setAllGroups(opt.palette, QPalette::Base, kWhite);
    setAllGroups(opt.palette, QPalette::Text, kSelectedText);
    const QFont font = fontForCellText(opt.font, opt, index.data(Qt::DisplayRole).toString());
    const QVariant value = index.data(Qt::EditRole);
    const int type = value.userType();
    QWidget *editor = nullptr;
    if (type == QMetaType::QDateTime) {
        auto *edit = new QDateTimeEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        editor = edit;
    } else if (type == QMetaType::QDate) {
        auto *edit = new QDateEdit(parent);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        editor = edit;
    } else if (zorTableRecIsNumber(value)) {
        // Numbers edit as text in the cell's format, so no digit is rounded
        // or clamped away by the editor.
        auto *edit = new QLineEdit(parent);
        edit->setFont(font);
        edit->setAutoFillBackground(true);
        edit->setContentsMargins(0, 0, 0, 0);
        prepareCellLineEdit(edit, font, opt, QStringLiteral("tableCellNumberEdit"));
        return edit;
    }
    if (!editor) {
        auto *edit = new QLineEdit(parent);
        edit->setFont(font);
        edit->setAutoFillBackground(true);
        edit->setContentsMargins(0, 0, 0, 0);
        prepareCellLineEdit(edit, font, opt, QStringLiteral("tableCellLineEdit"));
        return edit;
    }
    editor->setFont(font);
    editor->setAutoFillBackground(true);
    editor->setContentsMargins(0, 0, 0, 0);
    if (auto *spinBase = qobject_cast<QAbstractSpinBox *>(editor))
        spinBase->setFrame(false);
    editor->setObjectName(QStringLiteral("tableCellSpinBox"));
    editor->setStyleSheet(cellEditorStyleSheet(opt, font));
    if (auto *inner = editor->findChild<QLineEdit *>())
        prepareCellLineEdit(inner, font, opt, QStringLiteral("tableCellSpinBoxLineEdit"));
    editor->ensurePolished();
    return editor;
}

void ZorTableRecExcelItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                        const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QRect cell = opt.rect;
    const int left = cell.left() <= 0 ? 2 : 1;
    const int top = cell.top() <= 0 ? 2 : 1;
    const QRect geometry(QPoint(cell.left() + left, cell.top() + top), QPoint(cell.right() - 2, cell.bottom() - 2));
    editor->setGeometry(geometry);
    QStyleOptionViewItem textOption = opt;
    Qt::Alignment vertical = opt.displayAlignment & Qt::AlignVertical_Mask;
    textOption.displayAlignment = Qt::AlignLeft | (vertical ? vertical : Qt::AlignVCenter);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : editor->style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &textOption, widget);
    QMargins margins;
    if (text.isValid() && geometry.isValid())
        margins = QMargins(std::max(0, text.left() - geometry.left()), 0, std::max(0, geometry.right() - text.right()), 0);
    QLineEdit *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        edit = editor->findChild<QLineEdit *>();
    if (edit)
        edit->setTextMargins(margins);
}

void ZorTableRecExcelItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (editor->objectName() == QLatin1String("tableCellNumberEdit")) {
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString text = zorTableRecEditText(value, index.data(ZorTableRecNumberFormatRole).toString(), edit->locale());
        edit->setText(text);
        edit->setProperty(kInitialText, text);
    } else if (auto *date = qobject_cast<QDateEdit *>(editor))
        date->setDate(value.toDate());
    else if (auto *dateTime = qobject_cast<QDateTimeEdit *>(editor))
        dateTime->setDateTime(value.toDateTime());
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(value.toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void ZorTableRecExcelItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                                const QModelIndex &index) const
{
    const QVariant before = index.data(Qt::EditRole);
    const QString code = index.data(ZorTableRecNumberFormatRole).toString();
    const bool general = code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
    QVariant typedNumber;
    QString typedFormat;
    if (editor->objectName() == QLatin1String("tableCellNumberEdit")) {
        auto *edit = static_cast<QLineEdit *>(editor);
        // Untouched, the cell keeps its value with every digit; text that is
        // no number of the cell's kind ("31/12/2001" in a "dd.mm.yyyy"
        // column) is kept as the text typed, as spreadsheets keep it.
        if (edit->text() == edit->property(kInitialText).toString())
            return;
        typedNumber = zorTableRecValueFromEditText(edit->text(), code, edit->locale());
    }
    // A date, an amount or a percent typed into a General cell is a
    // number, and the cell takes the format typing gives it.
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && general) {
        const ZorTableRecTypedValue typed = ZorTableRecWorkbook::typedValue(edit->text(), edit->locale());
        typedNumber = typed.value;
        typedFormat = typed.numberFormat;
    }
    emit sigCellEditStarting();
    const QString beforeFormula = index.data(ZorTableRecFormulaRole).toString();
    if (!typedFormat.isEmpty())
        model->setData(index, typedFormat, ZorTableRecNumberFormatRole);
    // The value first: any change of the cell sets the open editor's text
    // again. The workbook computes no formula over a value set this way.
    if (typedNumber.isValid())
        model->setData(index, typedNumber, Qt::EditRole);
    else if (auto *date = qobject_cast<QDateEdit *>(editor))
        model->setData(index, date->date(), Qt::EditRole);
    else if (auto *dateTime = qobject_cast<QDateTimeEdit *>(editor))
        model->setData(index, dateTime->dateTime(), Qt::EditRole);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, ZorTableRecWorkbook::valueFromTypedText(edit->text(), edit->locale()), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
    // A typed value replaces the formula that gave the cell its value.
    model->setData(index, QVariant(), ZorTableRecFormulaRole);
    emit sigCellEdited(index, before, beforeFormula, code);
}

bool ZorTableRecExcelItemDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            if (QMenu *menu = edit->createStandardContextMenu()) {
                ZorWidget::PrepareThemedMenu(menu, false);
                AppleStyleParams params;
                params.qssFiles = QStringList{QStringLiteral(":/ZorTableRecDialog/ZorTableRecDialog")};
                params.pixelRatio = m_pixelRatio;
                params.addCommonQss = false;
                ZorStyleTheme::instance()->appleStyleTo(menu, params);
                menu->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
                delete menu;
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}
