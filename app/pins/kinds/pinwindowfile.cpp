#include "pinwindowfile.h"

#include "pingraphicview.h"
#include "trigergraphicscene.h"
#include "zorfontfamilies.h"
#include "zorpixelratio.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorshellintegration.h"
#include "zorshellutils.h"
#include "zorstartedprogram.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

PinWindowFile::Opener &openerHook()
{
    static PinWindowFile::Opener opener = [](const QUrl &url) { return ZorStartedProgram::openUrl(url); };
    return opener;
}

PinWindowFile::Revealer &revealerHook()
{
    static PinWindowFile::Revealer revealer = [](const QString &path) { RevealInExplorerView(path); };
    return revealer;
}

QFont defaultFont(int pixelSize)
{
    QFont font(GetDefaultFontFamily());
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

PinGraphicsFileItem::PinGraphicsFileItem(const QUrl &url, bool fullWidthName, QGraphicsItem *parent, double pixelRatio)
    : QGraphicsItem(parent)
    , m_margin(kMargin * pixelRatio)
    , m_pixelRatio(pixelRatio)
    , m_iconSize(qRound(kIconSide * pixelRatio), qRound(kIconSide * pixelRatio))
    , m_url(url)
    , m_info(url.toLocalFile())
    , m_nameFont(defaultFont(qRound(13 * pixelRatio)))
    , m_sizeFont(defaultFont(qRound(12 * pixelRatio)))
    , m_cellWidth(kCellWidth * pixelRatio)
    , m_fullWidthName(fullWidthName)
{
    m_icon = QFileIconProvider().icon(m_info);
    m_iconRect = QRectF(qRound(m_margin), qRound(m_margin), m_iconSize.width(), m_iconSize.height());
    const QFontMetricsF nameMetrics(m_nameFont);
    m_name = m_info.fileName();
    const double nameWidth = nameMetrics.horizontalAdvance(m_name);
    const double available = std::floor(m_cellWidth - 2 * m_margin - (m_iconRect.left() + m_iconRect.width()));
    if (nameWidth > 2 * available)
        m_name = nameMetrics.elidedText(m_name, Qt::ElideRight, qRound(1.9 * available));
    const double width = m_fullWidthName || nameWidth >= available ? available : nameWidth;
    const double height = nameMetrics.height() * (nameWidth > available ? 2 : 1);
    m_nameRect = QRectF(qRound(m_iconRect.left() + m_iconRect.width() + m_margin), qRound(m_margin), width, height);
    m_size = getFileSizeString(m_info.size());
    const QFontMetricsF sizeMetrics(m_sizeFont);
    m_sizeRect = QRectF(qRound(m_nameRect.left()), qRound(m_nameRect.top() + m_nameRect.height()),
                        qRound(4 * pixelRatio) + sizeMetrics.horizontalAdvance(m_size), sizeMetrics.height());
    m_bounds = m_iconRect.united(m_nameRect).united(m_sizeRect).adjusted(-m_margin, -m_margin, m_margin, m_margin);
}

void PinGraphicsFileItem::setHighlighted(bool on)
{
    m_highlighted = on;
    update();
}

void PinGraphicsFileItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_highlighted) {
        QColor accent = gSet.appearanceThemeColor;
        accent.setAlpha(40);
        painter->fillRect(m_bounds, accent);
    }
    m_icon.paint(painter, m_iconRect.toRect(), Qt::AlignCenter, QIcon::Normal, QIcon::On);
    painter->setFont(m_nameFont);
    // The list always sits on white, whatever the theme's text colour.
    painter->setPen(QColor(0x11, 0x11, 0x11));
    QTextOption nameOption(Qt::AlignLeft | Qt::AlignTop);
    nameOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->drawText(m_nameRect, m_name, nameOption);
    painter->save();
    painter->setFont(m_sizeFont);
    painter->setPen(QColor(0x99, 0x99, 0x99));
    painter->drawText(m_sizeRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_size);
    painter->restore();
}

PinGraphicsFileListItem::PinGraphicsFileListItem()
{
    setFlag(QGraphicsItem::ItemHasNoContents);
}

void PinGraphicsFileListItem::layoutFiles(const QList<QUrl> &urls, const QSize &maxSize, double ratio)
{
    const double cellWidth = PinGraphicsFileItem::kCellWidth * ratio;
    const double cellHeight = 2 * PinGraphicsFileItem::kMargin * ratio + qRound(PinGraphicsFileItem::kIconSide * ratio);
    // A width below half a cell still shows one column (and one row).
    const int fitColumns = std::max(1, qRound(maxSize.width() / cellWidth));
    const int fitRows = std::max(1, qRound(maxSize.height() / cellHeight));
    const int count = urls.size();
    m_columns = std::max(1, count);
    m_rows = 1;
    if (count > fitColumns) {
        m_columns = fitColumns;
        m_rows = std::min(fitRows, (count + fitColumns - 1) / fitColumns);
    }
    prepareGeometryChange();
    m_rect = QRectF(0, 0, m_columns * cellWidth, m_rows * cellHeight);
    for (int i = 0; i < count; ++i) {
        const int column = i % m_columns;
        const int row = i / m_columns;
        const QPointF cell(column * cellWidth, row * cellHeight);
        if (column == fitColumns - 1 && row == fitRows - 1 && i < count - 1) {
            m_total = new QGraphicsSimpleTextItem(QObject::tr("...Total of %1 items").arg(count), this);
            QFont font = defaultFont(qRound(20 * ratio));
            font.setWeight(QFont::Bold);
            m_total->setFont(font);
            m_total->setBrush(gSet.appearanceThemeColor);
            const QRectF label = m_total->boundingRect();
            m_total->setPos(cell + QPointF(cellWidth, cellHeight) / 2 - QPointF(label.width(), label.height()) / 2
                            - label.topLeft());
            break;
        }
        auto *item = new PinGraphicsFileItem(urls[i], true, this, ratio);
        item->setPos(cell);
        m_cells << item;
    }
}

PinWindowFile::PinWindowFile(const QList<QUrl> &urls)
{
    // The meta file keeps the list as text, one encoded URL a line.
    QStringList encoded;
    for (const QUrl &url : urls)
        encoded << QString::fromLatin1(url.toEncoded());
    windowData().setString(key(kUrlList), encoded.join(QLatin1Char('\n')));
    QStringList names;
    for (const QUrl &url : urls)
        names << QFileInfo(url.toLocalFile()).fileName();
    setMimeText(names.join(QLatin1Char('\n')));
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect geometry = primary ? primary->geometry() : QRect(0, 0, 1920, 1080);
    const QPoint centre((geometry.left() + geometry.right()) / 2, (geometry.top() + geometry.bottom()) / 2);
    windowData().setDouble(key(kFileItemPixelRatio), getPixelRatio(centre));
    windowData().setSize(key(kFileListMaxSzie), QSize(qRound(geometry.width() / 3.0), qRound(geometry.height() / 3.0)));
    init();
}

PinWindowFile::PinWindowFile(PinDataItem &row)
{
    initWithPinDataItem(row);
    if (!loadError().isEmpty())
        return;
    // The ratio stays the one stored at creation: the content size of a
    // grid of several rows says nothing about it.
    if (windowData().getDouble(key(kFileItemPixelRatio)) <= 0) {
        const QRect src = windowData().getRect(key(kSrcGeometry));
        windowData().setDouble(key(kFileItemPixelRatio),
                               std::min(src.width() / PinGraphicsFileItem::kCellWidth,
                                        src.height() / (2 * PinGraphicsFileItem::kMargin + PinGraphicsFileItem::kIconSide)));
    }
    init();
    afterInitWithPinDataItem();
}

void PinWindowFile::setOpenerForTests(Opener opener)
{
    openerHook() = opener ? std::move(opener) : [](const QUrl &url) { return ZorStartedProgram::openUrl(url); };
}

void PinWindowFile::setRevealerForTests(Revealer revealer)
{
    revealerHook() = revealer ? std::move(revealer) : [](const QString &path) { RevealInExplorerView(path); };
}

PinWindowRouteEntry PinWindowFile::pinWindowRouteEntry()
{
    PinWindowRouteEntry entry;
    entry.typeName = QStringLiteral("File");
    entry.kindFlag = 4;
    entry.priority = 2.0;
    entry.fromQMimeData = [](const QMimeData *mime, bool *) -> PinWindow * { return fromQMimeData(mime); };
    entry.fromDataItem = [](PinDataItem &row) -> PinWindow * { return fromDataItem(row); };
    return entry;
}

QList<QUrl> PinWindowFile::parseCodeFileList(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    QList<QUrl> urls;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString part = line.trimmed();
        if (part.isEmpty())
            continue;
        const QUrl url(part, QUrl::TolerantMode);
        if (url.isLocalFile())
            urls << url;
    }
    return urls;
}

PinWindowFile *PinWindowFile::fromQMimeData(const QMimeData *mime)
{
    if (!mime)
        return nullptr;
    const QList<QUrl> urls = mime->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        return new PinWindowFile(urls);
    if (mime->hasFormat(QStringLiteral("code/file-list"))) {
        const QList<QUrl> listed = parseCodeFileList(mime->data(QStringLiteral("code/file-list")));
        if (!listed.isEmpty())
            return new PinWindowFile(listed);
    }
    return nullptr;
}

PinWindowFile *PinWindowFile::fromDataItem(PinDataItem &row)
{
    return static_cast<PinWindowFile *>(restoredOrNull(new PinWindowFile(row), row));
}

QList<QUrl> PinWindowFile::urls() const
{
    QList<QUrl> list;
    for (const QString &text : windowData().getString(key(kUrlList)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        list << QUrl::fromEncoded(text.toLatin1());
    return list;
}

void PinWindowFile::init()
{
    const double ratio = windowData().getDouble(key(kFileItemPixelRatio), 1.0);
    const QSizeF maxSize = windowData().getSizeF(key(kFileListMaxSzie), QSizeF(640, 360));
    m_list = new PinGraphicsFileListItem;
    m_list->layoutFiles(urls(), maxSize.toSize(), ratio > 0 ? ratio : 1.0);
    if (!windowData().contains(key(kSrcGeometry))) {
        const QRectF rect = m_list->boundingRect();
        initWithSizeAndCapPos(QSize(qRound(rect.right()) - qRound(rect.left()), qRound(rect.bottom()) - qRound(rect.top())),
                              nullptr);
    }
    view()->graphicScene()->addItem(m_list);
    view()->graphicScene()->setBackgroundBrush(Qt::white);
}

QString PinWindowFile::nativePath(const QUrl &url)
{
    return QDir::toNativeSeparators(url.toLocalFile());
}

QMimeData *PinWindowFile::filesMimeData(const QList<QUrl> &urls)
{
    return NewFileListMimeData(urls);
}

void PinWindowFile::putFiles(const QList<QUrl> &urls)
{
    QGuiApplication::clipboard()->setMimeData(filesMimeData(urls));
}

void PinWindowFile::selectItemAt(const QPointF &onPlane)
{
    m_selected = nullptr;
    const QPointF scenePos = view()->mapToScene(zorWidgetFromGlobal(view(), onPlane).toPoint());
    for (QGraphicsItem *item : view()->scene()->items(scenePos)) {
        for (PinGraphicsFileItem *cell : m_list->cells()) {
            if (item == cell) {
                m_selected = cell;
                break;
            }
        }
        if (m_selected)
            break;
    }
}

void PinWindowFile::addTypeSpMenu(QContextMenuEvent *event, QMenu *menu)
{
    connect(menu, &QMenu::aboutToHide, this, &PinWindowFile::onRightMenuHide);
    // The menu's event carries a global point; the items are in the pin's plane.
    selectItemAt(event ? zorWindowPlaneFromGlobal(this, event->globalPos()) : zorWindowPlaneOfPointer(this));
    if (m_selected)
        m_selected->setHighlighted(true);
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    for (QAction *action : {actionOpen(), actionCopySelectedFile(), actionCopyAll(), actionCopySelectedFilePath(),
                            actionCopyAllFilePath(), actionRevealInExplorerView()})
        rightMenuAddAction(menu, action, first);
    if (first)
        menu->insertSeparator(first);
}

void PinWindowFile::onRightMenuHide()
{
    if (m_selected)
        m_selected->setHighlighted(false);
}

QAction *PinWindowFile::actionOpen()
{
    if (!m_selected)
        return nullptr;
    if (!m_open) {
        m_open = new QAction(tr("Open"), this);
        connect(m_open, &QAction::triggered, this, [this] {
            if (m_selected)
                openerHook()(m_selected->url());
        });
    }
    return m_open;
}

QAction *PinWindowFile::actionCopySelectedFile()
{
    if (!m_selected || urls().size() == 1)
        return nullptr;
    if (!m_copySelected) {
        m_copySelected = new QAction(tr("Copy This File"), this);
        connect(m_copySelected, &QAction::triggered, this, [this] {
            if (m_selected)
                putFiles({m_selected->url()});
        });
    }
    return m_copySelected;
}

QAction *PinWindowFile::actionCopyAll()
{
    if (!m_copyAll) {
        m_copyAll = new QAction(urls().size() == 1 ? tr("Copy File") : tr("Copy All Files"), this);
        connect(m_copyAll, &QAction::triggered, this, [this] { putFiles(urls()); });
    }
    return m_copyAll;
}

QAction *PinWindowFile::actionCopySelectedFilePath()
{
    if (!m_selected || urls().size() == 1)
        return nullptr;
    if (!m_copySelectedPath) {
        m_copySelectedPath = new QAction(tr("Copy This File Path"), this);
        connect(m_copySelectedPath, &QAction::triggered, this, [this] {
            if (m_selected)
                QGuiApplication::clipboard()->setText(nativePath(m_selected->url()));
        });
    }
    return m_copySelectedPath;
}

QAction *PinWindowFile::actionCopyAllFilePath()
{
    if (!m_copyAllPath) {
        m_copyAllPath = new QAction(urls().size() == 1 ? tr("Copy File Path") : tr("Copy All File Path"), this);
        connect(m_copyAllPath, &QAction::triggered, this, [this] {
            QStringList paths;
            for (const QUrl &url : urls())
                paths << nativePath(url);
            QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
        });
    }
    return m_copyAllPath;
}

QAction *PinWindowFile::actionRevealInExplorerView()
{
    if (!m_reveal) {
        m_reveal = new QAction(tr("Reveal in Explorer View"), this);
        connect(m_reveal, &QAction::triggered, this, [this] {
            const QList<QUrl> list = urls();
            const QUrl url = m_selected ? m_selected->url() : (list.isEmpty() ? QUrl() : list.first());
            if (url.isLocalFile())
                revealerHook()(url.toLocalFile());
        });
    }
    return m_reveal;
}

QMimeData *PinWindowFile::getSpecificMimeData(QMouseEvent *, QPixmap *)
{
    return filesMimeData(urls());
}
