// The text side of the image pin: recognition of its picture, the text
// layer over it, the reasons that hide the layer and copying its text.

#include "pinwindowpixmap.h"

#include "clipboardoutput.h"
#include "pingraphicview.h"
#include "ocrconfirmeddialog.h"
#include "ocrlanguageconfig.h"
#include "ocrlanguagemenu.h"
#include "ocrtextblockitem.h"
#include "ocrtextlayeritem.h"
#include "ocrtextlineitem.h"
#include "zorfloattextlayeritem.h"
#include "zorloading.h"
#include "zorlocalstorage.h"
#include "zormemoryutils.h"
#include "zormsgbox.h"
#include "zorocrobject.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zortrack.h"

#include <confstorage.h>

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPolygonF>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kConfirmationSetting = QStringLiteral("System.Text Recognition.CopyTextConfirmation");
const QString kHighlightData = QStringLiteral("highlightData");

} // namespace

ZorOcr::LayoutType PinWindowPixmap::textLayout() const
{
    return ZorOcr::LayoutType(gSet.systemOcrLayout);
}

void PinWindowPixmap::detectText(const ZorOcr::OcrLanguageInfo &info, Reading reading)
{
    clearOcrObject();
    if (!info.isDownloaded()) {
        showTips(tr("Language not supported"));
        return;
    }
    ZorOcr::ZorOcrParams params;
    params.lang = info.languageCode;
    params.detParams.modelPath = info.detModelFilePath;
    params.recParams.modelPath = info.recModelFilePath;
    params.background = reading == Reading::Unasked;
    // The pointer over a pin of selectable text: the text is the next thing
    // it may rest on.
    params.prepareReading = reading == Reading::LinesNow
                            || (reading == Reading::Unasked && isTextSelectable()
                                && frameGeometry().contains(zorWindowPlaneOfPointer(this).toPoint()));
    const QImage image = recognitionPicture();
    LogMemorySnapshot(QStringLiteral("PinWindowPixmap OCR submitted imageBytes=%1")
                          .arg(qint64(image.bytesPerLine()) * image.height()));
    // Unasked, the pin only finds its lines: reading their text is most of
    // the work, and waits for the text's first use.
    m_ocrObject = new ZorOcr::ZorOcrObject(image, params,
                                           reading == Reading::TextNow ? ZorOcr::DetLayoutRec : ZorOcr::DetLayout, this);
    m_ocrUnasked = reading == Reading::Unasked;
    m_ocrResult = ZorOcr::TextBlockList();
    connect(m_ocrObject, &ZorOcr::ZorOcrObject::sigZorOcrRecFinished, this, &PinWindowPixmap::onOcrFinish);
    connect(m_ocrObject, &ZorOcr::ZorOcrObject::sigZorOcrLayoutFinished, this, &PinWindowPixmap::onOcrFinish);
    connect(m_ocrObject, &ZorOcr::ZorOcrObject::sigError, this, &PinWindowPixmap::onOcrError);
    if (m_ocrObject->hasError()) {
        qWarning().noquote() << "[PinWindowPixmap::detectText] Failed to start OCR:"
                             << m_ocrObject->getError().toString();
        clearOcrObject();
    }
}

bool PinWindowPixmap::dropStaleOcrSender()
{
    auto *request = qobject_cast<ZorOcr::ZorOcrObject *>(sender());
    if (!request)
        return true;
    if (request == m_ocrObject)
        return false;
    request->disconnect(this);
    request->deleteLater();
    return true;
}

void PinWindowPixmap::endOcrRequest(const char *reason)
{
    m_ocrObject->disconnect(this);
    m_ocrObject->deleteLater();
    m_ocrObject = nullptr;
    m_ocrUnasked = false;
    keepRecognitionPictureAWhile();
    ScheduleMemoryPressureRelief(QString::fromLatin1(reason));
}

void PinWindowPixmap::onOcrFinish()
{
    if (dropStaleOcrSender())
        return;
    const ZorOcr::TextBlockList result = m_ocrObject->getLayoutResult();
    endOcrRequest("PinWindowPixmap OCR finished");
    setOcrResult(result);
    selectWhatWaited();
}

void PinWindowPixmap::onOcrError(const ZorOcr::ZorOcrError &error)
{
    if (dropStaleOcrSender())
        return;
    qWarning().noquote() << "[PinWindowPixmap::onOcrError] OCR failed:" << error.toString();
    endOcrRequest("PinWindowPixmap OCR failed");
    dropWaitsForLines();
}

void PinWindowPixmap::clearOcrObject()
{
    m_idleRecognition.stop();
    dropTextReading();
    dropWaitsForLines();
    if (!m_ocrObject)
        return;
    m_ocrObject->cancel();
    endOcrRequest("PinWindowPixmap OCR canceled");
}

void PinWindowPixmap::readForTheUser(Reading reading)
{
    if (!isReadingUnasked() || !isTextSelectable())
        return;
    const ZorOcr::OcrLanguageInfo info = getOcrLanguageInfo();
    if (!info.isDownloaded())
        return;
    // What the background did so far is dropped: at the lowest priority
    // on one thread it is a small part of what the user's threads do in
    // the same time.
    detectText(info, reading);
}

void PinWindowPixmap::dropStepsAfterReading()
{
    m_afterReading.clear();
    refreshWaitMark();
}

void PinWindowPixmap::selectWhatWaited()
{
    const bool select = std::exchange(m_selectAllWaits, false);
    const bool copy = std::exchange(m_copyWaits, false);
    if (select) {
        if (!selectAllText())
            showTips(tr("No text detected"));
        else if (copy)
            copyFloatSelectedText();
    }
    refreshWaitMark();
}

void PinWindowPixmap::dropWaitsForLines()
{
    m_selectAllWaits = false;
    m_copyWaits = false;
    refreshWaitMark();
}

void PinWindowPixmap::refreshWaitMark()
{
    const bool waits = m_selectAllWaits || m_copyWaits || !m_afterReading.isEmpty();
    if (!waits) {
        m_waitMarkDelay.stop();
        delete m_waitMark;
        return;
    }
    if (!m_waitMark && !m_waitMarkDelay.isActive())
        m_waitMarkDelay.start();
}

void PinWindowPixmap::showWaitMark()
{
    if (m_waitMark || !view())
        return;
    m_waitMark = new LoadingLabel(tr("Reading text..."), view()->viewport());
    // The text under it stays the pointer's to select.
    m_waitMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_waitMark->show();
}

namespace {

bool hasUnreadLine(const ZorOcr::TextBlock &block)
{
    return std::any_of(block.textLines.cbegin(), block.textLines.cend(),
                       [](const ZorOcr::TextLine &line) { return line.text.isEmpty(); });
}

double distanceTo(const QRectF &rect, const QPointF &point)
{
    const double dx = std::max({ rect.left() - point.x(), 0.0, point.x() - rect.right() });
    const double dy = std::max({ rect.top() - point.y(), 0.0, point.y() - rect.bottom() });
    return std::hypot(dx, dy);
}

// The highlight marks of blocks by index, after the blocks `removed` (in
// ascending order) went.
QJsonObject withoutBlocks(const QJsonObject &marks, const QVector<int> &removed)
{
    QJsonObject kept;
    for (auto it = marks.constBegin(); it != marks.constEnd(); ++it) {
        bool ok = false;
        const int index = it.key().toInt(&ok);
        if (!ok || removed.contains(index))
            continue;
        const int before = int(std::lower_bound(removed.cbegin(), removed.cend(), index) - removed.cbegin());
        kept.insert(QString::number(index - before), it.value());
    }
    return kept;
}

} // namespace

bool PinWindowPixmap::isTextUnread() const
{
    return std::any_of(m_ocrResult.blocks.cbegin(), m_ocrResult.blocks.cend(), hasUnreadLine);
}

bool PinWindowPixmap::isSelectionUnread() const
{
    if (!m_textLayer || !m_textLayer->recognitionItem())
        return false;
    for (const OcrTextBlockItem *block : m_textLayer->recognitionItem()->blockItems()) {
        if (!block->hasSelectedText())
            continue;
        for (const OcrTextLineItem *line : block->lineItems()) {
            if (line->getAllText().isEmpty())
                return true;
        }
    }
    return false;
}

void PinWindowPixmap::onPointerOverText(const QPoint &viewportPos)
{
    if (!isTextUnread() || !view())
        return;
    const QPointF at = view()->mapToScene(viewportPos);
    // Over text the unasked reading gives anyway, the pointer leaves it be.
    if (isReadingTextUnasked() && !isUnreadLineAt(at))
        return;
    startReadingText(at);
}

bool PinWindowPixmap::isUnreadLineAt(const QPointF &scenePos) const
{
    if (!m_item)
        return false;
    const QPointF at = m_item->mapFromScene(scenePos);
    for (const ZorOcr::TextBlock &block : m_ocrResult.blocks) {
        for (const ZorOcr::TextLine &line : block.textLines) {
            if (line.text.isEmpty() && QPolygonF(line.box).boundingRect().contains(at))
                return true;
        }
    }
    return false;
}

void PinWindowPixmap::onPointerOverContent(const QPoint &globalPos)
{
    if (globalPos != m_pointerAtPinning && isReadingUnasked())
        readForTheUser(Reading::LinesNow);
}

bool PinWindowPixmap::deferUntilTextRead(const std::function<void()> &step, bool selectionOnly)
{
    if (!(selectionOnly ? isSelectionUnread() : isTextUnread()))
        return false;
    m_afterReading.append(step);
    startReadingText();
    refreshWaitMark();
    return true;
}

QVector<PinWindowPixmap::LinesToRead> PinWindowPixmap::linesToRead(const QPointF &nearScenePos) const
{
    QVector<LinesToRead> unread;
    for (int i = 0; i < m_ocrResult.blocks.size(); ++i) {
        LinesToRead part{ i, {} };
        const QList<ZorOcr::TextLine> &lines = m_ocrResult.blocks.at(i).textLines;
        for (int j = 0; j < lines.size(); ++j) {
            if (lines.at(j).text.isEmpty())
                part.lines.append(j);
        }
        if (!part.lines.isEmpty())
            unread.append(part);
    }
    if (unread.isEmpty() || !m_item || std::isnan(nearScenePos.x()))
        return unread;
    const QPointF at = m_item->mapFromScene(nearScenePos);
    const auto nearest = std::min_element(unread.cbegin(), unread.cend(), [this, at](const LinesToRead &a, const LinesToRead &b) {
        return distanceTo(m_ocrResult.blocks.at(a.block).boundingRect(), at)
               < distanceTo(m_ocrResult.blocks.at(b.block).boundingRect(), at);
    });
    LinesToRead first = *nearest;
    // A column of a dense page is one block of 44 lines: read whole, its
    // text came 1.7 s after the pointer; the three lines around it, 330 ms.
    // The line under it alone comes first, the rest of the block right after.
    constexpr int kLinesAroundPointer = 1;
    if (first.lines.size() > kLinesAroundPointer) {
        const QList<ZorOcr::TextLine> &lines = m_ocrResult.blocks.at(first.block).textLines;
        const auto under = std::min_element(first.lines.cbegin(), first.lines.cend(), [&lines, at](int a, int b) {
            return distanceTo(QPolygonF(lines.at(a).box).boundingRect(), at)
                   < distanceTo(QPolygonF(lines.at(b).box).boundingRect(), at);
        });
        const int from = std::clamp(int(under - first.lines.cbegin()) - kLinesAroundPointer / 2, 0,
                                    int(first.lines.size()) - kLinesAroundPointer);
        first.lines = first.lines.mid(from, kLinesAroundPointer);
    }
    return { first };
}

void PinWindowPixmap::startReadingText(const QPointF &nearScenePos, TextWanted wanted)
{
    if (m_takeReadText.isActive())
        return;
    const bool unasked = wanted == TextWanted::Unasked;
    if (m_textReading) {
        if (!m_textReadingUnasked || unasked)
            return;
        // What it read so far is dropped: at the lowest priority on one
        // thread it is a small part of what the user's threads read in the
        // same time, and on a busy machine it may not have run at all.
        m_textReading->cancel();
        endTextReading("PinWindowPixmap unasked text reading handed to the user");
        m_readingLines.clear();
    }
    const ZorOcr::OcrLanguageInfo info = getOcrLanguageInfo();
    if (!info.isDownloaded()) {
        dropStepsAfterReading();
        showTips(tr("Language not supported"));
        return;
    }
    m_readingLines = linesToRead(nearScenePos);
    if (m_readingLines.isEmpty())
        return;
    ZorOcr::ZorOcrParams params;
    params.lang = info.languageCode;
    params.detParams.modelPath = info.detModelFilePath;
    params.recParams.modelPath = info.recModelFilePath;
    params.background = unasked;
    // The lines are kept in logical pixels; the picture has device pixels.
    ZorOcr::TextBlockList lines = m_ocrResult;
    lines.blocks.clear();
    // Only the unread lines: a block the pointer had read in part is not read again.
    for (const LinesToRead &part : qAsConst(m_readingLines)) {
        ZorOcr::TextBlock block = m_ocrResult.blocks.at(part.block);
        block.textLines.clear();
        for (int line : part.lines)
            block.textLines.append(m_ocrResult.blocks.at(part.block).textLines.at(line));
        lines.blocks.append(block);
    }
    const double ratio = windowData().getDouble(QString::fromLatin1(kImageDevicePixelRatio), 1.0);
    lines.logicalCoordinates = false;
    lines.scaleCoordinates(ratio > 1 ? ratio : 1.0);
    lines.logicalCoordinates = false;
    m_textReading = new ZorOcr::ZorOcrObject(recognitionPicture(), params, lines, this);
    m_textReadingUnasked = unasked;
    connect(m_textReading, &ZorOcr::ZorOcrObject::sigZorOcrRecFinished, this, &PinWindowPixmap::onTextRead);
    connect(m_textReading, &ZorOcr::ZorOcrObject::sigError, this, &PinWindowPixmap::onTextReadError);
    if (m_textReading->hasError()) {
        qWarning().noquote() << "[PinWindowPixmap::startReadingText] Failed to start reading:"
                             << m_textReading->getError().toString();
        dropStepsAfterReading();
        endTextReading("PinWindowPixmap text reading failed");
    }
}

void PinWindowPixmap::endTextReading(const char *reason)
{
    m_textReading->disconnect(this);
    m_textReading->deleteLater();
    m_textReading = nullptr;
    m_textReadingUnasked = false;
    keepRecognitionPictureAWhile();
    ScheduleMemoryPressureRelief(QString::fromLatin1(reason));
}

void PinWindowPixmap::dropTextReading()
{
    m_takeReadText.stop();
    m_readText = ZorOcr::TextBlockList();
    m_readingLines.clear();
    dropStepsAfterReading();
    if (!m_textReading)
        return;
    m_textReading->cancel();
    endTextReading("PinWindowPixmap text reading canceled");
}

void PinWindowPixmap::onTextRead()
{
    auto *request = qobject_cast<ZorOcr::ZorOcrObject *>(sender());
    if (!request || request != m_textReading) {
        if (request) {
            request->disconnect(this);
            request->deleteLater();
        }
        return;
    }
    m_readText = request->getLayoutResult();
    endTextReading("PinWindowPixmap text read");
    takeReadText();
}

void PinWindowPixmap::onTextReadError(const ZorOcr::ZorOcrError &error)
{
    if (sender() != m_textReading)
        return;
    // The lines stay unread: their next use tries again.
    qWarning().noquote() << "[PinWindowPixmap::onTextReadError] Reading the text failed:" << error.toString();
    dropStepsAfterReading();
    m_readingLines.clear();
    endTextReading("PinWindowPixmap text reading failed");
}

void PinWindowPixmap::takeReadText()
{
    // A drag over the lines goes on on the layer it began on.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        m_takeReadText.start();
        return;
    }
    ZorOcr::TextBlockList read = m_readText;
    const QVector<LinesToRead> parts = m_readingLines;
    m_readText = ZorOcr::TextBlockList();
    m_readingLines.clear();
    if (read.blocks.size() != parts.size())
        return; // not an answer to these lines: they stay unread
    for (int k = 0; k < parts.size(); ++k) {
        if (read.blocks.at(k).textLines.size() != parts.at(k).lines.size())
            return;
    }
    const double ratio = windowData().getDouble(QString::fromLatin1(kImageDevicePixelRatio), 1.0);
    read.scaleCoordinates(ratio > 1 ? 1.0 / ratio : 1.0);
    ZorOcr::TextBlockList merged = m_ocrResult;
    merged.lang = read.lang;
    QVector<int> removed;
    for (int k = 0; k < parts.size(); ++k) {
        const LinesToRead &part = parts.at(k);
        ZorOcr::TextBlock &block = merged.blocks[part.block];
        const bool whole = part.lines.size() == block.textLines.size();
        if (whole)
            block = read.blocks.at(k);
        // Lines that could not be read go, as a whole reading drops them.
        for (int j = part.lines.size() - 1; j >= 0; --j) {
            const int index = whole ? j : part.lines.at(j);
            const ZorOcr::TextLine &line = read.blocks.at(k).textLines.at(j);
            if (line.recognitionSucceeded && !line.text.isEmpty())
                block.textLines[index] = line;
            else
                block.textLines.removeAt(index);
        }
        block.recognitionSucceeded = !hasUnreadLine(block);
        if (block.textLines.isEmpty())
            removed.append(part.block);
    }
    std::sort(removed.begin(), removed.end());
    for (int i = removed.size() - 1; i >= 0; --i)
        merged.blocks.removeAt(removed.at(i));

    OcrTextLayerItem::SelectionGesture gesture;
    QJsonObject marks;
    // The menu over the selection opens as it did, or as it would have had
    // the selected text been read.
    bool menu = false;
    if (m_textLayer && m_textLayer->recognitionItem()) {
        gesture = m_textLayer->recognitionItem()->selectionGesture();
        marks = withoutBlocks(m_textLayer->exportHighlightData(), removed);
        menu = m_textLayer->recognitionItem()->isBubbleMenuOpen()
               || m_textLayer->getSelectedText(textLayout()).isEmpty();
    }
    const QList<std::function<void()>> steps = m_afterReading;
    m_afterReading.clear();
    applyOcrResult(merged);
    if (!marks.isEmpty()) {
        setOcrTextHighlightData(marks);
        if (m_textLayer)
            m_textLayer->loadHighlightData(marks);
    }
    if (m_textLayer && m_textLayer->recognitionItem())
        m_textLayer->recognitionItem()->replaySelectionGesture(gesture, menu);
    for (const std::function<void()> &step : steps)
        step();
    refreshWaitMark();
    // The rest of the text follows the part the pointer wanted first, for
    // a use that may come: nobody waits for it yet.
    if (isTextUnread())
        startReadingText(QPointF(qQNaN(), qQNaN()), TextWanted::Unasked);
}

void PinWindowPixmap::setOcrResult(const ZorOcr::TextBlockList &list)
{
    // A result from elsewhere replaces the lines being read.
    dropTextReading();
    applyOcrResult(list);
}

void PinWindowPixmap::applyOcrResult(const ZorOcr::TextBlockList &list)
{
    m_textLayer.reset();
    m_ocrResult = list;
    const double ratio = windowData().getDouble(QString::fromLatin1(kImageDevicePixelRatio), 1.0);
    m_ocrResult.scaleCoordinates(ratio > 1 ? 1.0 / ratio : 1.0);
    m_ocrHighlights = QJsonObject();
    keepOcrDocument(true);
    showOcrResult();
}

void PinWindowPixmap::keepOcrDocument(bool changed)
{
    windowData().setJsonObjectMaker(QString::fromLatin1(kOcrTextJson), [result = m_ocrResult, highlights = m_ocrHighlights] {
        QJsonObject document = result.toJson();
        if (!highlights.isEmpty())
            document.insert(kHighlightData, highlights);
        return document;
    }, changed);
}

void PinWindowPixmap::showOcrResult()
{
    if (m_ocrResult.blocks.isEmpty() && m_ocrResult.lang.isEmpty())
        return;
    refreshTextLayer();
    if (m_textLayer && m_textLayer->isRecognitionLayer() && m_pixmapData && !isTextUnread()) {
        const QString text = m_textLayer->getAllText(textLayout());
        if (m_pixmapData->value(QStringLiteral("OcrResult")).toString() != text)
            m_pixmapData->setValue(QStringLiteral("OcrResult"), text);
    }
    const QString selectable = QString::fromLatin1(kOcrTextSelectable);
    if (!windowData().contains(selectable))
        windowData().setBool(selectable, gSet.pinDefalutTextSelectable);
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerManual), !windowData().getBool(selectable));
}

void PinWindowPixmap::detectTextOnItsOwn()
{
    // Unasked recognition stays quiet where the chosen language has no model.
    if (getOcrLanguageInfo().isDownloaded())
        m_idleRecognition.start();
}

QImage PinWindowPixmap::recognitionPicture()
{
    if (m_recognitionPicture.isNull()) {
        const QImage source = sourceImageForRecognition();
        m_recognitionPicture = source.format() == QImage::Format_RGB888
                                   ? source
                                   : source.convertToFormat(QImage::Format_RGB888);
        m_recognitionPicture.setDevicePixelRatio(source.devicePixelRatio());
    }
    m_dropRecognitionPicture.start();
    return m_recognitionPicture;
}

void PinWindowPixmap::keepRecognitionPictureAWhile()
{
    if (!m_recognitionPicture.isNull())
        m_dropRecognitionPicture.start();
}

void PinWindowPixmap::initIdleRecognition()
{
    m_dropRecognitionPicture.setSingleShot(true);
    m_dropRecognitionPicture.setInterval(kRecognitionPictureKeptMs);
    connect(&m_dropRecognitionPicture, &QTimer::timeout, this, [this] {
        // A reading that runs shares the pixels, so they cost nothing more
        // until it ends, which keeps them a while again.
        if (m_ocrObject || m_textReading)
            return;
        m_recognitionPicture = QImage();
        ScheduleMemoryPressureRelief(QStringLiteral("PinWindowPixmap recognition picture dropped"));
    });
    m_pointerAtPinning = QCursor::pos();
    m_waitMarkDelay.setSingleShot(true);
    m_waitMarkDelay.setInterval(kWaitMarkDelayMs);
    connect(&m_waitMarkDelay, &QTimer::timeout, this, &PinWindowPixmap::showWaitMark);
    m_takeReadText.setSingleShot(true);
    m_takeReadText.setInterval(kTakeReadTextRetryMs);
    connect(&m_takeReadText, &QTimer::timeout, this, &PinWindowPixmap::takeReadText);
    m_idleRecognition.setSingleShot(true);
    m_idleRecognition.setInterval(kIdleBeforeRecognitionMs);
    connect(&m_idleRecognition, &QTimer::timeout, this, [this] {
        // Still being moved, resized or pressed: wait for the next rest.
        if (isMovingOrResizing() || QGuiApplication::mouseButtons() != Qt::NoButton) {
            m_idleRecognition.start();
            return;
        }
        const ZorOcr::OcrLanguageInfo info = getOcrLanguageInfo();
        if (info.isDownloaded())
            detectText(info, Reading::Unasked);
    });
}

void PinWindowPixmap::restoreOcrResult()
{
    const QString selectable = QString::fromLatin1(kOcrTextSelectable);
    const bool enabled = windowData().getBool(selectable, gSet.pinDefalutTextSelectable);
    windowData().setBool(selectable, enabled);
    if (!enabled)
        addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerManual), true);
    if (isDisplayRoiMode() && !gSet.pinTextSelectableInRoiMode)
        addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerRoiMode), true);
    const ZorOcr::OcrLanguageInfo language = getOcrLanguageInfo();
    const QJsonObject stored = windowData().getJsonObject(QString::fromLatin1(kOcrTextJson));
    const ZorOcr::TextBlockList list = ZorOcr::TextBlockList::fromJson(stored);
    m_ocrHighlights = stored.value(kHighlightData).toObject();
    if (!list.lang.isEmpty() && list.lang == language.languageCode) {
        m_ocrResult = list;
        keepOcrDocument(false);
        showOcrResult();
        return;
    }
    if (enabled)
        detectTextOnItsOwn();
}

int PinWindowPixmap::getOcrState() const
{
    if (isRecognising())
        return 1;
    if (!m_ocrResult.blocks.isEmpty())
        return 2;
    return m_ocrResult.lang.isEmpty() ? 0 : 3;
}

void PinWindowPixmap::refreshTextLayer()
{
    if (!m_item)
        return;
    if (windowData().getInt(QString::fromLatin1(kImageDisplayMode)) == 1) {
        if (m_textLayer && !m_textLayer->isRecognitionLayer()
            && m_textLayer->languageCode() == m_translateResult.lang)
            return;
        m_textLayer.reset();
        if (m_translateResult.blocks.isEmpty())
            return;
        m_textLayer = std::make_unique<ZorFloatTextLayerItem>(m_translateResult, this, m_item);
        refreshOcrLayerVisual();
        return;
    }
    if (m_textLayer && m_textLayer->isRecognitionLayer() && m_textLayer->languageCode() == m_ocrResult.lang)
        return;
    m_textLayer.reset();
    if (m_ocrResult.blocks.isEmpty())
        return;
    m_textLayer = std::make_unique<ZorFloatTextLayerItem>(m_ocrResult, this, m_item);
    m_textLayer->setHighlightDataChangedCallback(
        [this] { setOcrTextHighlightData(m_textLayer->exportHighlightData()); });
    m_textLayer->setBubbleMenuCloseButtonClickedCallback([this] { handleBubbleMenuCloseButtonClick(); });
    const QJsonObject highlights = getOcrTextHighlightData();
    if (!highlights.isEmpty())
        m_textLayer->loadHighlightData(highlights);
    refreshOcrLayerVisual();
}

void PinWindowPixmap::refreshOcrLayerVisual()
{
    if (m_textLayer)
        m_textLayer->GraphicItem()->setVisible(m_hideOcrLayerReasons.isEmpty());
}

void PinWindowPixmap::addHideOcrLayerReason(const QString &reason, bool add)
{
    if (add)
        m_hideOcrLayerReasons.insert(reason);
    else
        m_hideOcrLayerReasons.remove(reason);
    refreshOcrLayerVisual();
}

void PinWindowPixmap::setMarkEnable(bool enable)
{
    PinWindow::setMarkEnable(enable);
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerMark), enable);
}

void PinWindowPixmap::onDisplayModeApplied(int mode)
{
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerRoiMode), mode == 1 && !gSet.pinTextSelectableInRoiMode);
}

void PinWindowPixmap::setTextSelectable(bool enable)
{
    if (m_ocrObject)
        return;
    const QString selectable = QString::fromLatin1(kOcrTextSelectable);
    if (m_ocrResult.blocks.isEmpty() && enable) {
        if (m_ocrResult.lang.isEmpty()) {
            showTips(tr("Recognizing text..."));
            windowData().setBool(selectable, true);
            detectText(getOcrLanguageInfo());
        } else {
            showTips(tr("No text detected"));
        }
        return;
    }
    windowData().setBool(selectable, enable);
    addHideOcrLayerReason(QString::fromLatin1(kHideOcrLayerManual), !enable);
}

bool PinWindowPixmap::isTextSelectable() const
{
    return windowData().getBool(QString::fromLatin1(kOcrTextSelectable), gSet.pinDefalutTextSelectable);
}

bool PinWindowPixmap::hasTextAt(const QPoint &viewportPos) const
{
    return m_textLayer && view() && m_textLayer->hasTextAt(view()->mapToScene(viewportPos));
}

void PinWindowPixmap::clearTextSelection()
{
    if (m_textLayer && m_textLayer->hasSelectedText()) {
        m_textLayer->closeBubbleMenu();
        m_textLayer->clearSelectedArea();
    }
}

bool PinWindowPixmap::selectAllText()
{
    if (!m_textLayer && isRecognising() && isTextSelectable() && m_hideOcrLayerReasons.isEmpty()) {
        // The lines are not found yet: found for the user now, and all
        // selected as they come.
        readForTheUser(Reading::TextNow);
        m_selectAllWaits = true;
        refreshWaitMark();
        return true;
    }
    if (!m_textLayer || !m_textLayer->GraphicItem()->isVisible())
        return false;
    m_textLayer->selectedAllText();
    if (isTextUnread())
        startReadingText();
    return true;
}

void PinWindowPixmap::copyFloatSelectedText()
{
    if (!m_textLayer || deferUntilTextRead([this] { copyFloatSelectedText(); }, true))
        return;
    m_textLayer->closeBubbleMenu();
    const QString text = m_textLayer->getSelectedText(textLayout());
    if ((gSet.systemCopyTextConfirmation & kConfirmSelectedText) && m_textLayer->isRecognitionLayer()) {
        OcrConfirmedDialogParam param;
        param.text = text;
        param.showLanguage = true;
        showOcrConfirmedDialog(param, kConfirmSelectedText, false);
        return;
    }
    ClipSetText(text);
    OcrConfirmedDialog::showCopySuccessToast();
}

void PinWindowPixmap::copyFloatAllText()
{
    if (!m_textLayer || deferUntilTextRead([this] { copyFloatAllText(); }))
        return;
    m_textLayer->closeBubbleMenu();
    if ((gSet.systemCopyTextConfirmation & kConfirmAllText) && m_textLayer->isRecognitionLayer()) {
        OcrConfirmedDialogParam param;
        param.ocrResult = m_ocrResult;
        param.image = sourceImageForRecognition();
        param.languageCode = m_ocrResult.lang;
        param.layoutType = gSet.systemOcrLayout;
        param.showLanguage = true;
        showOcrConfirmedDialog(param, kConfirmAllText, true);
        return;
    }
    ClipSetText(m_textLayer->getAllText(textLayout()));
    OcrConfirmedDialog::showCopySuccessToast();
}

void PinWindowPixmap::copyOcrText()
{
    switch (getOcrState()) {
    case 1:
    case 0:
        actionOcr()->trigger();
        return;
    case 3:
        return;
    default:
        break;
    }
    if (!m_textLayer) {
        qWarning() << "[PinWindowPixmap::copyOcrText] OCR text layer is unavailable";
        showTips(tr("No Text"));
        return;
    }
    if (deferUntilTextRead([this] { copyOcrText(); }))
        return;
    copyWithTip(
        [this] {
            if (m_textLayer->hasSelectedText())
                copyFloatSelectedText();
            else
                copyFloatAllText();
        },
        tr("Copy Detected Text"));
}

void PinWindowPixmap::onDefaultCopy()
{
    if (m_textLayer && m_textLayer->hasSelectedText()) {
        copyFloatSelectedText();
        return;
    }
    if (m_selectAllWaits) {
        // The text the select all waits for is what is copied.
        m_copyWaits = true;
        refreshWaitMark();
        return;
    }
    // The picture with its clip metadata, as "Copy Image" copies it.
    actionCopyImage()->trigger();
}

void PinWindowPixmap::onMouseActionCopyText(int code, QMouseEvent *)
{
    if (QAction *plain = actionCopyPlainText()) {
        plain->trigger();
        return;
    }
    if (!m_textLayer) {
        showTips(tr("No Text"));
        return;
    }
    if (deferUntilTextRead([this, code] { onMouseActionCopyText(code, nullptr); }))
        return;
    if (m_textLayer->hasSelectedText()) {
        ClipSetText(m_textLayer->getSelectedText(textLayout()));
        showTips(tr("Copy Selected Text"));
    } else {
        ClipSetText(m_textLayer->getAllText(textLayout()));
        showTips(tr("Copy All Text"));
    }
}

QPixmap PinWindowPixmap::getExportPixmap(bool rawSize)
{
    const bool hideMask = m_textLayer && m_textLayer->hasSelectedText();
    if (hideMask)
        m_textLayer->setHideSelectionMask(true);
    const QPixmap picture = PinWindow::getExportPixmap(rawSize);
    if (hideMask)
        m_textLayer->setHideSelectionMask(false);
    return picture;
}

QJsonObject PinWindowPixmap::getOcrTextHighlightData() const
{
    const QString key = QString::fromLatin1(kOcrTextJson);
    if (!windowData().contains(key)) {
        qWarning() << "getOcrTextHighlightData without ocr data";
        return {};
    }
    return m_ocrHighlights;
}

void PinWindowPixmap::setOcrTextHighlightData(const QJsonObject &data)
{
    const QString key = QString::fromLatin1(kOcrTextJson);
    if (!windowData().contains(key)) {
        qWarning() << "setOcrTextHighlightData without ocr data";
        return;
    }
    if (data == m_ocrHighlights)
        return;
    m_ocrHighlights = data;
    keepOcrDocument(true);
}

void PinWindowPixmap::showOcrConfirmedDialog(const OcrConfirmedDialogParam &param, int flag, bool connectResult)
{
    OcrConfirmedDialog *dialog = CreateConfiguredOcrConfirmedDialog(param, nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (connectResult)
        connect(dialog, &OcrConfirmedDialog::sigRecognitionFinished, this, &PinWindowPixmap::setOcrResult);
    connect(dialog, &OcrConfirmedDialog::sigCloseSourcePinRequested, this, &PinWindowPixmap::closePinNoConfirm);
    connect(dialog, &QDialog::finished, dialog, [dialog, flag] {
        if (dialog->isDirectCopyOnNextTime())
            ConfStorage::instance()->set<int>(kConfirmationSetting, gSet.systemCopyTextConfirmation & ~flag);
    });
    showAbovePin(dialog);
}

void PinWindowPixmap::handleBubbleMenuCloseButtonClick()
{
    const QString noAsk = QStringLiteral("BubbleMenu.CloseNoAsk");
    if (LocalStorage.contains(noAsk) && !LocalStorage.get(noAsk, true).toBool())
        return;
    QTimer::singleShot(50, this, [this, noAsk] {
        ZorMsgBox box(this);
        box.setTitle(tr("Tip"));
        box.setMessage(tr("Do you want to stop displaying text menus in the future?"));
        box.setButton(ZorMsgBox::Cancel, tr("Continue to show"), ZorMsgBox::Normal);
        box.setButton(ZorMsgBox::Confirm, tr("Don't show again"), ZorMsgBox::Danger);
        box.setNotAskAgainVisible(true);
        box.setNotAskAgainText(tr("Don't ask again"));
        const bool stop = box.exec() == 1;
        if (box.isNotAskAgainChecked()) {
            LocalStorage.set(noAsk, false);
            LocalStorage.save();
        }
        if (stop) {
            ConfStorage::instance()->set<bool>(QStringLiteral("Pin.Image.ShowTextPopupMenu"), false);
            ZorTrack::instance()->trackEvent(QStringLiteral("DontShowTextMenu"), QJsonObject());
        }
    });
}

QAction *PinWindowPixmap::actionOcr()
{
    if (!m_actionOcr) {
        m_actionOcr = new QAction(this);
        connect(m_actionOcr, &QAction::triggered, this, [this] {
            clearOcrObject();
            OcrConfirmedDialogParam param;
            param.image = sourceImageForRecognition();
            param.languageCode = getOcrLanguageInfo().languageCode;
            param.showLanguage = true;
            showOcrConfirmedDialog(param, kConfirmAllText, true);
        });
    }
    m_actionOcr->setText(m_ocrObject ? tr("Detecting Text") : tr("Detect Text"));
    return m_actionOcr;
}

QAction *PinWindowPixmap::actionOcrCopy()
{
    if (!m_actionOcrCopy) {
        m_actionOcrCopy = new QAction(tr("Copy Selected Text"), this);
        connect(m_actionOcrCopy, &QAction::triggered, this, &PinWindowPixmap::copyFloatSelectedText);
    }
    return m_actionOcrCopy;
}

QAction *PinWindowPixmap::actionOcrSelectAll()
{
    if (!m_actionOcrSelectAll) {
        m_actionOcrSelectAll = new QAction(tr("Copy All Text"), this);
        addHotkeyTipsToAction(m_actionOcrSelectAll, 59, QString());
        connect(m_actionOcrSelectAll, &QAction::triggered, this, &PinWindowPixmap::copyFloatAllText);
    }
    return m_actionOcrSelectAll;
}

QAction *PinWindowPixmap::actionOcrSelectable()
{
    if (!m_actionOcrSelectable) {
        m_actionOcrSelectable = new QAction(tr("Text Selectable"), this);
        m_actionOcrSelectable->setCheckable(true);
        addHotkeyTipsToAction(m_actionOcrSelectable, 12, QStringLiteral("Image"));
        connect(m_actionOcrSelectable, &QAction::triggered, this, &PinWindowPixmap::setTextSelectable);
    }
    m_actionOcrSelectable->setChecked(windowData().getBool(QString::fromLatin1(kOcrTextSelectable), true));
    return m_actionOcrSelectable;
}
