#include "ocrtextlayeritem.h"

#include "ocrtextblockitem.h"
#include "zormonitors.h"

#include <zorbelicon.h>
#include <zorbubblemenu.h>
#include <zorpixelratio.h>
#include <zortrack.h>

#include <QAction>
#include <QDateTime>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleHints>

namespace {

// The tools' last colours live for the whole process, shared by every layer.
bool defaultColorsInitialized = false;
QColor lastMarkerColor;
QColor lastWavyLineColor;
QColor lastStraightLineColor;
QColor lastStrikeThroughColor;

const int kBubbleMenuIconSize = 20;

} // namespace

OcrTextLayerItem::OcrTextLayerItem(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    setFlag(ItemHasNoContents);
}

OcrTextLayerItem::~OcrTextLayerItem()
{
    closeBubbleMenu();
}

QRectF OcrTextLayerItem::boundingRect() const
{
    const QGraphicsItem *parent = parentItem();
    if (!parent)
        return QRectF();
    const QRectF r = parent->boundingRect();
    return QRectF(0, 0, r.width(), r.height());
}

void OcrTextLayerItem::setTextBlockList(const ZorOcr::TextBlockList &list)
{
    m_textBlockList = list;
    m_languageCode = list.lang;
    qDeleteAll(m_blockItems);
    m_blockItems.clear();
    for (const ZorOcr::TextBlock &block : list.blocks)
        m_blockItems.append(new OcrTextBlockItem(block, this));
}

bool OcrTextLayerItem::hasSelectedText() const
{
    for (const OcrTextBlockItem *block : m_blockItems) {
        if (block->hasSelectedText())
            return true;
    }
    return false;
}

QString OcrTextLayerItem::getSelectedText(ZorOcr::LayoutType layout) const
{
    const QString separator = layout == ZorOcr::RemoveLineBreaks ? QStringLiteral(" ") : QStringLiteral("\n");
    QString result;
    for (const OcrTextBlockItem *block : m_blockItems) {
        const QString text = block->getSelectedText(layout);
        if (text.isEmpty())
            continue;
        if (!result.isEmpty())
            result += separator;
        result += text;
    }
    return result;
}

QString OcrTextLayerItem::getAllText(ZorOcr::LayoutType layout) const
{
    return m_textBlockList.getText(layout, ZorOcr::NoAction, ZorOcr::RightToLeft);
}

void OcrTextLayerItem::selectedAllText()
{
    for (OcrTextBlockItem *block : m_blockItems)
        block->selectedAllText();
    m_gesture = { SelectionGesture::All, {}, {} };
}

void OcrTextLayerItem::clearSelectedArea()
{
    for (OcrTextBlockItem *block : m_blockItems)
        block->clearSelectedArea();
    m_gesture = SelectionGesture();
}

void OcrTextLayerItem::replaySelectionGesture(const SelectionGesture &gesture, bool showMenu)
{
    OcrTextBlockItem *block = nullptr;
    OcrTextLineItem *line = nullptr;
    switch (gesture.kind) {
    case SelectionGesture::None:
        return;
    case SelectionGesture::All:
        selectedAllText();
        return;
    case SelectionGesture::Drag:
        clearSelectedArea();
        for (OcrTextBlockItem *item : m_blockItems)
            item->setSelectedArea(gesture.from, gesture.to);
        m_gesture = gesture;
        break;
    case SelectionGesture::Word:
        if (!selectWordAt(gesture.from))
            return;
        break;
    case SelectionGesture::Line:
    case SelectionGesture::Block:
        line = lineAt(gesture.from, &block);
        if (!line)
            return;
        clearSelectedArea();
        if (gesture.kind == SelectionGesture::Line)
            block->selectedItem(line);
        else
            block->selectedAllText();
        m_gesture = gesture;
        break;
    }
    updateSelectionDisplayMode();
    if (showMenu && hasSelectedText())
        showBubbleMenuOverSelection();
}

void OcrTextLayerItem::setPaintFlag(int flag)
{
    for (OcrTextBlockItem *block : m_blockItems)
        block->setPaintFlag(flag);
}

QList<OcrTextLineItem *> OcrTextLayerItem::allLines() const
{
    QList<OcrTextLineItem *> lines;
    for (const OcrTextBlockItem *block : m_blockItems)
        lines.append(block->lineItems());
    return lines;
}

void OcrTextLayerItem::setHideSelectionMask(bool hide)
{
    for (OcrTextLineItem *line : allLines())
        line->setHideSelectionMask(hide);
}

void OcrTextLayerItem::updateSelectionDisplayMode()
{
    for (OcrTextLineItem *line : allLines()) {
        if (line->hasSelectedText())
            line->setHideSelectionMask(false);
    }
}

QRectF OcrTextLayerItem::selectionSceneRect() const
{
    QRectF result;
    for (const OcrTextLineItem *line : allLines()) {
        if (!line->hasSelectedText())
            continue;
        const QRectF r = line->getSelectedTextSceneRect();
        if (r.width() == 0 && r.height() == 0)
            continue;
        result = result.isNull() ? r : result.united(r);
    }
    return result;
}

bool OcrTextLayerItem::isFiltered(QGraphicsSceneMouseEvent *event) const
{
    return mouseEventFilter && mouseEventFilter(event);
}

OcrTextLineItem *OcrTextLayerItem::lineAt(const QPointF &scenePos, OcrTextBlockItem **block) const
{
    for (OcrTextBlockItem *candidate : m_blockItems) {
        if (OcrTextLineItem *line = candidate->hitTestLine(scenePos)) {
            if (block)
                *block = candidate;
            return line;
        }
    }
    return nullptr;
}

bool OcrTextLayerItem::selectWordAt(const QPointF &scenePos)
{
    OcrTextBlockItem *block = nullptr;
    OcrTextLineItem *line = lineAt(scenePos, &block);
    if (!line)
        return false;
    clearSelectedArea();
    line->selectWordAt(scenePos);
    block->markSelected();
    m_gesture = { SelectionGesture::Word, scenePos, scenePos };
    return true;
}

bool OcrTextLayerItem::hasLineAt(const QPointF &scenePos) const
{
    return lineAt(scenePos) != nullptr;
}

bool OcrTextLayerItem::isTripleClick(QGraphicsSceneMouseEvent *event) const
{
    if (m_doubleClickTime == 0)
        return false;
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_doubleClickTime;
    const QPointF moved = event->screenPos() - m_doubleClickScreenPos;
    return elapsed <= QGuiApplication::styleHints()->mouseDoubleClickInterval()
           && moved.manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
}

void OcrTextLayerItem::showBubbleMenuOverSelection()
{
    const QRectF r = selectionSceneRect();
    if (!(r.width() == 0 && r.height() == 0))
        showBubbleMenu(r);
}

void OcrTextLayerItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (isFiltered(event) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_hasMoved = false;
    m_isPressOnSelection = false;
    OcrTextBlockItem *tripleBlock = nullptr;
    OcrTextLineItem *tripleLine = isTripleClick(event) ? lineAt(event->scenePos(), &tripleBlock) : nullptr;
    m_doubleClickTime = 0;
    if (tripleLine) {
        event->accept();
        clearSelectedArea();
        // The line, or its whole block when the settings ask for paragraphs.
        const bool lineOnly = doubleClickSelectsLineCallback
                                  ? doubleClickSelectsLineCallback()
                                  : (m_layoutTypeConfig && *m_layoutTypeConfig == ZorOcr::MultiLine);
        if (lineOnly)
            tripleBlock->selectedItem(tripleLine);
        else
            tripleBlock->selectedAllText();
        m_gesture = { lineOnly ? SelectionGesture::Line : SelectionGesture::Block, event->scenePos(),
                      event->scenePos() };
        // The release shows the menu over the line instead of clearing it.
        m_isPressed = true;
        m_hasMoved = true;
        updateSelectionDisplayMode();
        return;
    }
    for (OcrTextBlockItem *block : m_blockItems) {
        bool onSelection = false;
        if (block->hitTestLine(event->scenePos(), &onSelection)) {
            event->accept();
            m_isPressed = true;
            if (onSelection)
                m_isPressOnSelection = true;
            else
                m_pressPos = event->pos();
            return;
        }
    }
    clearSelectedArea();
    event->ignore();
}

void OcrTextLayerItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (isFiltered(event) || event->buttons() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_hasMoved = true;
    if (m_isPressOnSelection) {
        if (dragTextCallback)
            dragTextCallback();
        m_isPressOnSelection = false;
        return;
    }
    if (!m_isPressed) {
        event->ignore();
        return;
    }
    const QPointF start = mapToScene(m_pressPos);
    for (OcrTextBlockItem *block : m_blockItems)
        block->setSelectedArea(start, event->scenePos());
    m_gesture = { SelectionGesture::Drag, start, event->scenePos() };
    updateSelectionDisplayMode();
    event->accept();
}

void OcrTextLayerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (isFiltered(event) || !m_isPressed) {
        event->ignore();
        return;
    }
    m_isPressed = false;
    if (!m_hasMoved)
        clearSelectedArea();
    else if (hasSelectedText())
        showBubbleMenuOverSelection();
    event->accept();
}

void OcrTextLayerItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    if (isFiltered(event)) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A double click takes the word under the pointer; a third click its line.
    if (!selectWordAt(event->scenePos())) {
        event->ignore();
        return;
    }
    event->accept();
    m_doubleClickTime = QDateTime::currentMSecsSinceEpoch();
    m_doubleClickScreenPos = event->screenPos();
    m_hasMoved = true;
    updateSelectionDisplayMode();
    showBubbleMenuOverSelection();
}

// ---- marks and the bubble menu ----

void OcrTextLayerItem::initDefaultColors(const QString &colorList)
{
    if (defaultColorsInitialized)
        return;
    QColor color(QStringLiteral("#ff909c"));
    const QStringList parts = colorList.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        color = QColor(parts.first().trimmed());
    lastMarkerColor = lastWavyLineColor = lastStraightLineColor = lastStrikeThroughColor = color;
    defaultColorsInitialized = true;
}

QColor &OcrTextLayerItem::lastColor(ToolType tool)
{
    switch (tool) {
    case ToolWavyLine:
        return lastWavyLineColor;
    case ToolStraightLine:
        return lastStraightLineColor;
    case ToolStrikeThrough:
        return lastStrikeThroughColor;
    default:
        return lastMarkerColor;
    }
}

HighlightType OcrTextLayerItem::toolKind(ToolType tool)
{
    switch (tool) {
    case ToolWavyLine:
        return HighlightWavyLine;
    case ToolStraightLine:
        return HighlightUnderline;
    case ToolStrikeThrough:
        return HighlightStrikeThrough;
    default:
        return HighlightMask;
    }
}

QString OcrTextLayerItem::toolName(ToolType tool)
{
    switch (tool) {
    case ToolMarker:
        return QStringLiteral("marker");
    case ToolWavyLine:
        return QStringLiteral("wavyLine");
    case ToolStraightLine:
        return QStringLiteral("straightLine");
    case ToolStrikeThrough:
        return QStringLiteral("strikeThrough");
    default:
        return QString();
    }
}

void OcrTextLayerItem::showBubbleMenu(const QRectF &sceneRect)
{
    closeBubbleMenu();
    if (bubbleMenuEnabledCallback && !bubbleMenuEnabledCallback())
        return;
    initDefaultColors(highlightColorList);
    m_currentTool = ToolNone;
    QGraphicsScene *s = scene();
    if (!s || s->views().isEmpty() || !s->views().first())
        return;
    QGraphicsView *view = s->views().first();
    const QPoint p1 = view->mapToGlobal(view->mapFromScene(sceneRect.topLeft()));
    const QPoint p2 = view->mapToGlobal(view->mapFromScene(sceneRect.bottomRight()));
    const QRect anchor(p1, p2);
    const QPoint centre((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2);
    const QRect bounds = ZorMonitors::at(centre).available;

    auto *menu = new ZorBubbleMenu(view);
    m_bubbleMenu = menu;
    const int iconSize = int(getPixelRatio(centre) * kBubbleMenuIconSize);
    auto *palette = new ZorBubbleSubMenuColorPalette(menu);
    m_palette = palette;
    palette->setColorList(QString(highlightColorList).replace(QLatin1Char(','), QLatin1Char(';')));
    palette->setCurrentColor(lastMarkerColor);
    QObject::connect(palette, &ZorBubbleSubMenuColorPalette::sigColorChanged, menu,
                     [this](const QColor &color) { onPaletteColorChosen(color); });
    QObject::connect(palette, &ZorBubbleSubMenuColorPalette::sigClearHighlight, menu,
                     [this] { onPaletteClearRequested(); });

    auto addEntry = [&](const char *text, ushort glyph) {
        auto *action = new QAction(ZorbelIcon::Icon(QChar(glyph), Qt::white, iconSize),
                                   QObject::tr(text), menu);
        menu->addAction(action);
        return action;
    };
    QAction *copy = addEntry(QT_TRANSLATE_NOOP("QObject", "Copy"), 0xE607);
    m_toolActions.clear();
    m_toolActions.insert(ToolMarker, addEntry(QT_TRANSLATE_NOOP("QObject", "Highlighter"), 0xE672));
    m_toolActions.insert(ToolWavyLine, addEntry(QT_TRANSLATE_NOOP("QObject", "Wavy Line"), 0xE6F3));
    m_toolActions.insert(ToolStraightLine, addEntry(QT_TRANSLATE_NOOP("QObject", "Straight Line"), 0xE60A));
    m_toolActions.insert(ToolStrikeThrough, addEntry(QT_TRANSLATE_NOOP("QObject", "Strikethrough"), 0xE60A));
    menu->setSubMenu(palette);
    palette->hide();
    QObject::connect(copy, &QAction::triggered, menu, [this] { onCopyTriggered(); });
    for (auto it = m_toolActions.constBegin(); it != m_toolActions.constEnd(); ++it) {
        const ToolType tool = it.key();
        QObject::connect(it.value(), &QAction::triggered, menu, [this, tool] { onToolTriggered(tool); });
    }
    QObject::connect(menu, &ZorBubbleMenu::closeButtonClicked, menu, [this] {
        if (bubbleMenuCloseButtonClickedCallback)
            bubbleMenuCloseButtonClickedCallback();
    });
    menu->popup(anchor, bounds);
}

ZorBubbleMenu *OcrTextLayerItem::bubbleMenu() const
{
    return m_bubbleMenu;
}

bool OcrTextLayerItem::isBubbleMenuOpen() const
{
    return m_bubbleMenu && m_bubbleMenu->isVisible();
}

void OcrTextLayerItem::closeBubbleMenu()
{
    if (m_bubbleMenu)
        m_bubbleMenu->close();
    m_bubbleMenu = nullptr;
}

QList<OcrTextLayerItem::SelectedRange> OcrTextLayerItem::selectedRanges() const
{
    QList<SelectedRange> ranges;
    for (OcrTextLineItem *line : allLines()) {
        int first = -1;
        int last = -1;
        if (line->hasSelectedText() && line->getSelectedTextIndices(first, last))
            ranges.append({line, first, last});
    }
    return ranges;
}

bool OcrTextLayerItem::selectionUniformlyMarked(HighlightType type) const
{
    const QList<SelectedRange> ranges = selectedRanges();
    if (ranges.isEmpty())
        return false;
    QColor common;
    for (const SelectedRange &range : ranges) {
        for (int i = range.first; i <= range.last; ++i) {
            QColor color;
            if (!range.line->getCharHighlightColor(i, type, color))
                return false;
            if (!common.isValid())
                common = color;
            else if (color != common)
                return false;
        }
    }
    return true;
}

bool OcrTextLayerItem::selectionHasMarks() const
{
    for (const SelectedRange &range : selectedRanges()) {
        for (int i = range.first; i <= range.last; ++i) {
            if (range.line->hasAnyHighlight(i))
                return true;
        }
    }
    return false;
}

void OcrTextLayerItem::markSelection(HighlightType type, const QColor &color)
{
    for (const SelectedRange &range : selectedRanges())
        range.line->setHighlight(range.first, range.last, type, color);
}

void OcrTextLayerItem::clearSelectionMarks(HighlightType type)
{
    for (const SelectedRange &range : selectedRanges())
        range.line->clearHighlight(range.first, range.last, type);
}

void OcrTextLayerItem::setSelectionMasksHidden(bool hidden, bool everyLine)
{
    if (everyLine) {
        setHideSelectionMask(hidden);
        return;
    }
    for (OcrTextLineItem *line : allLines()) {
        if (line->hasSelectedText())
            line->setHideSelectionMask(hidden);
    }
}

void OcrTextLayerItem::notifyHighlightDataChanged()
{
    if (highlightDataChangedCallback)
        highlightDataChangedCallback();
}

void OcrTextLayerItem::onToolTriggered(ToolType tool)
{
    const HighlightType kind = toolKind(tool);
    const bool everyLine = tool == ToolStrikeThrough;
    if (selectionUniformlyMarked(kind)) {
        ZorTrack::instance()->trackEvent(QStringLiteral("OcrBubbleMenuClick"),
                                         {{"tool", toolName(tool)}, {"action", "clear"}});
        clearSelectionMarks(kind);
        for (QAction *action : m_toolActions) {
            if (m_bubbleMenu)
                m_bubbleMenu->setActionSelected(action, false);
        }
        if (m_palette) {
            m_palette->clearSelection();
            m_palette->hide();
        }
        if (!selectionHasMarks())
            setSelectionMasksHidden(false, everyLine);
    } else {
        ZorTrack::instance()->trackEvent(QStringLiteral("OcrBubbleMenuClick"),
                                         {{"tool", toolName(tool)}, {"action", "apply"}});
        m_currentTool = tool;
        for (auto it = m_toolActions.constBegin(); it != m_toolActions.constEnd(); ++it) {
            if (m_bubbleMenu)
                m_bubbleMenu->setActionSelected(it.value(), it.key() == tool);
        }
        markSelection(kind, lastColor(tool));
        setSelectionMasksHidden(true, everyLine);
        if (m_palette) {
            m_palette->setCurrentColor(lastColor(tool));
            m_palette->show();
        }
    }
    notifyHighlightDataChanged();
}

void OcrTextLayerItem::onPaletteColorChosen(const QColor &color)
{
    if (m_currentTool != ToolNone) {
        lastColor(m_currentTool) = color;
        markSelection(toolKind(m_currentTool), color);
        setSelectionMasksHidden(true, false);
    }
    notifyHighlightDataChanged();
}

void OcrTextLayerItem::onPaletteClearRequested()
{
    if (m_currentTool == ToolNone)
        return;
    clearSelectionMarks(toolKind(m_currentTool));
    if (!selectionHasMarks())
        setSelectionMasksHidden(false, false);
    if (m_palette)
        m_palette->clearSelection();
    notifyHighlightDataChanged();
}

void OcrTextLayerItem::onCopyTriggered()
{
    ZorTrack::instance()->trackEvent(QStringLiteral("OcrBubbleMenuClick"), {{"tool", "copy"}});
    if (m_bubbleMenu)
        m_bubbleMenu->hide();
    if (copyCallback)
        copyCallback();
    clearSelectedArea();
}

QJsonObject OcrTextLayerItem::exportHighlightData() const
{
    QJsonObject data;
    for (int i = 0; i < m_blockItems.size(); ++i) {
        QJsonObject block;
        const QList<OcrTextLineItem *> &lines = m_blockItems[i]->lineItems();
        for (int j = 0; j < lines.size(); ++j) {
            const QJsonObject line = lines[j]->exportHighlightData();
            if (!line.isEmpty())
                block.insert(QString::number(j), line);
        }
        if (!block.isEmpty())
            data.insert(QString::number(i), block);
    }
    return data;
}

void OcrTextLayerItem::loadHighlightData(const QJsonObject &data)
{
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        bool ok = false;
        const int blockIndex = it.key().toInt(&ok);
        if (!ok || blockIndex < 0 || blockIndex >= m_blockItems.size())
            continue;
        const QList<OcrTextLineItem *> &lines = m_blockItems[blockIndex]->lineItems();
        const QJsonObject block = it.value().toObject();
        for (auto line = block.constBegin(); line != block.constEnd(); ++line) {
            const int lineIndex = line.key().toInt(&ok);
            if (ok && lineIndex >= 0 && lineIndex < lines.size())
                lines[lineIndex]->loadHighlightData(line.value().toObject());
        }
    }
}
