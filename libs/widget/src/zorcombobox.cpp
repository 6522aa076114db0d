#include "zorcombobox.h"

#include "zordesktops.h"
#include "zortranslucency.h"
#include "zorwheellimit_p.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDateTime>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const char kSwitcherInstalled[] = "ComboBoxWheelSwitcherInstalled";
const char kSwitcherGap[] = "ComboBoxWheelSwitcherLimitGap";

void makeFramelessPopup(QAbstractItemView *view)
{
    QWidget *frame = view->window();
    frame->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    frame->setAttribute(Qt::WA_TranslucentBackground);
    ZorWidget::CutToPaintedBody(frame);
}

QCheckBox *checkBoxAt(const QListWidget *list, int index)
{
    if (index < 0 || index >= list->count())
        return nullptr;
    return qobject_cast<QCheckBox *>(list->itemWidget(list->item(index)));
}

} // namespace

void UseStyleSheetDropDown(QComboBox *combo, bool framelessList)
{
    if (framelessList) {
        combo->setView(new QListView(combo));
        makeFramelessPopup(combo->view());
    }
    // The style sheet draws the popup only over the plain Windows style.
    if (QStyle *windowsStyle = SharedWindowsStyle())
        combo->setStyle(windowsStyle);
}

QStyle *SharedWindowsStyle()
{
    static QPointer<QStyle> style;
    if (!style && QCoreApplication::instance()) {
        style = QStyleFactory::create(QStringLiteral("Windows"));
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style;
}

// ---- ZorComboBox ----

ZorComboBox::ZorComboBox(QWidget *parent, int options, bool keepStandardPopup)
    : QComboBox(parent)
    , m_options(options)
{
    UseStyleSheetDropDown(this, !keepStandardPopup);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ZorComboBox::setFixedWidth(int width)
{
    m_fixedWidth = width;
    QComboBox::setFixedWidth(width);
}

void ZorComboBox::setFixedHeight(int height)
{
    m_fixedHeight = height;
    QComboBox::setFixedHeight(height);
}

void ZorComboBox::showPopup()
{
    if (view()) {
        ZorWidget::PreparePopupWindow(view()->window());
        SetMacPopupWindowOwner(view()->window(), window());
    }
    QComboBox::showPopup();
}

// The width the text has inside the box: its style's field, less the pixel
// the label keeps from each of the field's sides and the icon's place.
int ZorComboBox::textRoom(const QStyleOptionComboBox &option) const
{
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    return field.width() - 2 - icon;
}

// Qt reckons a box's width from its texts plus the style's frame; with the
// style sheet's padding and drop-down that falls a few pixels short of the
// field at some resolutions, and the text was cut.
QSize ZorComboBox::withRoomForText(QSize hint) const
{
    if (isEditable() || count() == 0)
        return hint;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(QPoint(0, 0), hint);
    int widest = 0;
    for (int i = 0; i < count(); ++i) {
        const int icon = itemIcon(i).isNull() ? 0 : iconSize().width() + 4;
        widest = std::max(widest, fontMetrics().horizontalAdvance(itemText(i)) + icon);
    }
    option.currentIcon = QIcon();
    const int missing = widest - textRoom(option);
    if (missing > 0)
        hint.rwidth() += missing;
    return hint;
}

QSize ZorComboBox::sizeHint() const { return withRoomForText(QComboBox::sizeHint()); }

QSize ZorComboBox::minimumSizeHint() const { return withRoomForText(QComboBox::minimumSizeHint()); }

void ZorComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.brush(QPalette::ButtonText).color().lighter());
        option.currentText = placeholderText();
    }
    if (!isEditable())
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, std::max(0, textRoom(option)));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ZorComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_options & 1) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ---- ZorStyledComboBox ----

ZorStyledComboBox::ZorStyledComboBox(QWidget *parent)
    : ZorComboBox(parent, 1, false)
{
}

void ZorStyledComboBox::showPopup()
{
    ZorComboBox::showPopup();
    QAbstractItemView *list = view();
    if (!list)
        return;
    QWidget *top = this;
    while (top->parentWidget())
        top = top->parentWidget();
    list->setStyleSheet(top->styleSheet());
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    int rows = 0;
    int widest = 0;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < count(); ++i) {
        rows += list->sizeHintForRow(i);
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    const int h = 8 + rows + 4 * count();
    list->setFixedHeight(h);
    const int w = std::max(width(), widest + 32);
    list->setMinimumWidth(w);
    list->setMaximumWidth(w);
    list->scrollToTop();
    if (QWidget *frame = list->parentWidget())
        frame->setFixedSize(w, h);
}

// ---- MultiSelectComboBox ----

MultiSelectComboBox::MultiSelectComboBox(QWidget *parent)
    : QComboBox(parent)
{
    m_listWidget = new QListWidget(this);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setReadOnly(true);
    m_lineEdit->installEventFilter(this);
    setProperty("class", QStringLiteral("MultiSelectComboBox"));
    setModel(m_listWidget->model());
    setView(m_listWidget);
    makeFramelessPopup(m_listWidget);
    setLineEdit(m_lineEdit);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, &MultiSelectComboBox::itemClicked);
}

qint64 MultiSelectComboBox::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void MultiSelectComboBox::addItem(const QString &text, const QVariant &userData)
{
    auto *item = new QListWidgetItem(m_listWidget);
    auto *box = new QCheckBox(text, this);
    box->setProperty("UserData", userData);
    m_listWidget->addItem(item);
    m_listWidget->setItemWidget(item, box);
    connect(box, &QCheckBox::stateChanged, this, &MultiSelectComboBox::stateChanged);
}

void MultiSelectComboBox::addItems(const QStringList &texts)
{
    for (const QString &text : texts)
        addItem(text, QVariant());
}

bool MultiSelectComboBox::getItemData(int index, bool &checked, QVariant &data) const
{
    QCheckBox *box = checkBoxAt(m_listWidget, index);
    if (!box)
        return false;
    data = box->property("UserData");
    checked = box->isChecked();
    return checked;
}

int MultiSelectComboBox::findItemByUserData(const QVariant &data) const
{
    for (int i = 0; i < m_listWidget->count(); ++i) {
        if (QCheckBox *box = checkBoxAt(m_listWidget, i); box && box->property("UserData") == data)
            return i;
    }
    return -1;
}

void MultiSelectComboBox::setItemChecked(int index, bool checked)
{
    if (QCheckBox *box = checkBoxAt(m_listWidget, index))
        box->setChecked(checked);
}

QStringList MultiSelectComboBox::checkedTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_listWidget->count(); ++i) {
        if (QCheckBox *box = checkBoxAt(m_listWidget, i); box && box->isChecked())
            texts.append(box->text());
    }
    return texts;
}

QStringList MultiSelectComboBox::currentText() const
{
    // The shown text may be cut to 16 characters and "...": a caller that
    // stores the choice needs the real item texts.
    return checkedTexts();
}

QString MultiSelectComboBox::displayText() const
{
    return m_lineEdit->text();
}

int MultiSelectComboBox::count() const
{
    return std::max(m_listWidget->count(), 0);
}

void MultiSelectComboBox::SetPlaceHolderText(const QString &text)
{
    m_lineEdit->setPlaceholderText(text);
}

void MultiSelectComboBox::ResetSelection()
{
    for (int i = 0; i < m_listWidget->count(); ++i)
        setItemChecked(i, false);
}

void MultiSelectComboBox::clear()
{
    m_listWidget->clear();
}

void MultiSelectComboBox::setCurrentText(const QStringList &texts)
{
    for (int i = 0; i < m_listWidget->count(); ++i) {
        if (QCheckBox *box = checkBoxAt(m_listWidget, i); box && texts.contains(box->text()))
            box->setChecked(true);
    }
}

void MultiSelectComboBox::setCurrentText(const QString &) {}

void MultiSelectComboBox::itemClicked(int index)
{
    if (QCheckBox *box = checkBoxAt(m_listWidget, index))
        box->setChecked(!box->isChecked());
}

void MultiSelectComboBox::stateChanged(int)
{
    const QString joined = checkedTexts().join(QLatin1Char(';'));
    if (joined.isEmpty())
        m_lineEdit->clear();
    else if (joined.size() > m_maxTextLength)
        m_lineEdit->setText(joined.left(m_maxTextLength) + QStringLiteral("..."));
    else
        m_lineEdit->setText(joined);
    m_lineEdit->setToolTip(joined);
    emit selectionChanged();
}

QSize MultiSelectComboBox::computeSizeHint(QSize &cache) const
{
    if (cache.width() < 0 || cache.height() < 0) {
        const QFontMetrics metrics(font());
        int width = 0;
        if (m_listWidget->count() > 0) {
            QString joined;
            for (int i = 0; i < m_listWidget->count(); ++i) {
                if (QCheckBox *box = checkBoxAt(m_listWidget, i))
                    joined += box->text() + QLatin1Char(';');
            }
            if (joined.size() > m_maxTextLength)
                joined = joined.left(m_maxTextLength) + QStringLiteral("...");
            width = std::max(cache.width(), metrics.boundingRect(joined).width());
        } else {
            width = 7 * metrics.horizontalAdvance(QLatin1Char('x'));
        }
        const int height = std::max(14, int(std::ceil(double(metrics.height())))) + 2;
        QStyleOptionComboBox option;
        initStyleOption(&option);
        cache = style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(width, height), this);
    }
    return cache;
}

QSize MultiSelectComboBox::sizeHint() const
{
    return computeSizeHint(m_sizeCache);
}

QSize MultiSelectComboBox::minimumSizeHint() const
{
    return computeSizeHint(m_minimumSizeCache);
}

void MultiSelectComboBox::showPopup()
{
    if (view()) {
        ZorWidget::PreparePopupWindow(view()->window());
        SetMacPopupWindowOwner(view()->window(), window());
    }
    QComboBox::showPopup();
}

void MultiSelectComboBox::hidePopup()
{
    // Clicks on the list toggle items one after another: stay open while the
    // pointer is over the list under the box.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (p.x() >= 0 && p.x() <= width() && p.y() >= height() && p.y() <= height() + m_listWidget->height())
        return;
    QComboBox::hidePopup();
    m_lastHideTime = now();
}

bool MultiSelectComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lineEdit && event->type() == QEvent::MouseButtonRelease) {
        const qint64 sinceHide = now() - m_lastHideTime;
        // The release of the click that closed the list must not reopen it.
        if (m_lastHideTime == 0 || sinceHide < 1 || sinceHide > 499)
            showPopup();
    }
    return false;
}

void MultiSelectComboBox::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

void MultiSelectComboBox::keyPressEvent(QKeyEvent *event)
{
    Q_UNUSED(event)
}

// ---- ComboBoxWheelSwitcher ----

void ComboBoxWheelSwitcher::Install(QComboBox *comboBox, int limitGapMs)
{
    if (!comboBox || comboBox->property(kSwitcherInstalled).toBool())
        return;
    comboBox->setProperty(kSwitcherInstalled, true);
    comboBox->setProperty(kSwitcherGap, limitGapMs);
    new ComboBoxWheelSwitcher(comboBox, limitGapMs);
}

ComboBoxWheelSwitcher::ComboBoxWheelSwitcher(QComboBox *comboBox, int limitGapMs)
    : QObject(comboBox)
    , m_comboBox(comboBox)
    , m_limitGap(limitGapMs)
{
    comboBox->installEventFilter(this);
    if (QAbstractItemView *view = comboBox->view()) {
        view->installEventFilter(this);
        if (view->viewport())
            view->viewport()->installEventFilter(this);
    }
}

bool ComboBoxWheelSwitcher::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        return ApplyWheelStep(m_comboBox, m_limitGap, static_cast<QWheelEvent *>(event));
    return false;
}

bool ComboBoxWheelSwitcher::ApplyWheelStep(QComboBox *comboBox, int limitGapMs, QWheelEvent *event)
{
    if (!comboBox || !event)
        return false;
    if (comboBox->count() > 0 && !ZorWidget::WheelEventLimit(event, limitGapMs, false)) {
        int d = event->angleDelta().y();
        if (d == 0)
            d = event->angleDelta().x();
        if (d == 0)
            d = event->pixelDelta().y();
        if (d == 0)
            d = event->pixelDelta().x();
        if (d == 0) {
            event->accept();
            return true;
        }
        const int index = std::clamp(comboBox->currentIndex() + (d > 0 ? -1 : 1), 0, comboBox->count() - 1);
        if (index != comboBox->currentIndex())
            comboBox->setCurrentIndex(index);
    }
    event->accept();
    return true;
}

bool ComboBoxWheelSwitcher::HandleGlobalWheelEvent(QWheelEvent *event, QWidget *fallbackRoot)
{
    if (!event)
        return false;
    const QPointF global = event->globalPosition();
    const QPoint p(int(std::lround(global.x())), int(std::lround(global.y())));
    auto findSwitched = [](QWidget *start) -> QComboBox * {
        for (QWidget *w = start; w; w = w->parentWidget()) {
            auto *combo = qobject_cast<QComboBox *>(w);
            if (combo && combo->property(kSwitcherInstalled).toBool())
                return combo;
        }
        return nullptr;
    };
    QComboBox *combo = findSwitched(QApplication::widgetAt(p));
    if (!combo && fallbackRoot)
        combo = findSwitched(fallbackRoot->childAt(fallbackRoot->mapFromGlobal(p)));
    if (!combo)
        return false;
    return ApplyWheelStep(combo, combo->property(kSwitcherGap).toInt(), event);
}
