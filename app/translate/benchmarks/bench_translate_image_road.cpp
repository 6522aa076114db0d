// An image translated as a user does it: a 1200x720 page of text in the
// translation window, recognised by the real models, sent to a stand-in
// service on 127.0.0.1, and the time from the service's reply to the first
// paint of the image pane that shows the translated blocks.

#include "bench_translate_roads.h"

#include "zorfakejwtprovider.h"
#include "zorimagetranslateresultwidget.h"
#include "zortesthttpserver.h"
#include "zortranslatedialog.h"
#include "zortranslatelanguage.h"

#include <zorlocalstorage.h>
#include <zornetwork.h>
#include <zorocrmodels.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QSize kPageSize(1200, 720);

const char *const kSentences[] = {
    "The quarterly report shows a steady rise in orders from the northern region.",
    "Please restart the application after installing the latest update package.",
    "Our support team answers most questions within one working day.",
    "Select the area you want to capture and press the shortcut again.",
    "Meeting notes are shared with every participant after the call ends.",
    "The warehouse will be closed for inventory on the last Friday of the month.",
};

// Two columns of paragraphs, 15 px text, as a document screenshot shows it.
QImage documentPage()
{
    QImage image(kPageSize, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 248));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    int line = 0;
    for (int column = 0; column < 2; ++column) {
        for (int y = 24; y + 20 < kPageSize.height(); y += 26, ++line) {
            if (line % 7 == 6)
                continue; // a paragraph break
            const QString text = QString::fromLatin1(kSentences[line % 6]).left(line % 3 == 2 ? 42 : 80);
            painter.drawText(QRect(24 + column * 600, y, 560, 22), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    return image;
}

// The v3 answer for every block of an image request, each text a little
// longer in translation, as German is.
QByteArray imageAnswer(const QByteArray &requestBody)
{
    QJsonArray blocks;
    for (const QJsonValue &value : QJsonDocument::fromJson(requestBody).object().value("blocks").toArray()) {
        const QJsonObject item = value.toObject();
        const QString source =
            item.value("type").toString() == QLatin1String("text") ? item.value("text").toString() : "12345";
        blocks.append(QJsonObject{{"id", item.value("id")},
                                  {"type", item.value("type")},
                                  {"status", "ok"},
                                  {"sourceText", source},
                                  {"translatedText", QStringLiteral("Übersetzt: ") + source}});
    }
    return QJsonDocument(QJsonObject{{"version", "v3"}, {"srcLang", "en-us"}, {"dstLang", "de-de"}, {"blocks", blocks}})
        .toJson();
}

// Marks the first paint that shows translated blocks, once it has ended.
class PaintWatch : public QObject
{
public:
    PaintWatch(ImageTranslateResultWidget *view, QElapsedTimer *clock) : m_view(view), m_clock(clock)
    {
        view->viewport()->installEventFilter(this);
    }
    qint64 paintedAt = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && paintedAt < 0 && !m_view->blockList().isEmpty() && !m_queued) {
            m_queued = true;
            // Runs when this paint (and the frame it belongs to) is done.
            QTimer::singleShot(0, this, [this] { paintedAt = m_clock->elapsed(); });
        }
        return false;
    }

private:
    ImageTranslateResultWidget *m_view;
    QElapsedTimer *m_clock;
    bool m_queued = false;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int imageResultRun(int rounds)
{
    LocalStorage.init(QDir::temp().filePath(QStringLiteral("bench_translate_view_local.ini")));
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    QElapsedTimer clock;
    clock.start();
    qint64 repliedAt = -1;
    int blockCount = 0;
    ZorTestHttpServer server;
    if (!server.listen())
        return 2;
    server.setHandler([&](const ZorTestHttpRequest &request) {
        const QByteArray answer = imageAnswer(request.body);
        blockCount = QJsonDocument::fromJson(request.body).object().value("blocks").toArray().size();
        repliedAt = clock.elapsed();
        return ZorTestHttpResponse::json(answer);
    });
    ZorNetwork::instance()->registerFetchJWTInterface([](QObject *parent) { return new ZorFakeJwtProvider(parent); });
    ZorNetwork::instance()->registerEndpoint(QStringLiteral("TranslateImageAI"),
                                             {server.url(QStringLiteral("/api2/ai/translate/image")), true, {}, {}});

    const ZorOcr::ModelParams files = ZorOcr::getModelParams(QStringLiteral("en-us"));
    const QDir models(QStringLiteral(ZOR_OCR_MODEL_DIR));
    ZorTranslateDialog::ImageParams params;
    params.image = documentPage();
    params.targetLanguage = QStringLiteral("de-de");
    params.ocrParams.lang = QStringLiteral("en-us");
    params.ocrParams.detParams.modelPath = models.filePath(files.detModelFileName);
    params.ocrParams.recParams.modelPath = models.filePath(files.recModelFileName);

    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        repliedAt = -1;
        QPointer<ZorTranslateDialog> dialog = new ZorTranslateDialog(params);
        dialog->resize(1400, 800);
        dialog->show();
        PaintWatch watch(dialog->imageResultView(), &clock);
        const qint64 opened = clock.elapsed();
        while (watch.paintedAt < 0 && clock.elapsed() - opened < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (watch.paintedAt < 0 || repliedAt < 0) {
            std::printf("image road: no painted result within 60 s\n");
            delete dialog;
            return 2;
        }
        times.push_back(double(watch.paintedAt - repliedAt));
        std::printf("image road, round %d: %d blocks, recognition and request %lld ms, reply to painted result "
                    "%lld ms\n",
                    round + 1, blockCount, static_cast<long long>(repliedAt - opened),
                    static_cast<long long>(watch.paintedAt - repliedAt));
        std::fflush(stdout);
        if (round == 0 && qEnvironmentVariableIsSet("ZORBEL_TEST_ARTIFACTS")) {
            const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
            QDir().mkpath(folder);
            dialog->grab().save(QDir(folder).filePath(QStringLiteral("bench-translate-image-road.png")));
            dialog->imageResultView()->renderResultImage().save(
                QDir(folder).filePath(QStringLiteral("bench-translate-image-road-result.png")));
        }
        delete dialog;
        QApplication::processEvents();
    }
    // The first round starts with nothing cached in the process: the target
    // holds for the slowest.
    const double slowest = *std::max_element(times.begin(), times.end());
    std::printf("image road: %dx%d page, reply to painted result over %d rounds: median %.0f ms, slowest %.0f ms "
                "(target <= 300: %s)\n",
                kPageSize.width(), kPageSize.height(), rounds, median(times), slowest,
                slowest <= 300 ? "met" : "MISSED");
    return slowest <= 300 ? 0 : 1;
}
