#include "zorocrmodels.h"
#include "zorocrparagraph_p.h"

#include "zormodelrunner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <stdexcept>

namespace ZorOcr {

namespace {

QVector<float> flattenFeatureRows(const QVector<QVector<float>> &rows, int width, const char *name)
{
    QVector<float> flat;
    flat.reserve(rows.size() * width);
    for (const QVector<float> &row : rows) {
        if (row.size() != width)
            throw std::runtime_error(std::string(name) + " width mismatch");
        flat += row;
    }
    return flat;
}

QByteArray modelBytes(const QString &path)
{
    if (path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive))
        return getDecFileData(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void readThreshold(const QMap<QString, QString> &metadata, ParagraphOnnxResult &result)
{
    const QString direct = metadata.value(QStringLiteral("clustering_threshold"));
    bool ok = false;
    const float value = direct.toFloat(&ok);
    if (!direct.isEmpty() && ok) {
        result.hasClusteringThreshold = true;
        result.clusteringThreshold = value;
        return;
    }
    const QString metrics = metadata.value(QStringLiteral("paragraph_metrics_json"));
    if (metrics.isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(metrics.toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    for (const char *key : { "clustering_threshold", "threshold" }) {
        if (object.contains(QLatin1String(key))) {
            result.hasClusteringThreshold = true;
            result.clusteringThreshold = float(object.value(QLatin1String(key)).toDouble(0.0));
            return;
        }
    }
}

bool readProbabilityFlag(const QMap<QString, QString> &metadata, const QVector<float> &scores)
{
    const QString flag = metadata.value(QStringLiteral("paragraph_output_is_probability"));
    if (!flag.isEmpty()) {
        const QString value = flag.trimmed().toLower();
        return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes");
    }
    const QString name = metadata.value(QStringLiteral("paragraph_output_name"));
    if (!name.isEmpty())
        return name.contains(QLatin1String("probab"), Qt::CaseInsensitive);
    return std::all_of(scores.begin(), scores.end(), [](float s) { return s >= 0.0f && s <= 1.0f; });
}

using FeaturePairs = QVector<QPair<QVector<float>, QVector<float>>>;

float component(const QVector<float> &v, int index)
{
    return index < v.size() ? v.at(index) : 0.0f;
}

} // namespace

ParagraphOnnxResult RunParagraphOnnx(const ParagraphGraphInput &graph, const ParagraphModelParams &params)
{
    ParagraphOnnxResult result;
    if (graph.nodeFeatures.isEmpty() || graph.edges.isEmpty())
        return result;
    if (params.modelPath.isEmpty())
        throw std::runtime_error("Paragraph ONNX model path is empty");
    const QVector<float> nodes = flattenFeatureRows(graph.nodeFeatures, 3, "node_features");
    const QVector<float> base = flattenFeatureRows(graph.baseEdgeFeatures, 2, "base_edge_features");
    const QVector<float> advanced = flattenFeatureRows(graph.advEdgeFeatures, 17, "adv_edge_features");
    const QByteArray bytes = modelBytes(params.modelPath);
    if (bytes.isEmpty())
        throw std::runtime_error("Failed to load paragraph ONNX model data");

    QVector<qint64> edges;
    edges.reserve(graph.edges.size() * 2);
    for (const QPair<int, int> &edge : graph.edges)
        edges << edge.first << edge.second;
    ZorModelTensor inputs;
    inputs.addData({ qint64(graph.nodeFeatures.size()), 3 }, nodes);
    inputs.addData({ qint64(graph.edges.size()), 2 }, edges);
    inputs.addData({ qint64(graph.baseEdgeFeatures.size()), 2 }, base);
    inputs.addData({ qint64(graph.advEdgeFeatures.size()), 17 }, advanced);

    ZorModelRunner::Params call;
    call.modelData = bytes;
    call.metadataKeys = QStringList{ "clustering_threshold", "paragraph_metrics_json", "paragraph_output_name",
                                     "paragraph_output_is_probability" };
    call.inputTensors = { inputs };
    const ZorModelRunner::Result output = ZorModelRunner::getInstance()->inference(call);
    if (output.outputTensors.isEmpty())
        throw std::runtime_error("Paragraph ONNX output is invalid");
    QVector<qint64> shape;
    output.outputTensors.first().getFloatData(0, shape, result.edgeScores);
    if (result.edgeScores.isEmpty())
        throw std::runtime_error("Paragraph ONNX output must be float tensor");
    readThreshold(output.metadata, result);
    result.outputIsProbability = readProbabilityFlag(output.metadata, result.edgeScores);
    return result;
}

namespace ParagraphDetail {

bool CheckParagraphLinkFeatures(const FeaturePairs &features)
{
    if (features.isEmpty())
        return true;
    float stacked = 0, overlap = 0, gap = 0, offset = 0, centre = 0, deviation = 0, height = 0;
    for (const auto &pair : features) {
        stacked = std::max(stacked, component(pair.second, 8));
        overlap += component(pair.first, 1);
        gap += component(pair.second, 3);
        offset += std::abs(component(pair.second, 2));
        centre += component(pair.second, 5);
        deviation += component(pair.second, 7);
        height += component(pair.second, 14);
    }
    const float k = float(features.size());
    if (stacked >= 0.5f)
        return true;
    if (overlap / k >= 0.35f)
        return true;
    return overlap / k >= 0.15f && height / k <= 0.7884574f && gap / k <= 1.6f && offset / k <= 1.5f
        && centre / k <= 1.75f && deviation / k <= 2.5f;
}

bool SeparatedByBlankSpace(const FeaturePairs &features)
{
    if (features.isEmpty())
        return false;
    float gap = 0, stacked = 0;
    for (const auto &pair : features) {
        gap += component(pair.second, 3);
        stacked = std::max(stacked, component(pair.second, 8));
    }
    return stacked >= 0.5f && gap / float(features.size()) > kParagraphGapLimit;
}

QVector<QVector<int>> CutAtDeliberateBreaks(const QVector<QVector<int>> &groups,
                                            const QVector<ParagraphLineGeometry> &g)
{
    QVector<QVector<int>> result;
    for (const QVector<int> &group : groups) {
        const bool known = std::all_of(group.begin(), group.end(), [&g](int line) { return line >= 0 && line < g.size(); });
        if (group.size() < 2 || !known) {
            result.append(group);
            continue;
        }
        QVector<int> members = group;
        std::stable_sort(members.begin(), members.end(), [&g](int a, int b) {
            if (std::abs(g.at(a).centerAcross - g.at(b).centerAcross) > 1e-6f)
                return g.at(a).centerAcross < g.at(b).centerAcross;
            return g.at(a).minAlong < g.at(b).minAlong;
        });
        // Boxes side by side on one row (a line detection split at a wide
        // blank) are measured as the one line they are.
        struct Row
        {
            QVector<int> lines;
            float minAlong, maxAlong, minAcross, maxAcross;
        };
        QVector<Row> rows;
        float lo = FLT_MAX, hi = -FLT_MAX;
        QVector<float> heights;
        for (int line : members) {
            const ParagraphLineGeometry &l = g.at(line);
            lo = std::min(lo, l.minAlong);
            hi = std::max(hi, l.maxAlong);
            heights.append(l.lineHeight);
            if (!rows.isEmpty()) {
                Row &row = rows.last();
                const float overlap = std::min(row.maxAcross, l.maxAcross) - std::max(row.minAcross, l.minAcross);
                if (overlap >= 0.5f * std::min(row.maxAcross - row.minAcross, l.extentAcross)) {
                    row.lines.append(line);
                    row.minAlong = std::min(row.minAlong, l.minAlong);
                    row.maxAlong = std::max(row.maxAlong, l.maxAlong);
                    row.minAcross = std::min(row.minAcross, l.minAcross);
                    row.maxAcross = std::max(row.maxAcross, l.maxAcross);
                    continue;
                }
            }
            rows.append({ { line }, l.minAlong, l.maxAlong, l.minAcross, l.maxAcross });
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        const float height = heights.at(heights.size() / 2);
        const float room = kParagraphWrapSlackLimit * height;
        // Lines that start together (the first may be indented) end ragged
        // at the far side; otherwise (centred, or set to the far side) the
        // room a line leaves is shared by both of its ends.
        const bool startsTogether = std::all_of(rows.begin() + 1, rows.end(),
                                                [&](const Row &row) { return row.minAlong - lo <= height; });
        const auto slack = [&](const Row &row) {
            return startsTogether ? hi - row.maxAlong : ((hi - lo) - (row.maxAlong - row.minAlong)) / 2;
        };
        QVector<int> piece;
        for (int r = 0; r < rows.size(); ++r) {
            piece += rows.at(r).lines;
            const bool last = r == rows.size() - 1;
            if (last || slack(rows.at(r)) > room) {
                std::sort(piece.begin(), piece.end());
                result.append(piece);
                piece.clear();
            }
        }
    }
    return result;
}

} // namespace ParagraphDetail

namespace {

QVector<QVector<int>> singletons(int n)
{
    QVector<QVector<int>> groups;
    for (int i = 0; i < n; ++i)
        groups.append(QVector<int>{ i });
    return groups;
}

// Cuts a group where a line of a neighbouring group comes between two of its
// consecutive lines in reading order; then orders lines and groups to read.
QVector<QVector<int>> repairReadingOrder(const QVector<QVector<int>> &groups, const QVector<ParagraphLineGeometry> &g)
{
    const int m = g.size();
    if (groups.size() < 2 || m < 2)
        return groups;
    QVector<int> order(m);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&g](int a, int b) {
        if (std::abs(g.at(a).centerAcross - g.at(b).centerAcross) > 1e-6f)
            return g.at(a).centerAcross < g.at(b).centerAcross;
        if (std::abs(g.at(a).minAlong - g.at(b).minAlong) > 1e-6f)
            return g.at(a).minAlong < g.at(b).minAlong;
        return g.at(a).centerAlong < g.at(b).centerAlong;
    });
    QVector<int> position(m, 0);
    for (int p = 0; p < m; ++p)
        position[order.at(p)] = p;
    auto pos = [&](int line) { return line < m ? position.at(line) : m + line; };

    struct Box
    {
        float b[4] = { FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX };
    };
    QVector<Box> boxes(groups.size());
    for (int gi = 0; gi < groups.size(); ++gi) {
        for (int line : groups.at(gi)) {
            if (line >= m)
                continue;
            Box &box = boxes[gi];
            box.b[0] = std::min(box.b[0], g.at(line).minAlong);
            box.b[1] = std::max(box.b[1], g.at(line).maxAlong);
            box.b[2] = std::min(box.b[2], g.at(line).minAcross);
            box.b[3] = std::max(box.b[3], g.at(line).maxAcross);
        }
    }
    QVector<QVector<int>> neighbours(groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        for (int j = i + 1; j < groups.size(); ++j) {
            const float *a = boxes.at(i).b, *b = boxes.at(j).b;
            const float along = std::max(std::min(a[1], b[1]) - std::max(a[0], b[0]), 0.0f);
            const float shorter = std::max(std::min(a[1] - a[0], b[1] - b[0]), 0.000001f);
            const float across = std::max(std::min(a[3], b[3]) - std::max(a[2], b[2]), 0.0f);
            if (along / shorter >= 0.03f && across > 0.000001f) {
                neighbours[i].append(j);
                neighbours[j].append(i);
            }
        }
    }
    bool anyCut = false;
    QVector<QVector<int>> sortedMembers(groups.size()), cuts(groups.size());
    for (int gi = 0; gi < groups.size(); ++gi) {
        QVector<int> members = groups.at(gi);
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return pos(a) < pos(b); });
        sortedMembers[gi] = members;
        for (int k = 1; k < members.size(); ++k) {
            const int lo = pos(members.at(k - 1)), hi = pos(members.at(k));
            if (hi <= lo + 1)
                continue;
            const bool between = std::any_of(neighbours.at(gi).begin(), neighbours.at(gi).end(), [&](int other) {
                return std::any_of(groups.at(other).begin(), groups.at(other).end(), [&](int line) {
                    const int r = pos(line);
                    return lo < r && r < hi;
                });
            });
            if (between)
                cuts[gi].append(k);
        }
        anyCut = anyCut || !cuts.at(gi).isEmpty();
    }
    if (!anyCut)
        return groups;
    QVector<QVector<int>> result;
    for (int gi = 0; gi < groups.size(); ++gi) {
        const QVector<int> &members = sortedMembers.at(gi);
        int start = 0;
        for (int cut : cuts.at(gi) + QVector<int>{ members.size() }) {
            if (cut > start)
                result.append(members.mid(start, cut - start));
            start = cut;
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [&](const QVector<int> &a, const QVector<int> &b) { return pos(a.first()) < pos(b.first()); });
    return result;
}

} // namespace

QVector<QVector<int>> BuildParagraphGroups(const ParagraphGraphInput &graph, const ParagraphOnnxResult &result,
                                           const ParagraphModelParams &params, const QVector<int> &columnOfLine)
{
    const int n = graph.lines.size();
    if (n < 2 || !params.groupingEnabled || graph.edges.isEmpty() || result.edgeScores.isEmpty())
        return singletons(n);
    if (graph.edges.size() != result.edgeScores.size())
        throw std::runtime_error("Paragraph clustering input size mismatch");

    const float t = result.hasClusteringThreshold ? result.clusteringThreshold : params.defaultClusteringThreshold;
    const float strong = std::min(t + 0.08f, 0.99f);
    const float singleEdge = std::min((t + 0.08f) + 0.04f, 0.99f);
    const float crossEvidence = std::min(t + 0.1f, 0.99f);
    const float minimumEdge = std::max(t - 0.03f, 0.0f);

    std::map<std::pair<int, int>, QVector<float>> scores;
    std::map<std::pair<int, int>, FeaturePairs> features;
    for (int e = 0; e < graph.edges.size(); ++e) {
        const int u = graph.edges.at(e).first, v = graph.edges.at(e).second;
        const float raw = result.edgeScores.at(e);
        const float probability = result.outputIsProbability ? raw : 1.0f / (1.0f + std::exp(-raw));
        const std::pair<int, int> key(std::min(u, v), std::max(u, v));
        scores[key].append(probability);
        features[key].append({ graph.baseEdgeFeatures.value(e), graph.advEdgeFeatures.value(e) });
    }
    struct PairCandidate
    {
        float meanScore, maxScore;
        int lowLine, highLine;
        QVector<float> probabilities;
    };
    QVector<PairCandidate> candidates;
    for (const auto &entry : scores) {
        float sum = 0;
        for (float p : entry.second)
            sum += p;
        candidates.append({ sum / float(entry.second.size()), *std::max_element(entry.second.begin(), entry.second.end()),
                            entry.first.first, entry.first.second, entry.second });
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const PairCandidate &a, const PairCandidate &b) {
        if (std::abs(a.meanScore - b.meanScore) > 0.000001f)
            return a.meanScore > b.meanScore;
        return a.maxScore > b.maxScore;
    });

    QVector<int> parent(n), size(n, 1);
    std::iota(parent.begin(), parent.end(), 0);
    const std::function<int(int)> findRoot = [&parent](int x) {
        while (parent.at(x) != x) {
            parent[x] = parent.at(parent.at(x));
            x = parent.at(x);
        }
        return x;
    };
    for (const PairCandidate &c : candidates) {
        if (c.lowLine < 0 || c.highLine >= n)
            continue;
        // Every group stays inside one column, so comparing the two lines
        // compares their groups.
        if (columnOfLine.size() == n && columnOfLine.at(c.lowLine) != columnOfLine.at(c.highLine))
            continue;
        const int ra = findRoot(c.lowLine), rb = findRoot(c.highLine);
        if (ra == rb)
            continue;
        // However sure the model is, two lines with more than a line's space
        // between them (two headings one under the other) are two paragraphs.
        if (ParagraphDetail::SeparatedByBlankSpace(features.at(std::make_pair(c.lowLine, c.highLine))))
            continue;
        const bool bothMulti = size.at(ra) >= 2 && size.at(rb) >= 2;
        float crossMax = 0;
        int crossCount = 0, crossPass = 0;
        if (bothMulti) {
            for (const auto &entry : scores) {
                const int fx = findRoot(entry.first.first), fy = findRoot(entry.first.second);
                if (fx == fy || !((fx == ra && fy == rb) || (fx == rb && fy == ra)))
                    continue;
                float sum = 0, top = 0;
                for (float p : entry.second) {
                    sum += p;
                    top = std::max(top, p);
                }
                crossMax = std::max(crossMax, top);
                if (sum / float(entry.second.size()) >= t) {
                    ++crossCount;
                    if (ParagraphDetail::CheckParagraphLinkFeatures(features.at(entry.first)))
                        ++crossPass;
                }
            }
        }
        const bool crossOk = crossCount >= 3 && (crossPass >= 1 || crossMax >= crossEvidence);
        bool accept = false;
        if (c.probabilities.size() >= 2) {
            if (c.meanScore >= t) {
                const bool minimumOk = *std::min_element(c.probabilities.begin(), c.probabilities.end()) >= minimumEdge;
                accept = bothMulti && minimumOk ? c.meanScore >= strong && crossOk : minimumOk;
            }
        } else {
            const float p = c.probabilities.first();
            if (p >= strong) {
                const bool linkOk = ParagraphDetail::CheckParagraphLinkFeatures(
                    features.at(std::make_pair(c.lowLine, c.highLine)));
                accept = bothMulti && linkOk ? p >= singleEdge && crossOk : linkOk;
            }
        }
        if (!accept)
            continue;
        const int a = findRoot(c.lowLine), b = findRoot(c.highLine);
        if (size.at(a) < size.at(b)) {
            parent[a] = b;
            size[b] += size.at(a);
        } else {
            parent[b] = a;
            size[a] += size.at(b);
        }
    }
    QMap<int, QVector<int>> byRoot;
    for (int i = 0; i < n; ++i)
        byRoot[findRoot(i)].append(i);
    QVector<QVector<int>> groups;
    for (const QVector<int> &members : byRoot)
        groups.append(members);
    return repairReadingOrder(ParagraphDetail::CutAtDeliberateBreaks(groups, graph.geometries), graph.geometries);
}

} // namespace ZorOcr
