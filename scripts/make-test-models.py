#!/usr/bin/python3
"""Writes the tiny ONNX models the model-runner and OCR tests load.

Run with Debian's interpreter and python3-onnx:
    /usr/bin/python3 scripts/make-test-models.py
The outputs are committed; rerun only when a fixture has to change.
"""
import base64
import json
import os

import onnx
from onnx import TensorProto, helper

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER_DATA = os.path.join(HERE, "..", "libs", "modelrunner", "tests", "data")
OCR_DATA = os.path.join(HERE, "..", "libs", "ocr", "tests", "data")
ANNOTATION_DATA = os.path.join(HERE, "..", "app", "annotation", "tests", "data")


def save(graph, path, metadata=None, opset=13):
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", opset)],
                              producer_name="zorbel-tests")
    model.ir_version = 8
    for key, value in (metadata or {}).items():
        entry = model.metadata_props.add()
        entry.key = key
        entry.value = value
    onnx.checker.check_model(model)
    onnx.save(model, path)


def doubler(path):
    # y = 2 * x for a float vector of any length; metadata for the lookup tests.
    two = helper.make_tensor("two", TensorProto.FLOAT, [], [2.0])
    graph = helper.make_graph(
        [helper.make_node("Mul", ["x", "two"], ["y"])], "doubler",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["n"])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT, ["n"])],
        initializer=[two])
    save(graph, path, {"greeting": "hello", "unicode": "가나"})


def three_inputs(path):
    # sum = a + b (float), count = shape of c as float: a float, a float and an int64 input.
    nodes = [
        helper.make_node("Add", ["a", "b"], ["sum"]),
        helper.make_node("Cast", ["c"], ["c_float"], to=TensorProto.FLOAT),
        helper.make_node("ReduceSum", ["c_float"], ["csum"], keepdims=0),
    ]
    graph = helper.make_graph(
        nodes, "three_inputs",
        [helper.make_tensor_value_info("a", TensorProto.FLOAT, ["n"]),
         helper.make_tensor_value_info("b", TensorProto.FLOAT, ["n"]),
         helper.make_tensor_value_info("c", TensorProto.INT64, ["m"])],
        [helper.make_tensor_value_info("sum", TensorProto.FLOAT, ["n"]),
         helper.make_tensor_value_info("csum", TensorProto.FLOAT, [])])
    save(graph, path)


def int64_output(path):
    graph = helper.make_graph(
        [helper.make_node("Cast", ["x"], ["y"], to=TensorProto.INT64)], "int64_output",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["n"])],
        [helper.make_tensor_value_info("y", TensorProto.INT64, ["n"])])
    save(graph, path)


# Korean spacing stand-in: a space is wanted after every character whose index
# is 100 or more, i.e. p = sigmoid((index - 99.5) * 50) per input position.
KO_DICT = {"«": 1, "»": 2, "^": 3, "가": 10, "나": 11, "다": 12, "라": 13,
           "마": 110, "바": 111, "사": 112}


def ko_space(path):
    offset = helper.make_tensor("offset", TensorProto.FLOAT, [], [99.5])
    gain = helper.make_tensor("gain", TensorProto.FLOAT, [], [50.0])
    nodes = [
        helper.make_node("Sub", ["x", "offset"], ["centred"]),
        helper.make_node("Mul", ["centred", "gain"], ["logits"]),
        helper.make_node("Sigmoid", ["logits"], ["p"]),
    ]
    graph = helper.make_graph(
        nodes, "ko_space",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 200])],
        [helper.make_tensor_value_info("p", TensorProto.FLOAT, [1, 200])],
        initializer=[offset, gain])
    save(graph, path, {"c2v_dict": json.dumps(KO_DICT, ensure_ascii=False)})


def det_half(path):
    # A detection stand-in whose map is half the input's size, as a broken
    # model would give: mean over channels, then 2x2 max pooling.
    nodes = [
        helper.make_node("ReduceMean", ["x"], ["grey"], axes=[1], keepdims=1),
        helper.make_node("MaxPool", ["grey"], ["half"], kernel_shape=[2, 2], strides=[2, 2]),
        helper.make_node("Sigmoid", ["half"], ["p"]),
    ]
    graph = helper.make_graph(
        nodes, "det_half",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, "h", "w"])],
        [helper.make_tensor_value_info("p", TensorProto.FLOAT, [1, 1, "h2", "w2"])])
    save(graph, path)


def rec_constant(path, characters, sequence, probability, extra_metadata):
    # A recognition stand-in: whatever the line, every step's best symbol is
    # the next entry of `sequence` (a table index) with the given probability,
    # for each line of the batch.
    classes = len(characters) + 2  # blank, the characters, the space
    steps = len(sequence)
    rest = (1.0 - probability) / (classes - 1)
    values = []
    for index in sequence:
        values.extend(probability if c == index else rest for c in range(classes))
    table = helper.make_tensor("table", TensorProto.FLOAT, [1, steps, classes], values)
    zero = helper.make_tensor("zero", TensorProto.FLOAT, [], [0.0])
    axes = helper.make_tensor("axes", TensorProto.INT64, [3], [1, 2, 3])
    per_line = helper.make_tensor("per_line", TensorProto.INT64, [3], [-1, 1, 1])
    nodes = [
        helper.make_node("ReduceSum", ["x", "axes"], ["total"], keepdims=1),
        helper.make_node("Reshape", ["total", "per_line"], ["line_total"]),
        helper.make_node("Mul", ["line_total", "zero"], ["nothing"]),
        helper.make_node("Add", ["table", "nothing"], ["y"]),
    ]
    graph = helper.make_graph(
        nodes, "rec_constant",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, ["n", 3, 48, "w"])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT, ["n", steps, classes])],
        initializer=[table, zero, axes, per_line])
    metadata = {"character": "\n".join(characters) + "\n"}
    metadata.update(extra_metadata)
    save(graph, path, metadata)


def paragraph(path, logits, metadata):
    # A paragraph stand-in: each edge's score is its lines' along-overlap
    # (base edge feature 1), as a probability or as a logit 10 * overlap - 5.
    index = helper.make_tensor("index", TensorProto.INT64, [], [1])
    ten = helper.make_tensor("ten", TensorProto.FLOAT, [], [10.0])
    five = helper.make_tensor("five", TensorProto.FLOAT, [], [5.0])
    nodes = [helper.make_node("Gather", ["base", "index"], ["overlap" if logits else "score"], axis=1)]
    if logits:
        nodes += [helper.make_node("Mul", ["overlap", "ten"], ["scaled"]),
                  helper.make_node("Sub", ["scaled", "five"], ["score"])]
    graph = helper.make_graph(
        nodes, "paragraph",
        [helper.make_tensor_value_info("node_features", TensorProto.FLOAT, ["n", 3]),
         helper.make_tensor_value_info("edge_index", TensorProto.INT64, ["e", 2]),
         helper.make_tensor_value_info("base_edge_features", TensorProto.FLOAT, ["e", 2]),
         helper.make_tensor_value_info("adv_edge_features", TensorProto.FLOAT, ["e", 17])],
        [helper.make_tensor_value_info("score", TensorProto.FLOAT, ["e"])],
        initializer=[index, ten, five])
    graph.node[0].input[0] = "base_edge_features"
    save(graph, path, metadata)


def paragraph_models():
    paragraph(os.path.join(OCR_DATA, "paragraph_overlap.onnx"), False,
              {"clustering_threshold": "0.45", "paragraph_output_is_probability": " Yes "})
    paragraph(os.path.join(OCR_DATA, "paragraph_metrics.onnx"), False,
              {"clustering_threshold": "abc",
               "paragraph_metrics_json": json.dumps({"clustering_threshold": 0.5, "threshold": 0.6}),
               "paragraph_output_name": "edge_probability"})
    paragraph(os.path.join(OCR_DATA, "paragraph_logits.onnx"), True,
              {"paragraph_metrics_json": "[0.7]", "paragraph_output_is_probability": "no",
               "paragraph_output_name": "probability"})


def inpaint_model(path, nodes):
    # The inpainting model's interface: 8-bit planar image and mask in, "result" out.
    graph = helper.make_graph(
        nodes, "inpaint",
        [helper.make_tensor_value_info("image", TensorProto.UINT8, [1, 3, "h", "w"]),
         helper.make_tensor_value_info("mask", TensorProto.UINT8, [1, 1, "h", "w"])],
        [helper.make_tensor_value_info("result", TensorProto.UINT8, ["n", "c", "y", "x"])])
    save(graph, path)


def inpaint_models():
    os.makedirs(ANNOTATION_DATA, exist_ok=True)
    # Hands the picture back unchanged: the caller's pixels show inside the mask.
    inpaint_model(os.path.join(ANNOTATION_DATA, "inpaint_passthrough.onnx"),
                  [helper.make_node("Identity", ["image"], ["result"]),
                   helper.make_node("Identity", ["mask"], ["unused"])])
    # Answers with the mask's shape, one plane instead of three.
    inpaint_model(os.path.join(ANNOTATION_DATA, "inpaint_wrong_shape.onnx"),
                  [helper.make_node("Identity", ["mask"], ["result"]),
                   helper.make_node("Identity", ["image"], ["unused"])])
    # Fails at run time for every picture larger than 2 by 2.
    shape = helper.make_tensor("shape", TensorProto.INT64, [4], [1, 3, 2, 2])
    graph = helper.make_graph(
        [helper.make_node("Reshape", ["image", "shape"], ["result"]),
         helper.make_node("Identity", ["mask"], ["unused"])], "inpaint",
        [helper.make_tensor_value_info("image", TensorProto.UINT8, [1, 3, "h", "w"]),
         helper.make_tensor_value_info("mask", TensorProto.UINT8, [1, 1, "h", "w"])],
        [helper.make_tensor_value_info("result", TensorProto.UINT8, ["n", "c", "y", "x"])],
        initializer=[shape])
    save(graph, os.path.join(ANNOTATION_DATA, "inpaint_throws.onnx"))


def main():
    os.makedirs(RUNNER_DATA, exist_ok=True)
    os.makedirs(OCR_DATA, exist_ok=True)
    doubler(os.path.join(RUNNER_DATA, "doubler.onnx"))
    three_inputs(os.path.join(RUNNER_DATA, "three_inputs.onnx"))
    int64_output(os.path.join(RUNNER_DATA, "int64_output.onnx"))
    ko_space_path = os.path.join(OCR_DATA, "ko_space.onnx")
    ko_space(ko_space_path)
    det_half(os.path.join(OCR_DATA, "det_half.onnx"))
    with open(ko_space_path, "rb") as f:
        ko_model = base64.b64encode(f.read()).decode("ascii")
    hangul = ["가", "나", "다", "마", "바"]
    # 가 나 마 바 다: the spacing stand-in wants a space after 마 and after 바.
    rec_constant(os.path.join(OCR_DATA, "rec_korean.onnx"), hangul, [1, 2, 4, 5, 3], 0.9,
                 {"ko_space_model": ko_model})
    rec_constant(os.path.join(OCR_DATA, "rec_korean_no_spacing.onnx"), hangul, [1, 2, 4, 5, 3], 0.9, {})
    # "ab" read with a mean score of 0.59: below the horizontal threshold.
    rec_constant(os.path.join(OCR_DATA, "rec_unsure.onnx"), ["a", "b"], [1, 0, 2], 0.59, {})
    paragraph_models()
    inpaint_models()


if __name__ == "__main__":
    main()
