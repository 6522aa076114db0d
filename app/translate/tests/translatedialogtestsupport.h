#pragma once

// Pieces the image-mode translation window tests share: recognised blocks
// made by hand, a recogniser that answers with them, a page to translate and
// the service's v3 answers.

#include "zortranslaterecognizer.h"
#include "translatetestsupport.h"

#include <zornetwork.h>

#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <algorithm>

// The AI translation endpoints on a local server, signed in at once.
inline void registerAiTranslationEndpoints(const QString &base)
{
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new TestTokenProvider(parent); });
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TranslateImageAI"),
                                             {base + QStringLiteral("/api2/ai/translate/image"), true, {}, {}});
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TranslateTextAI"),
                                             {base + QStringLiteral("/api2/ai/translate/text"), true, {}, {}});
}

inline ZorOcr::TextBox rectBox(const QRectF &r)
{
    return ZorOcr::TextBox({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

inline ZorOcr::TextBlockList blockList(const QList<ZorOcr::TextBlock> &blocks)
{
    ZorOcr::TextBlockList list;
    list.blocks = blocks;
    return list;
}

inline ZorOcr::TextBlock textBlock(const QRectF &rect, const QString &text)
{
    ZorOcr::TextBlock block;
    block.box = rectBox(rect);
    block.recognitionSucceeded = true;
    ZorOcr::TextLine line;
    line.text = text;
    line.box = rectBox(rect);
    const double step = rect.width() / std::max(1, int(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        line.leftPos << float(rect.left() + i * step);
        line.rightPos << float(rect.left() + (i + 1) * step - 1);
        line.centerPos << float(rect.left() + (i + 0.5) * step);
        line.scores << 0.9f;
    }
    line.recognitionSucceeded = true;
    block.textLines << line;
    return block;
}

// Answers every segment with the blocks it was made with, after the caller
// has connected.
class CannedRecognizer : public TranslateSegmentRecognizer
{
public:
    CannedRecognizer(ZorOcr::TextBlockList blocks, const QString &error, QObject *parent)
        : TranslateSegmentRecognizer(parent)
        , m_blocks(std::move(blocks))
    {
        QTimer::singleShot(0, this, [this, error] {
            if (error.isEmpty())
                emit sigFinished();
            else
                emit sigFailed(error);
        });
    }
    ZorOcr::TextBlockList blocks() const override { return m_blocks; }

private:
    ZorOcr::TextBlockList m_blocks;
};

inline QImage pageImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(20, 20, 400, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Hello world"));
    painter.drawText(QRect(20, 110, 200, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("12345"));
    return image;
}

inline QJsonObject okBlock(const QString &id, const QString &type, const QString &source, const QString &translated)
{
    return {{"id", id}, {"type", type}, {"status", "ok"}, {"sourceText", source}, {"translatedText", translated}};
}

inline QByteArray v3Answer(const QJsonArray &blocks, const QString &dstLang = QStringLiteral("zh-cn"))
{
    return QJsonDocument(QJsonObject{{"version", "v3"}, {"srcLang", "en"}, {"dstLang", dstLang}, {"blocks", blocks}})
        .toJson();
}
