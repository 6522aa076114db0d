#!/usr/bin/python3
"""Trains the paragraph model and writes it as "paragraph_recognition.onnx".

    /usr/bin/python3 scripts/make-paragraph-model.py <zor_paragraph_samples> <detection model> <out.onnx>

zor_paragraph_samples (built with the OCR library) draws pages with known
paragraphs, reads them with the detection model and writes the engine's
paragraph graph of each: three features per line and, per edge between two
lines, two base and seventeen further features. An edge alone sees only its
two lines, so a break a little wider than the lines' spacing, or a line
between its ends, is out of its sight; the model therefore first gathers,
over each line's own edges, its nearest line above and below in its column
with the gaps to them, and follows the chain of nearest lines below from
the edge's upper line to its lower one: the edge then sees the widest and
narrowest gap it crosses and the gaps just outside it, and the same for the
distances between the lines' centres (context(), computed the same way in
the ONNX graph). Those 15 values join both lines' features and the edge's:
a small MLP over the 40 values (standardised, 64 hidden units with ReLU,
one sigmoid output) gives the probability that the two lines belong to one
paragraph. Training is Adam on the cross-entropy in
mini-batches from a fixed seed (numpy only), so a run gives the same model
on the same machine; the file is committed beside its library and the build
installs it, so no build trains it.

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
CHOICE_SEED, CHOICE_PAGES = 3, 300
HELD_OUT_SEED, HELD_OUT_PAGES = 2, 150
HIDDEN = 64
EPOCHS = 100
BATCH = 4096
RATE = 0.003
# The context of an edge: lines that overlap along the text by this much
# share a column; a line more than half a line height away across lies
# above or below; gaps and distances are capped (no line counts as far).
COLUMN_OVERLAP = 0.3
HALF_LINE = 0.5
CAP = 6.0
RATIO_FLOOR = 0.2
# Hops down a column an edge's crossed gaps are looked for; a line without
# a line below ends its chain.
HOPS = 8
FAR = 100.0
THRESHOLDS = [round(0.30 + 0.05 * k, 2) for k in range(13)]


def read_pages(tool, detection, seed, pages):
    with tempfile.NamedTemporaryFile(suffix=".jsonl") as out:
        subprocess.run([tool, detection, str(seed), "0", str(pages), out.name], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out.name) as f:
            return [json.loads(line) for line in f]


def context(edges, base, adv, lines):
    """Per edge, what lies around it in its column of lines, from each
    line's own edges: how far the upper line's nearest line below and the
    lower line's nearest line above are (an edge that passes over a line
    between its ends shows it), the gaps above and below both ends beside the
    edge's own, and the widest and narrowest gap and centre distance it
    crosses against those just outside it (a break a little wider than the
    lines' own spacing shows). The ONNX graph computes the same (see write)."""
    u, v = edges[:, 0], edges[:, 1]
    stacked = base[:, 1] >= COLUMN_OVERLAP
    below = stacked & (adv[:, 0] > HALF_LINE)
    above = stacked & (adv[:, 0] < -HALF_LINE)
    own_edge = np.arange(lines)[:, None] == u[None, :]

    def table(mask, values):
        return np.where(own_edge, np.where(mask, np.minimum(values, CAP), CAP)[None, :], CAP)

    down_table = table(below, adv[:, 0])
    down_to, up_to = down_table.min(axis=1), table(above, -adv[:, 0]).min(axis=1)
    gap_below, gap_above = table(below, adv[:, 3]).min(axis=1), table(above, adv[:, 3]).min(axis=1)
    next_below = np.where(down_to < CAP, v[down_table.argmin(axis=1)], np.arange(lines))
    down = adv[:, 0] >= 0
    upper, lower = np.where(down, u, v), np.where(down, v, u)
    apart, gap = np.minimum(np.abs(adv[:, 0]), CAP), np.minimum(adv[:, 3], CAP)
    # The gaps an edge crosses: down the chain of nearest lines below its
    # upper line, as far as its lower line.
    line, travelled = np.arange(lines), np.zeros(lines)
    widest, narrowest = np.zeros(lines), np.full(lines, CAP)
    longest, shortest = np.zeros(lines), np.full(lines, CAP)
    crossed, inner = np.zeros(len(u)), np.zeros(len(u))
    crossed_pitch, inner_pitch = np.zeros(len(u)), np.zeros(len(u))
    for hop in range(HOPS):
        step = np.where(down_to[line] < CAP, down_to[line], FAR)
        travelled = travelled + step
        widest, narrowest = np.maximum(widest, gap_below[line]), np.minimum(narrowest, gap_below[line])
        longest, shortest = np.maximum(longest, step), np.minimum(shortest, step)
        line = next_below[line]
        reached = travelled[upper] <= apart + HALF_LINE
        crossed, inner = np.where(reached, widest[upper], crossed), np.where(reached, narrowest[upper], inner)
        crossed_pitch = np.where(reached, longest[upper], crossed_pitch)
        inner_pitch = np.where(reached, shortest[upper], inner_pitch)
    # A break between paragraphs is wider than the spacing of the lines
    # around it: the widest gap crossed against the narrowest just outside
    # the edge and the narrowest crossed.
    outside = np.minimum(gap_above[upper], gap_below[lower])
    # The same with the distances between the lines' centres, which a
    # line's descenders move less than its gaps.
    outside_pitch = np.minimum(up_to[upper], down_to[lower])
    features = np.stack([
        apart - down_to[upper], apart - up_to[lower],
        gap_above[upper], gap_below[upper], gap_above[lower], gap_below[lower],
        gap - gap_above[upper], gap - gap_below[lower],
        crossed, inner,
        np.log((crossed + RATIO_FLOOR) / (outside + RATIO_FLOOR)),
        np.log((crossed + RATIO_FLOOR) / (inner + RATIO_FLOOR)),
        crossed_pitch,
        np.log((crossed_pitch + RATIO_FLOOR) / (outside_pitch + RATIO_FLOOR)),
        np.log((crossed_pitch + RATIO_FLOOR) / (inner_pitch + RATIO_FLOOR))], axis=1)
    # Only lines of one column have a context to compare; for others it is 0.
    return stacked[:, None] * features


def samples(pages):
    rows, answers = [], []
    for page in pages:
        nodes = np.array(page["nodes"], dtype=np.float64).reshape(-1, 3)
        edges = np.array(page["edges"], dtype=np.int64).reshape(-1, 2)
        if len(edges) == 0:
            continue
        base = np.array(page["base"], dtype=np.float64).reshape(-1, 2)
        adv = np.array(page["adv"], dtype=np.float64).reshape(-1, 17)
        rows.append(np.concatenate([nodes[edges[:, 0]], nodes[edges[:, 1]], base, adv,
                                    context(edges, base, adv, len(nodes))], axis=1))
        answers.append(np.array(page["same"], dtype=np.float64))
    return np.concatenate(rows), np.concatenate(answers)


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
    step = 0
    for epoch in range(EPOCHS):
        rate = RATE * (0.5 * (1 + np.cos(np.pi * epoch / EPOCHS)) * 0.95 + 0.05)
        order = rng.permutation(len(y))
        for first in range(0, len(y), BATCH):
            batch = order[first:first + BATCH]
            zb, yb = z[batch], y[batch]
            step += 1
            h = np.maximum(zb @ w1 + b1, 0.0)
            p = 1.0 / (1.0 + np.exp(-(h @ w2 + b2)[:, 0]))
            d = (p - yb) / len(yb)
            g2 = h.T @ d[:, None]
            gb2 = np.array([d.sum()])
            dh = (d[:, None] @ w2.T) * (h > 0)
            g1 = zb.T @ dh
            gb1 = dh.sum(axis=0)
            for i, g in enumerate([g1 + 1e-4 * w1, gb1, g2 + 1e-4 * w2, gb2]):
                moments[i] = 0.9 * moments[i] + 0.1 * g
                squares[i] = 0.999 * squares[i] + 0.001 * g * g
                params[i] -= rate * (moments[i] / (1 - 0.9 ** step)) / (
                    np.sqrt(squares[i] / (1 - 0.999 ** step)) + 1e-8)
    return mean, scale, params


def write(path, mean, scale, params, threshold):
    w1, b1, w2, b2 = [np.asarray(p, dtype=np.float32) for p in params]
    f32 = lambda name, a: numpy_helper.from_array(np.asarray(a, dtype=np.float32), name)
    i64 = lambda name, a: numpy_helper.from_array(np.asarray(a, dtype=np.int64), name)
    initialisers = [
        f32("mean", mean), f32("scale", scale), f32("w1", w1), f32("b1", b1), f32("w2", w2), f32("b2", b2),
        i64("first", [0]), i64("second", [1]), i64("flat", [-1]), i64("zero", 0), i64("one", 1),
        i64("across", 0), i64("gap_column", 3), i64("overlap_column", 1), i64("rows", [0]), i64("columns", [1]),
        f32("cap", CAP), f32("column_overlap", COLUMN_OVERLAP), f32("half_line", HALF_LINE),
        f32("minus_half_line", -HALF_LINE), f32("origin", 0.0), f32("ratio_floor", RATIO_FLOOR), f32("far", FAR),
    ]
    node = helper.make_node
    nodes = [
        node("Gather", ["edge_index", "first"], ["u2"], axis=1),
        node("Gather", ["edge_index", "second"], ["v2"], axis=1),
        node("Reshape", ["u2", "flat"], ["u"]),
        node("Reshape", ["v2", "flat"], ["v"]),
        node("Gather", ["node_features", "u"], ["nu"], axis=0),
        node("Gather", ["node_features", "v"], ["nv"], axis=0),
        # The context of each edge (see context()): per line, the nearest
        # stacked line below and above over the line's own edges, as a
        # masked minimum over a lines x edges table.
        node("Gather", ["adv_edge_features", "across"], ["apart_signed"], axis=1),
        node("Gather", ["adv_edge_features", "gap_column"], ["gap_raw"], axis=1),
        node("Gather", ["base_edge_features", "overlap_column"], ["overlap"], axis=1),
        node("GreaterOrEqual", ["overlap", "column_overlap"], ["stacked"]),
        node("Greater", ["apart_signed", "half_line"], ["further_down"]),
        node("Less", ["apart_signed", "minus_half_line"], ["further_up"]),
        node("And", ["stacked", "further_down"], ["below"]),
        node("And", ["stacked", "further_up"], ["above"]),
        node("Neg", ["apart_signed"], ["apart_up"]),
        node("Shape", ["node_features"], ["node_shape"]),
        node("Gather", ["node_shape", "zero"], ["line_count"], axis=0),
        node("Range", ["zero", "line_count", "one"], ["line_ids"]),
        node("Unsqueeze", ["line_ids", "columns"], ["line_column"]),
        node("Unsqueeze", ["u", "rows"], ["source_row"]),
        node("Equal", ["line_column", "source_row"], ["own_edge"]),
    ]
    for name, mask, values in (("down_to", "below", "apart_signed"), ("up_to", "above", "apart_up"),
                               ("gap_below", "below", "gap_raw"), ("gap_above", "above", "gap_raw")):
        nodes += [
            node("Min", [values, "cap"], [name + "_capped"]),
            node("Where", [mask, name + "_capped", "cap"], [name + "_edge"]),
            node("Unsqueeze", [name + "_edge", "rows"], [name + "_row"]),
            node("Where", ["own_edge", name + "_row", "cap"], [name + "_table"]),
            node("ReduceMin", [name + "_table"], [name], axes=[1], keepdims=0),
        ]
    nodes += [
        node("GreaterOrEqual", ["apart_signed", "origin"], ["down"]),
        node("Where", ["down", "u", "v"], ["upper"]),
        node("Where", ["down", "v", "u"], ["lower"]),
        node("Abs", ["apart_signed"], ["apart_abs"]),
        node("Min", ["apart_abs", "cap"], ["apart"]),
        node("Min", ["gap_raw", "cap"], ["gap"]),
    ]
    for name, table, end in (("upper_down_to", "down_to", "upper"), ("lower_up_to", "up_to", "lower"),
                             ("upper_gap_above", "gap_above", "upper"), ("upper_gap_below", "gap_below", "upper"),
                             ("lower_gap_above", "gap_above", "lower"), ("lower_gap_below", "gap_below", "lower")):
        nodes.append(node("Gather", [table, end], [name], axis=0))
    nodes += [
        node("Sub", ["apart", "upper_down_to"], ["passes_down"]),
        node("Sub", ["apart", "lower_up_to"], ["passes_up"]),
        node("Sub", ["gap", "upper_gap_above"], ["wider_than_above"]),
        node("Sub", ["gap", "lower_gap_below"], ["wider_than_below"]),
        node("Min", ["upper_gap_above", "lower_gap_below"], ["outside"]),
        # The chain of nearest lines below, hop by hop (see context()).
        node("ArgMin", ["down_to_table"], ["down_edge"], axis=1, keepdims=0),
        node("Gather", ["v", "down_edge"], ["down_line"], axis=0),
        node("Less", ["down_to", "cap"], ["has_below"]),
        node("Where", ["has_below", "down_line", "line_ids"], ["next_below"]),
        node("Where", ["has_below", "down_to", "far"], ["hop_length"]),
        node("Mul", ["apart", "origin"], ["crossed_0"]),
        node("Mul", ["apart", "origin"], ["inner_0"]),
        node("Mul", ["apart", "origin"], ["crossed_pitch_0"]),
        node("Mul", ["apart", "origin"], ["inner_pitch_0"]),
        node("Add", ["apart", "half_line"], ["reach"]),
    ]
    line = "line_ids"
    for hop in range(HOPS):
        h, n = str(hop), str(hop + 1)
        nodes += [
            node("Gather", ["hop_length", line], ["step_" + h], axis=0),
            node("Gather", ["gap_below", line], ["hop_gap_" + h], axis=0),
        ]
        if hop == 0:
            nodes += [node("Identity", ["step_0"], ["travelled_1"]), node("Identity", ["hop_gap_0"], ["widest_1"]),
                      node("Identity", ["hop_gap_0"], ["narrowest_1"]), node("Identity", ["step_0"], ["longest_1"]),
                      node("Identity", ["step_0"], ["shortest_1"])]
        else:
            nodes += [node("Add", ["travelled_" + h, "step_" + h], ["travelled_" + n]),
                      node("Max", ["widest_" + h, "hop_gap_" + h], ["widest_" + n]),
                      node("Min", ["narrowest_" + h, "hop_gap_" + h], ["narrowest_" + n]),
                      node("Max", ["longest_" + h, "step_" + h], ["longest_" + n]),
                      node("Min", ["shortest_" + h, "step_" + h], ["shortest_" + n])]
        nodes += [
            node("Gather", ["next_below", line], ["line_" + n], axis=0),
            node("Gather", ["travelled_" + n, "upper"], ["upper_travelled_" + n], axis=0),
            node("LessOrEqual", ["upper_travelled_" + n, "reach"], ["reached_" + n]),
            node("Gather", ["widest_" + n, "upper"], ["upper_widest_" + n], axis=0),
            node("Gather", ["narrowest_" + n, "upper"], ["upper_narrowest_" + n], axis=0),
            node("Where", ["reached_" + n, "upper_widest_" + n, "crossed_" + h], ["crossed_" + n]),
            node("Where", ["reached_" + n, "upper_narrowest_" + n, "inner_" + h], ["inner_" + n]),
            node("Gather", ["longest_" + n, "upper"], ["upper_longest_" + n], axis=0),
            node("Gather", ["shortest_" + n, "upper"], ["upper_shortest_" + n], axis=0),
            node("Where", ["reached_" + n, "upper_longest_" + n, "crossed_pitch_" + h], ["crossed_pitch_" + n]),
            node("Where", ["reached_" + n, "upper_shortest_" + n, "inner_pitch_" + h], ["inner_pitch_" + n]),
        ]
        line = "line_" + n
    nodes += [
        node("Identity", ["crossed_%d" % HOPS], ["crossed"]),
        node("Identity", ["inner_%d" % HOPS], ["inner"]),
        node("Identity", ["crossed_pitch_%d" % HOPS], ["crossed_pitch"]),
        node("Identity", ["inner_pitch_%d" % HOPS], ["inner_pitch"]),
        node("Gather", ["up_to", "upper"], ["upper_up_to"], axis=0),
        node("Gather", ["down_to", "lower"], ["lower_down_to"], axis=0),
        node("Min", ["upper_up_to", "lower_down_to"], ["outside_pitch"]),
    ]
    for name, over, under in (("break_outside", "crossed", "outside"), ("break_inside", "crossed", "inner"),
                              ("pitch_outside", "crossed_pitch", "outside_pitch"),
                              ("pitch_inside", "crossed_pitch", "inner_pitch")):
        nodes += [
            node("Add", [over, "ratio_floor"], [name + "_over"]),
            node("Add", [under, "ratio_floor"], [name + "_under"]),
            node("Div", [name + "_over", name + "_under"], [name + "_ratio"]),
            node("Log", [name + "_ratio"], [name]),
        ]
    context_names = ["passes_down", "passes_up", "upper_gap_above", "upper_gap_below", "lower_gap_above",
                     "lower_gap_below", "wider_than_above", "wider_than_below", "crossed", "inner", "break_outside",
                     "break_inside", "crossed_pitch", "pitch_outside", "pitch_inside"]
    for name in context_names:
        nodes += [node("Where", ["stacked", name, "origin"], [name + "_in_column"]),
                  node("Unsqueeze", [name + "_in_column", "columns"], [name + "_column"])]
    nodes += [
        node("Concat", ["nu", "nv", "base_edge_features", "adv_edge_features"]
             + [name + "_column" for name in context_names], ["x"], axis=1),
        node("Sub", ["x", "mean"], ["centred"]),
        node("Mul", ["centred", "scale"], ["z"]),
        node("MatMul", ["z", "w1"], ["h0"]),
        node("Add", ["h0", "b1"], ["h1"]),
        node("Relu", ["h1"], ["h"]),
        node("MatMul", ["h", "w2"], ["o0"]),
        node("Add", ["o0", "b2"], ["o1"]),
        node("Sigmoid", ["o1"], ["o2"]),
        node("Reshape", ["o2", "flat"], ["edge_probability"]),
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
    x, y = samples(read_pages(tool, detection, TRAIN_SEED, TRAIN_PAGES))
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
