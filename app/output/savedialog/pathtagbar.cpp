#include "pathtagbar.h"

#include "zoriconbutton.h"
#include "zormsgbox.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>

namespace {

const QChar kFolderGlyph(0xE691);
const QChar kAddGlyph(0xEAF3);
const QChar kCloseGlyph(0xE68D);
const QChar kEditGlyph(0xE69F);

QString cleanFolder(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

ZorIconButton *glyphButton(QWidget *parent, const QString &name, QChar glyph, int size)
{
    auto *button = new ZorIconButton(parent);
    button->setObjectName(name);
    button->setIconChar(glyph);
    button->setIconSize(size);
    button->setProperty("NoWindowDrag", true);
    return button;
}

} // namespace

ZorPathTag::ZorPathTag(const QString &name, const QString &path, QWidget *parent)
    : QWidget(parent), m_name(name), m_path(path)
{
    setObjectName(QStringLiteral("pathTag"));
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setProperty("currentPath", false);
    setProperty("NoWindowDrag", true);
    setToolTip(QDir::toNativeSeparators(path));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
    ZorIconButton *icon = glyphButton(this, QStringLiteral("pathTagIconButton"), kFolderGlyph, 16);
    icon->setEnabled(false);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("pathTagTextLabel"));
    // A folder's name, never markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(name);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_text);
}

void ZorPathTag::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_text->setText(name);
    update();
}

void ZorPathTag::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    setToolTip(QDir::toNativeSeparators(path));
    emit sigPathChanged();
}

void ZorPathTag::setCurrentPathSelected(bool selected)
{
    if (property("currentPath").toBool() == selected)
        return;
    setProperty("currentPath", selected);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ZorPathTag::enterEvent(QEvent *event)
{
    emit hoverChanged(this, true);
    QWidget::enterEvent(event);
}

void ZorPathTag::leaveEvent(QEvent *event)
{
    emit hoverChanged(this, false);
    QWidget::leaveEvent(event);
}

void ZorPathTag::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_moved = false;
        m_pressPos = event->pos();
    }
    QWidget::mousePressEvent(event);
}

void ZorPathTag::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed && event->pos() != m_pressPos)
        m_moved = true;
    QWidget::mouseMoveEvent(event);
}

void ZorPathTag::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        if (!m_moved && rect().contains(event->pos()))
            emit clicked(m_path);
    }
    QWidget::mouseReleaseEvent(event);
}

void ZorPathTag::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

ZorPathTagBar::ZorPathTagBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pathTagBar"));
    setContentsMargins(0, 0, 0, 0);
    m_addButton = glyphButton(this, QStringLiteral("pathTagAddButton"), kAddGlyph, 16);
    m_addButton->setToolTip(tr("Add path tag"));
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { emit sigAddButtonClicked(m_currentPath); });
    m_closeButton = glyphButton(this, QStringLiteral("pathTagCloseButton"), kCloseGlyph, 14);
    m_closeButton->setToolTip(tr("Remove path tag"));
    m_editButton = glyphButton(this, QStringLiteral("pathTagEditButton"), kEditGlyph, 14);
    m_editButton->setToolTip(tr("Edit path tag"));
    for (ZorIconButton *button : {m_closeButton, m_editButton})
        button->hide();
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (ZorPathTag *tag = m_hovered) {
            removePathTag(tag);
            emit pathTagClosed(tag);
        }
    });
    connect(m_editButton, &QAbstractButton::clicked, this, [this] {
        if (m_hovered)
            emit sigEditButtonClicked(m_hovered);
    });
    updateLayout();
}

bool ZorPathTagBar::confirm(const QString &title, const QString &message, bool withCancel)
{
    ZorMsgBox box(this);
    box.setTitle(title);
    box.setMessage(message);
    if (withCancel)
        box.setButton(ZorMsgBox::Cancel, tr("Cancel"));
    box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
    return box.exec() == ZorMsgBox::Confirm;
}

void ZorPathTagBar::addPathTag(const QString &name, const QString &path)
{
    if (ZorPathTag *same = findPathTagByName(name)) {
        if (same->path() == path) {
            confirm(tr("Notice"), tr("This path already has this name"), false);
        } else if (confirm(tr("Name Already Exists"),
                           tr("This name is already used by another path \"%1\". Please choose a different name "
                              "for the current path.")
                               .arg(same->path()),
                           true)) {
            emit nameConflictRetry(path);
        }
        return;
    }
    if (ZorPathTag *existing = findPathTagByPath(path)) {
        if (confirm(tr("Path Already Exists"),
                    tr("This path already exists with the name \"%1\". Do you want to change its name to \"%2\"?")
                        .arg(existing->name(), name),
                    true)) {
            for (ZorPathTag *tag : qAsConst(m_tags))
                if (tag->path() == path)
                    tag->setName(name);
            updateLayout();
        }
        return;
    }
    auto *tag = new ZorPathTag(name, path, this);
    connect(tag, &ZorPathTag::clicked, this, &ZorPathTagBar::pathTagClicked);
    connect(tag, &ZorPathTag::hoverChanged, this, &ZorPathTagBar::onTagHoverChanged);
    connect(tag, &ZorPathTag::sigPathChanged, this, &ZorPathTagBar::updateCurrentPathTags);
    tag->installEventFilter(this);
    m_tags.append(tag);
    updateCurrentPathTags();
    updateLayout();
}

ZorPathTag *ZorPathTagBar::findPathTagByName(const QString &name) const
{
    const auto it = std::find_if(m_tags.begin(), m_tags.end(), [&](ZorPathTag *t) { return t->name() == name; });
    return it == m_tags.end() ? nullptr : *it;
}

ZorPathTag *ZorPathTagBar::findPathTagByPath(const QString &path) const
{
    const auto it = std::find_if(m_tags.begin(), m_tags.end(), [&](ZorPathTag *t) { return t->path() == path; });
    return it == m_tags.end() ? nullptr : *it;
}

void ZorPathTagBar::removePathTag(ZorPathTag *tag)
{
    if (!tag || !m_tags.removeOne(tag))
        return;
    if (m_dragTag == tag) {
        m_dragTag = nullptr;
        m_dragging = false;
    }
    if (m_hovered == tag) {
        m_closeButton->hide();
        m_editButton->hide();
        m_hovered = nullptr;
    }
    tag->hide();
    tag->deleteLater();
    updateLayout();
}

void ZorPathTagBar::moveTag(int from, int to)
{
    if (from < 0 || from >= m_tags.size())
        return;
    to = qBound(0, to, m_tags.size() - 1);
    if (from != to)
        m_tags.move(from, to);
    updateLayout();
}

void ZorPathTagBar::setCurrentPath(const QString &path)
{
    if (path == m_currentPath)
        return;
    m_currentPath = path;
    updateCurrentPathTags();
}

bool ZorPathTagBar::isCurrentPathTag(const ZorPathTag *tag) const
{
    return tag && !m_currentPath.isEmpty() && cleanFolder(tag->path()) == cleanFolder(m_currentPath);
}

void ZorPathTagBar::updateCurrentPathTags()
{
    for (ZorPathTag *tag : qAsConst(m_tags))
        tag->setCurrentPathSelected(isCurrentPathTag(tag));
}

// Sizes come from the style sheet, which scales them with the window.
static QSize styledSize(QWidget *widget)
{
    widget->ensurePolished();
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

void ZorPathTagBar::updateLayout()
{
    const QMargins margins = contentsMargins();
    m_addButton->resize(styledSize(m_addButton));
    m_closeButton->resize(styledSize(m_closeButton));
    m_editButton->resize(styledSize(m_editButton));
    const int spacing = m_addButton->height() / 3;
    const int overhang = m_closeButton->width() / 2; // the close button sticks out of a row's last tag
    int x = margins.left();
    int y = margins.top();
    int rowHeight = m_addButton->height();
    for (ZorPathTag *tag : qAsConst(m_tags)) {
        tag->resize(styledSize(tag));
        if (m_dragging && tag == m_dragTag)
            continue;
        if (x > margins.left() && width() - margins.right() - x < tag->width() + overhang) {
            x = margins.left();
            y += rowHeight + spacing;
        }
        tag->move(x, y);
        tag->show();
        x += tag->width() + spacing;
        rowHeight = std::max(rowHeight, tag->height());
    }
    if (x > margins.left() && width() - margins.right() < x + m_addButton->width()) {
        x = margins.left();
        y += rowHeight + spacing;
    }
    m_addButton->move(x, y);
    m_addButton->show();
    setMinimumHeight(y + rowHeight + margins.bottom());
    if (m_hovered)
        placeHoverButtons(m_hovered);
}

int ZorPathTagBar::calculateInsertIndex(const QPoint &p, const ZorPathTag *dragged) const
{
    int n = 0;
    for (const ZorPathTag *tag : m_tags) {
        if (tag == dragged)
            continue;
        const QRect r = tag->geometry();
        if (p.y() < r.top())
            break;
        if (p.y() > r.bottom() || p.x() > r.right()) {
            ++n;
            continue;
        }
        if (p.x() < (r.left() + r.right()) / 2)
            break;
        ++n;
        break;
    }
    return n;
}

void ZorPathTagBar::placeHoverButtons(ZorPathTag *tag)
{
    const QPoint corner = tag->geometry().topRight();
    m_closeButton->move(corner.x() - m_closeButton->width() / 2, corner.y() - m_closeButton->width() / 2 + 2);
    m_editButton->move(m_closeButton->x() - m_editButton->width() - 2, m_closeButton->y());
}

void ZorPathTagBar::onTagHoverChanged(ZorPathTag *tag, bool hovered)
{
    if (hovered) {
        m_hovered = tag;
        placeHoverButtons(tag);
        m_closeButton->show();
        m_editButton->show();
        m_closeButton->raise();
        m_editButton->raise();
        return;
    }
    QPointer<ZorPathTag> left(tag);
    QTimer::singleShot(100, this, [this, left] {
        if (m_closeButton->underMouse() || m_editButton->underMouse() || !left || left != m_hovered
            || left->underMouse())
            return;
        m_closeButton->hide();
        m_editButton->hide();
        m_hovered = nullptr;
    });
}

bool ZorPathTagBar::eventFilter(QObject *watched, QEvent *event)
{
    auto *tag = qobject_cast<ZorPathTag *>(watched);
    if (!tag || !m_tags.contains(tag))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ContextMenu: {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("pathTagContextMenu"));
        QAction *edit = menu.addAction(tr("Edit"));
        QAction *remove = menu.addAction(tr("Delete"));
        QPointer<ZorPathTag> guard(tag);
        QAction *chosen = menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        if (guard && chosen == edit) {
            emit sigEditButtonClicked(tag);
        } else if (guard && chosen == remove) {
            removePathTag(tag);
            emit pathTagClosed(tag);
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragTag = tag;
            m_grabOffset = mouse->pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragTag != tag || !(mouse->buttons() & Qt::LeftButton))
            break;
        if (!m_dragging) {
            m_dragging = true;
            m_closeButton->hide();
            m_editButton->hide();
            tag->raise();
            updateLayout();
        }
        const QPoint p = mapFromGlobal(mouse->globalPos());
        tag->move(qBound(0, p.x() - m_grabOffset.x(), std::max(0, width() - tag->width())),
                  std::max(0, p.y() - m_grabOffset.y()));
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging && m_dragTag == tag) {
            const int to = calculateInsertIndex(mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPos()), tag);
            m_dragging = false;
            m_dragTag = nullptr;
            moveTag(m_tags.indexOf(tag), to);
        } else {
            m_dragTag = nullptr;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ZorPathTagBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// The window scales its style sheet with the screen's pixel ratio after the bar
// is laid out; the rows must follow the new button sizes.
void ZorPathTagBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange)
        updateLayout();
}

QStringList EncodePathTags(const QList<QPair<QString, QString>> &tags)
{
    QStringList entries;
    for (const auto &tag : tags)
        entries << tag.first + QLatin1Char('|') + tag.second;
    return entries;
}

QList<QPair<QString, QString>> DecodePathTags(const QStringList &entries)
{
    QList<QPair<QString, QString>> tags;
    for (const QString &entry : entries) {
        const int bar = entry.indexOf(QLatin1Char('|'));
        if (bar > 0 && bar + 1 < entry.size())
            tags.append({entry.left(bar), entry.mid(bar + 1)});
    }
    return tags;
}
