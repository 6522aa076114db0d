// Writes the paragraph model's training samples: the graphs of drawn pages
// with every edge's answer, as JSON, one page per line.
//   zor_paragraph_samples <detection model> <seed> <first page> <pages> <out.jsonl>
// Each line: {"nodes": [[3]...], "edges": [[u, v]...], "base": [[2]...],
// "adv": [[17]...], "same": [0/1 per edge], "paragraphs": [per line]}.
//   zor_paragraph_samples --measure <detection model> <paragraph model> <seed> <first page> <pages> <threshold>...
// Groups the pages' lines with the paragraph model at each clustering
// threshold and prints, per threshold, the pairs of lines in one paragraph
// (true, found, both) on documents and on screens:
//   <threshold> <true> <found> <both> <true> <found> <both>

#include "zorocrparagraphsamples.h"

#include "zormodelrunner.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QJsonArray rows(const QVector<QVector<float>> &values)
{
    QJsonArray out;
    for (const QVector<float> &row : values) {
        QJsonArray r;
        for (float v : row)
            r.append(double(v));
        out.append(r);
    }
    return out;
}

// Pairs of lines in one paragraph, by the truth and as grouped at each
// threshold, on documents and on screens.
int measure(const QString &detection, const QString &paragraphModel, quint32 seed, int first, int count,
            const QVector<float> &thresholds)
{
    ZorOcr::ParagraphModelParams params;
    params.modelPath = paragraphModel;
    QVector<ZorOcrParagraphSamples::PairCounts> counts(thresholds.size() * 2);
    for (int index = first; index < first + count; ++index) {
        const ZorOcrParagraphSamples::Sample sample =
            ZorOcrParagraphSamples::read(ZorOcrParagraphPages::page(seed, index), detection);
        if (sample.graph.edges.isEmpty())
            continue;
        ZorOcr::ParagraphOnnxResult result = ZorOcr::RunParagraphOnnx(sample.graph, params);
        result.hasClusteringThreshold = true;
        for (int t = 0; t < thresholds.size(); ++t) {
            result.clusteringThreshold = thresholds.at(t);
            ZorOcrParagraphSamples::countPairs(sample.paragraphs,
                                               ZorOcr::BuildParagraphGroups(sample.graph, result, params),
                                               counts[t * 2 + (ZorOcrParagraphPages::isScreen(index) ? 1 : 0)]);
        }
    }
    for (int t = 0; t < thresholds.size(); ++t) {
        const ZorOcrParagraphSamples::PairCounts &d = counts.at(t * 2), &s = counts.at(t * 2 + 1);
        printf("%g %lld %lld %lld %lld %lld %lld\n", double(thresholds.at(t)), d.truePairs, d.foundPairs, d.bothPairs,
               s.truePairs, s.foundPairs, s.bothPairs);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc >= 8 && QByteArray(argv[1]) == "--measure") {
        QVector<float> thresholds;
        for (int i = 7; i < argc; ++i)
            thresholds.append(QByteArray(argv[i]).toFloat());
        const int status = measure(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                   QByteArray(argv[4]).toUInt(), QByteArray(argv[5]).toInt(),
                                   QByteArray(argv[6]).toInt(), thresholds);
        ZorModelRunner::releaseFreedMemory();
        return status;
    }
    if (argc != 6) {
        fprintf(stderr, "usage: zor_paragraph_samples <detection model> <seed> <first page> <pages> <out.jsonl>\n"
                        "       zor_paragraph_samples --measure <detection model> <paragraph model> <seed> <first page>"
                        " <pages> <threshold>...\n");
        return 2;
    }
    const QString model = QString::fromLocal8Bit(argv[1]);
    const quint32 seed = QByteArray(argv[2]).toUInt();
    const int first = QByteArray(argv[3]).toInt(), count = QByteArray(argv[4]).toInt();
    QFile out(QString::fromLocal8Bit(argv[5]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fprintf(stderr, "zor_paragraph_samples: cannot write %s\n", argv[5]);
        return 1;
    }
    for (int index = first; index < first + count; ++index) {
        const ZorOcrParagraphSamples::Sample sample =
            ZorOcrParagraphSamples::read(ZorOcrParagraphPages::page(seed, index), model);
        QJsonArray edges, same, paragraphs;
        for (const QPair<int, int> &edge : sample.graph.edges) {
            edges.append(QJsonArray{ edge.first, edge.second });
            same.append(sample.paragraphs.at(edge.first) == sample.paragraphs.at(edge.second) ? 1 : 0);
        }
        for (int p : sample.paragraphs)
            paragraphs.append(p);
        const QJsonObject page{ { "nodes", rows(sample.graph.nodeFeatures) }, { "edges", edges },
                                { "base", rows(sample.graph.baseEdgeFeatures) },
                                { "adv", rows(sample.graph.advEdgeFeatures) }, { "same", same },
                                { "paragraphs", paragraphs } };
        out.write(QJsonDocument(page).toJson(QJsonDocument::Compact) + '\n');
    }
    ZorModelRunner::releaseFreedMemory();
    return 0;
}
