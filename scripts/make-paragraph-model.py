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
installs it, so no build trains it. (Weighting the edges between the near
lines of two paragraphs more, or balancing the classes, only moved the
grouping along its precision-recall curve, to a worse worst figure.)

The pages of seed 1 train the model. The grouping joins lines from the
"clustering threshold" on, through rules of its own, so the threshold is
chosen where the engine's grouping (zor_paragraph_samples --measure) does
best on the pages of seed 3: the highest worst of the pairwise precision and
recall of "same paragraph" on documents and on screens. The pages of seed 2,
used for neither, give the figures printed at the end (and
test_zorocrparagraphmodel's).

Metadata: "clustering_threshold" and "paragraph_output_is_probability"
("true").
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

TRAIN_SEED, TRAIN_PAGES = 1, 900
CHOICE_SEED, CHOICE_PAGES = 3, 150
HELD_OUT_SEED, HELD_OUT_PAGES = 2, 150
HIDDEN = 24
STEPS = 1500
THRESHOLDS = [round(0.30 + 0.05 * k, 2) for k in range(13)]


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


def write(path, mean, scale, params, threshold):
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
    for key, value in (("clustering_threshold", "%g" % threshold), ("paragraph_output_is_probability", "true")):
        entry = model.metadata_props.add()
        entry.key, entry.value = key, value
    onnx.checker.check_model(model)
    onnx.save(model, path)


def measure(tool, detection, model, seed, pages, thresholds):
    """The engine's grouping with `model` at each threshold: per threshold,
    (precision, recall) on documents and on screens."""
    out = subprocess.run([tool, "--measure", detection, model, str(seed), "0", str(pages)]
                         + ["%g" % t for t in thresholds], check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in out.split("\n"):
        if line.strip():
            t, *counts = line.split()
            pairs = [int(c) for c in counts]
            figures[float(t)] = [(both / max(found, 1), both / max(true, 1))
                                 for true, found, both in (pairs[0:3], pairs[3:6])]
    return figures


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    tool, detection, out = sys.argv[1:]
    x, y = samples(tool, detection, TRAIN_SEED, TRAIN_PAGES)
    mean, scale, params = train(x, y)
    with tempfile.TemporaryDirectory() as folder:
        trial = os.path.join(folder, "paragraph_recognition.onnx")
        write(trial, mean, scale, params, THRESHOLDS[0])
        figures = measure(tool, detection, trial, CHOICE_SEED, CHOICE_PAGES, THRESHOLDS)
    # The worst figure decides; of equals, the threshold nearest the middle.
    threshold = max(THRESHOLDS, key=lambda t: (round(min(min(f) for f in figures[t]), 4), -abs(t - 0.5)))
    write(out, mean, scale, params, threshold)
    held = measure(tool, detection, out, HELD_OUT_SEED, HELD_OUT_PAGES, [threshold])[threshold]
    print("make-paragraph-model: %d training edges; threshold %g (seed %d: worst figure %.4f); held-out pages "
          "(seed %d): documents precision %.4f recall %.4f, screens precision %.4f recall %.4f"
          % (len(y), threshold, CHOICE_SEED, min(min(f) for f in figures[threshold]), HELD_OUT_SEED,
             held[0][0], held[0][1], held[1][0], held[1][1]))


if __name__ == "__main__":
    main()
