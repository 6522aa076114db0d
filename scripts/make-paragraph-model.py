#!/usr/bin/python3
"""Trains the paragraph model and writes it as "paragraph_recognition.onnx".

    /usr/bin/python3 scripts/make-paragraph-model.py <zor_paragraph_samples> <detection model> <out.onnx>

zor_paragraph_samples (built with the OCR library) draws pages with known
paragraphs, reads them with the detection model and writes the engine's
paragraph graph of each: three features per line and, per edge between two
lines, two base and seventeen further features. The model is a small MLP over
each edge's 25 values (both lines' features, then the edge's): standardised,
24 hidden units with ReLU, one sigmoid output, the probability that the two
lines belong to one paragraph. Training is full-batch Adam on the
cross-entropy from a fixed seed (numpy only), so a run gives the same model
on the same machine; the file is committed beside its library and the build
installs it, so no build trains it.

The pages of seed 1 train the model; those of seed 2, which it never saw,
give the edge accuracy printed at the end (the grouping's pairwise precision
and recall are measured by test_zorocrparagraphmodel).

Metadata: "clustering_threshold" (the probability the grouping starts from)
and "paragraph_output_is_probability" ("true").
"""
import json
import subprocess
import sys
import tempfile

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

TRAIN_SEED, TRAIN_PAGES = 1, 600
HELD_OUT_SEED, HELD_OUT_PAGES = 2, 150
HIDDEN = 24
STEPS = 1500
# The grouping joins lines from this probability on; at 0.5 lines of two
# neighbouring paragraphs joined (pairwise precision 0.76 on documents), at
# 0.7 a screen's wrapped description came apart (recall 0.89).
THRESHOLD = 0.65


def samples(tool, detection, seed, pages):
    with tempfile.NamedTemporaryFile(suffix=".jsonl") as out:
        subprocess.run([tool, detection, str(seed), "0", str(pages), out.name], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rows, answers = [], []
        with open(out.name) as f:
            for line in f:
                page = json.loads(line)
                nodes = np.array(page["nodes"], dtype=np.float64).reshape(-1, 3)
                for k, (u, v) in enumerate(page["edges"]):
                    rows.append(np.concatenate([nodes[u], nodes[v], page["base"][k], page["adv"][k]]))
                    answers.append(page["same"][k])
    return np.array(rows, dtype=np.float64), np.array(answers, dtype=np.float64)


def train(x, y):
    rng = np.random.default_rng(0)
    mean = x.mean(axis=0)
    scale = 1.0 / np.maximum(x.std(axis=0), 1e-6)
    z = (x - mean) * scale
    w1 = rng.normal(0, np.sqrt(2.0 / z.shape[1]), (z.shape[1], HIDDEN))
    b1 = np.zeros(HIDDEN)
    w2 = rng.normal(0, np.sqrt(1.0 / HIDDEN), (HIDDEN, 1))
    b2 = np.zeros(1)
    params = [w1, b1, w2, b2]
    moments = [np.zeros_like(p) for p in params]
    squares = [np.zeros_like(p) for p in params]
    for step in range(1, STEPS + 1):
        h = np.maximum(z @ w1 + b1, 0.0)
        p = 1.0 / (1.0 + np.exp(-(h @ w2 + b2)[:, 0]))
        d = (p - y) / len(y)
        g2 = h.T @ d[:, None]
        gb2 = np.array([d.sum()])
        dh = (d[:, None] @ w2.T) * (h > 0)
        g1 = z.T @ dh
        gb1 = dh.sum(axis=0)
        for i, g in enumerate([g1 + 1e-4 * w1, gb1, g2 + 1e-4 * w2, gb2]):
            moments[i] = 0.9 * moments[i] + 0.1 * g
            squares[i] = 0.999 * squares[i] + 0.001 * g * g
            params[i] -= 0.01 * (moments[i] / (1 - 0.9 ** step)) / (np.sqrt(squares[i] / (1 - 0.999 ** step)) + 1e-8)
    return mean, scale, params


def predict(x, mean, scale, params):
    w1, b1, w2, b2 = params
    h = np.maximum(((x - mean) * scale) @ w1 + b1, 0.0)
    return 1.0 / (1.0 + np.exp(-(h @ w2 + b2)[:, 0]))


def write(path, mean, scale, params):
    w1, b1, w2, b2 = [np.asarray(p, dtype=np.float32) for p in params]
    f32 = lambda name, a: numpy_helper.from_array(np.asarray(a, dtype=np.float32), name)
    initialisers = [
        f32("mean", mean), f32("scale", scale), f32("w1", w1), f32("b1", b1), f32("w2", w2), f32("b2", b2),
        numpy_helper.from_array(np.array([0], dtype=np.int64), "first"),
        numpy_helper.from_array(np.array([1], dtype=np.int64), "second"),
        numpy_helper.from_array(np.array([-1], dtype=np.int64), "flat"),
    ]
    nodes = [
        helper.make_node("Gather", ["edge_index", "first"], ["u2"], axis=1),
        helper.make_node("Gather", ["edge_index", "second"], ["v2"], axis=1),
        helper.make_node("Reshape", ["u2", "flat"], ["u"]),
        helper.make_node("Reshape", ["v2", "flat"], ["v"]),
        helper.make_node("Gather", ["node_features", "u"], ["nu"], axis=0),
        helper.make_node("Gather", ["node_features", "v"], ["nv"], axis=0),
        helper.make_node("Concat", ["nu", "nv", "base_edge_features", "adv_edge_features"], ["x"], axis=1),
        helper.make_node("Sub", ["x", "mean"], ["centred"]),
        helper.make_node("Mul", ["centred", "scale"], ["z"]),
        helper.make_node("MatMul", ["z", "w1"], ["h0"]),
        helper.make_node("Add", ["h0", "b1"], ["h1"]),
        helper.make_node("Relu", ["h1"], ["h"]),
        helper.make_node("MatMul", ["h", "w2"], ["o0"]),
        helper.make_node("Add", ["o0", "b2"], ["o1"]),
        helper.make_node("Sigmoid", ["o1"], ["o2"]),
        helper.make_node("Reshape", ["o2", "flat"], ["edge_probability"]),
    ]
    graph = helper.make_graph(
        nodes, "paragraph_recognition",
        [helper.make_tensor_value_info("node_features", TensorProto.FLOAT, ["lines", 3]),
         helper.make_tensor_value_info("edge_index", TensorProto.INT64, ["edges", 2]),
         helper.make_tensor_value_info("base_edge_features", TensorProto.FLOAT, ["edges", 2]),
         helper.make_tensor_value_info("adv_edge_features", TensorProto.FLOAT, ["edges", 17])],
        [helper.make_tensor_value_info("edge_probability", TensorProto.FLOAT, ["edges"])],
        initialisers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)],
                              producer_name="make-paragraph-model.py")
    model.ir_version = 7
    for key, value in (("clustering_threshold", "%g" % THRESHOLD), ("paragraph_output_is_probability", "true")):
        entry = model.metadata_props.add()
        entry.key, entry.value = key, value
    onnx.checker.check_model(model)
    onnx.save(model, path)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    tool, detection, out = sys.argv[1:]
    x, y = samples(tool, detection, TRAIN_SEED, TRAIN_PAGES)
    mean, scale, params = train(x, y)
    write(out, mean, scale, params)
    hx, hy = samples(tool, detection, HELD_OUT_SEED, HELD_OUT_PAGES)
    said = predict(hx, mean, scale, params) >= THRESHOLD
    same = hy > 0.5
    print("make-paragraph-model: %d training edges; held-out edges %d, accuracy %.4f, precision %.4f, recall %.4f"
          % (len(y), len(hy), (said == same).mean(), (said & same).sum() / max(said.sum(), 1),
             (said & same).sum() / max(same.sum(), 1)))


if __name__ == "__main__":
    main()
