#pragma once

// The text layer over an image: the recognised text as selectable, copyable
// and markable items laid exactly over the image's text. A child item of the
// image item; its owner installs the callbacks right after constructing it.

#include "ocrtextlineitem.h"

#include <zorocrtypes.h>

#include <QColor>
#include <QGraphicsItem>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>

class OcrTextBlockItem;
class QAction;
class QGraphicsSceneMouseEvent;
class ZorBubbleMenu;
class ZorBubbleSubMenuColorPalette;

class OcrTextLayerItem : public QGraphicsItem
{
public:
    enum ToolType { ToolNone = 0, ToolMarker = 1, ToolWavyLine = 2, ToolStraightLine = 3, ToolStrikeThrough = 4 };

    // How the present selection was made: lines whose text is read later
    // are selected again the same way once it is.
    struct SelectionGesture
    {
        enum Kind { None, Drag, Word, Line, Block, All };
        Kind kind = None;
        QPointF from; // scene points
        QPointF to;
    };

    explicit OcrTextLayerItem(QGraphicsItem *parent);
    ~OcrTextLayerItem() override;

    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    void setTextBlockList(const ZorOcr::TextBlockList &list);
    QString languageCode() const { return m_languageCode; }
    const QList<OcrTextBlockItem *> &blockItems() const { return m_blockItems; }

    bool hasSelectedText() const;
    QString getSelectedText(ZorOcr::LayoutType layout) const;
    QString getAllText(ZorOcr::LayoutType layout) const;
    void selectedAllText();
    void clearSelectedArea();
    void setPaintFlag(int flag);
    void setLayoutTypeConfig(int *config) { m_layoutTypeConfig = config; }
    void setHideSelectionMask(bool hide);
    void updateSelectionDisplayMode();
    // Selects only the word under the scene point (a double click does);
    // false when no line lies there.
    bool selectWordAt(const QPointF &scenePos);
    // Whether a line of text lies under the scene point.
    bool hasLineAt(const QPointF &scenePos) const;
    // The union of the selected parts of every line, in scene coordinates.
    QRectF selectionSceneRect() const;
    SelectionGesture selectionGesture() const { return m_gesture; }
    // Selects as the gesture did and, when `showMenu` and it did not select
    // everything, opens the bubble menu over what it selected.
    void replaySelectionGesture(const SelectionGesture &gesture, bool showMenu);
    bool isBubbleMenuOpen() const;

    void showBubbleMenu(const QRectF &sceneRect);
    void closeBubbleMenu();
    ZorBubbleMenu *bubbleMenu() const;
    QJsonObject exportHighlightData() const;
    void loadHighlightData(const QJsonObject &data);

    std::function<void()> dragTextCallback;
    std::function<bool(QGraphicsSceneMouseEvent *)> mouseEventFilter;
    std::function<void()> highlightDataChangedCallback;
    std::function<void()> copyCallback;
    std::function<bool()> doubleClickSelectsLineCallback;
    std::function<void()> bubbleMenuCloseButtonClickedCallback;
    std::function<bool()> bubbleMenuEnabledCallback;
    QString highlightColorList = QStringLiteral("#ff909c;#b89fff;#74b4ff;#5ad8a6;#f6bd16");

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    struct SelectedRange
    {
        OcrTextLineItem *line;
        int first;
        int last;
    };

    bool isFiltered(QGraphicsSceneMouseEvent *event) const;
    OcrTextLineItem *lineAt(const QPointF &scenePos, OcrTextBlockItem **block = nullptr) const;
    // A third press soon after a double click, near it: selects the line.
    bool isTripleClick(QGraphicsSceneMouseEvent *event) const;
    void showBubbleMenuOverSelection();
    QList<SelectedRange> selectedRanges() const;
    QList<OcrTextLineItem *> allLines() const;
    bool selectionUniformlyMarked(HighlightType type) const;
    bool selectionHasMarks() const;
    void markSelection(HighlightType type, const QColor &color);
    void clearSelectionMarks(HighlightType type);
    void setSelectionMasksHidden(bool hidden, bool everyLine);
    void notifyHighlightDataChanged();
    void onToolTriggered(ToolType tool);
    void onPaletteColorChosen(const QColor &color);
    void onPaletteClearRequested();
    void onCopyTriggered();

    static void initDefaultColors(const QString &colorList);
    static QColor &lastColor(ToolType tool);
    static HighlightType toolKind(ToolType tool);
    static QString toolName(ToolType tool);

    QString m_languageCode;
    ZorOcr::TextBlockList m_textBlockList;
    QList<OcrTextBlockItem *> m_blockItems;
    QPointF m_pressPos;
    SelectionGesture m_gesture;
    bool m_isPressed = false;
    bool m_hasMoved = false;
    bool m_isPressOnSelection = false;
    // Where and when the last double click selected a word.
    QPointF m_doubleClickScreenPos;
    qint64 m_doubleClickTime = 0;
    QPointer<ZorBubbleMenu> m_bubbleMenu;
    int *m_layoutTypeConfig = nullptr;
    // The open menu's current tool, palette and tool entries.
    ToolType m_currentTool = ToolNone;
    QPointer<ZorBubbleSubMenuColorPalette> m_palette;
    QMap<ToolType, QAction *> m_toolActions;
};
