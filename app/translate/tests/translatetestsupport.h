#pragma once

// Pieces the translation tests share: a token provider that answers at once,
// the answers of an engine, committed fixtures and a small PNG.

#include "zortranslateengine.h"
#include "zorfakejwtprovider.h"

#include <zornetworkinterfacefetchjwt.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "zortesttime.h"

using TestTokenProvider = ZorFakeJwtProvider;

struct EngineAnswers
{
    explicit EngineAnswers(TranslateEngine *engine)
        : text(engine, &TranslateEngine::sigTranslateTextFinished)
        , image(engine, &TranslateEngine::sigTranslateImageFinished)
        , error(engine, &TranslateEngine::sigTranslateError)
    {
    }
    int count() const { return text.count() + image.count() + error.count(); }
    bool wait() { return QTest::qWaitFor([this] { return count() > 0; }, zorTestCeiling(15000)); }
    QString errorText() const { return error.isEmpty() ? QString() : error.first().first().toString(); }

    QSignalSpy text;
    QSignalSpy image;
    QSignalSpy error;
};

inline QByteArray testFixture(const QString &name)
{
    QFile file(QStringLiteral(ZORBEL_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray smallPng(QColor colour)
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(colour);
    return encodedImage(image, "PNG");
}
