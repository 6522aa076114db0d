#!/usr/bin/python3
"""Writes the tiny ONNX models the model-runner and OCR tests load.

Run with Debian's interpreter and python3-onnx:
    /usr/bin/python3 scripts/make-test-models.py
The outputs are committed; rerun only when a fixture has to change.
"""
import json
import os

import onnx
from onnx import TensorProto, helper

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER_DATA = os.path.join(HERE, "..", "libs", "modelrunner", "tests", "data")
OCR_DATA = os.path.join(HERE, "..", "libs", "ocr", "tests", "data")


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


def main():
    os.makedirs(RUNNER_DATA, exist_ok=True)
    os.makedirs(OCR_DATA, exist_ok=True)
    doubler(os.path.join(RUNNER_DATA, "doubler.onnx"))
    three_inputs(os.path.join(RUNNER_DATA, "three_inputs.onnx"))
    int64_output(os.path.join(RUNNER_DATA, "int64_output.onnx"))
    ko_space(os.path.join(OCR_DATA, "ko_space.onnx"))


if __name__ == "__main__":
    main()
