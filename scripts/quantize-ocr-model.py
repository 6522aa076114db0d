#!/usr/bin/python3
"""Writes an 8-bit version of a fused PP-OCR model for ONNX Runtime.

    /usr/bin/python3 scripts/quantize-ocr-model.py probe <fused.onnx> <probe.onnx> [options]
    /usr/bin/python3 scripts/quantize-ocr-model.py quantize <fused.onnx> <ranges.txt> <out.onnx> [options]

    --float-from OP       the nodes from the first one of type OP on stay float
    --quantise-from NODE  the nodes before the one named NODE stay float
    --fold-batch-norms    fold each batch normalisation into the convolution
                          it alone reads, so the 8-bit steps are those of the
                          normalised values

Both steps first raise the model to opset 13, the first whose QuantizeLinear
and DequantizeLinear take one scale per channel, and choose the same tensors:
the inputs and outputs of every convolution with constant weights and of
every product or sum of two feature maps, from the NODE node up to the first
OP node (the recognition model's sequence part, attention and layer norms,
stays float). Detection's box edges depend most on its first layers, at half
and a quarter of the picture's size: kept float (with --fold-batch-norms
--quantise-from zor_hswish_148), the lines read keep the float model's
spaces, but detection gains about half the speed.
A convolution's output that only feeds a Clip or Relu is taken after it, so
the runtime drops the clip into the quantised range.

`probe` writes the float model with those tensors as extra outputs; the
calibration tool (zor_ocr_calibrate) runs it over rendered text and writes
one "name min max" line per tensor. `quantize` reads those ranges and puts a
QuantizeLinear/DequantizeLinear pair (uint8, asymmetric) after each tensor,
the weights as int8 symmetric per output channel and the biases as int32.
ONNX Runtime fuses each DequantizeLinear, Conv, QuantizeLinear group into an
8-bit convolution on its own. The output is deterministic for given ranges.
"""
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

TARGET_OPSET = 13
CLIPS = ("Clip", "Relu")


def attribute(node, name, default=None):
    for a in node.attribute:
        if a.name == name:
            return helper.get_attribute_value(a)
    return default


def drop_attributes(node, names):
    kept = [a for a in node.attribute if a.name not in names]
    del node.attribute[:]
    node.attribute.extend(kept)


class Model:
    def __init__(self, path, fold=False):
        self.model = onnx.load(path)
        self.graph = self.model.graph
        self.constants = {init.name: init for init in self.graph.initializer}
        for node in self.graph.node:
            if node.op_type == "Constant":
                self.constants[node.output[0]] = None
        self.counter = 0
        self.raise_opset()
        if fold:
            self.fold_batch_norms()

    def fresh(self, stem):
        self.counter += 1
        return "zor_q_%s_%d" % (stem, self.counter)

    def add_initializer(self, stem, array):
        name = self.fresh(stem)
        self.graph.initializer.append(numpy_helper.from_array(np.array(array, order="C"), name))
        self.constants[name] = self.graph.initializer[-1]
        return name

    def int64s(self, stem, values):
        return self.add_initializer(stem, np.array(values, dtype=np.int64))

    def raise_opset(self):
        """Opset 13 forms of the operators whose attributes became inputs."""
        opset = next(o for o in self.model.opset_import if o.domain in ("", "ai.onnx"))
        old = opset.version
        if old >= TARGET_OPSET:
            return
        for node in self.graph.node:
            if node.op_type == "Slice" and old < 10:
                starts, ends = attribute(node, "starts"), attribute(node, "ends")
                axes = attribute(node, "axes", list(range(len(starts))))
                node.input.extend([self.int64s("starts", starts), self.int64s("ends", ends), self.int64s("axes", axes)])
                drop_attributes(node, ("starts", "ends", "axes"))
            elif node.op_type == "Clip" and old < 11:
                lo, hi = attribute(node, "min"), attribute(node, "max")
                node.input.extend([
                    self.add_initializer("lo", np.array(lo if lo is not None else -np.inf, dtype=np.float32)),
                    self.add_initializer("hi", np.array(hi if hi is not None else np.inf, dtype=np.float32))])
                drop_attributes(node, ("min", "max"))
            elif node.op_type in ("Squeeze", "Unsqueeze", "ReduceSum") and attribute(node, "axes") is not None:
                node.input.append(self.int64s("axes", attribute(node, "axes")))
                drop_attributes(node, ("axes",))
            elif node.op_type == "Split" and attribute(node, "split") is not None:
                node.input.append(self.int64s("split", attribute(node, "split")))
                drop_attributes(node, ("split",))
            elif node.op_type == "Softmax" and attribute(node, "axis", 1) not in (-1, 2, 3):
                # Before opset 13 Softmax flattened from its axis on; the two
                # agree only where the axis is the last one, as in these models.
                raise SystemExit("quantize-ocr-model: Softmax over axis %s" % attribute(node, "axis", 1))
        opset.version = TARGET_OPSET

    def fold_batch_norms(self):
        """Folds each BatchNormalization into the convolution it alone reads."""
        outputs = {o.name for o in self.graph.output}
        for bn in [n for n in self.graph.node if n.op_type == "BatchNormalization"]:
            conv = next((n for n in self.graph.node if n.output[0] == bn.input[0]), None)
            if conv is None or conv.op_type != "Conv" or conv.output[0] in outputs \
                    or len(self.consumers(conv.output[0])) != 1 or len(bn.output) != 1:
                continue
            w = self.weight(conv.input[1])
            params = [self.weight(name) for name in bn.input[1:5]]
            if w is None or any(p is None for p in params):
                continue
            gamma, beta, mean, var = (p.astype(np.float64) for p in params)
            factor = gamma / np.sqrt(var + attribute(bn, "epsilon", 1e-5))
            has_bias = len(conv.input) > 2 and bool(conv.input[2])
            b = self.weight(conv.input[2]).astype(np.float64) if has_bias else np.zeros(w.shape[0])
            w_name = self.add_initializer("bn_w", (w.astype(np.float64) * factor.reshape(-1, 1, 1, 1)).astype(np.float32))
            b_name = self.add_initializer("bn_b", ((b - mean) * factor + beta).astype(np.float32))
            del conv.input[1:]
            conv.input.extend([w_name, b_name])
            conv.output[0] = bn.output[0]
            self.graph.node.remove(bn)

    def is_constant(self, name):
        return name in self.constants

    def weight(self, name):
        init = self.constants.get(name)
        return None if init is None else numpy_helper.to_array(init)

    def consumers(self, name):
        return [n for n in self.graph.node if name in n.input]

    def ranks(self):
        inferred = onnx.shape_inference.infer_shapes(self.model)
        ranks = {}
        for info in list(inferred.graph.value_info) + list(inferred.graph.input) + list(inferred.graph.output):
            if info.type.tensor_type.HasField("shape"):
                ranks[info.name] = len(info.type.tensor_type.shape.dim)
        return ranks

    def chosen(self, quantise_from, float_from):
        """(quantised nodes, the tensors to quantise) in graph order."""
        ranks = self.ranks()
        outputs = {o.name for o in self.graph.output}
        nodes, tensors = [], []

        def take(name):
            if name and name not in tensors and name not in outputs and not self.is_constant(name):
                tensors.append(name)

        started = not quantise_from
        for node in self.graph.node:
            started = started or node.name == quantise_from
            if not started:
                continue
            if float_from and node.op_type == float_from:
                break
            if node.op_type == "Conv" and self.weight(node.input[1]) is not None \
                    and (len(node.input) < 3 or not node.input[2] or self.weight(node.input[2]) is not None):
                pass
            elif node.op_type in ("Mul", "Add") and not any(self.is_constant(i) for i in node.input) \
                    and all(ranks.get(i) == 4 for i in node.input):
                pass
            else:
                continue
            nodes.append(node)
            take(node.input[0])
            if node.op_type != "Conv":
                take(node.input[1])
            out = node.output[0]
            users = self.consumers(out)
            if len(users) == 1 and users[0].op_type in CLIPS and out not in outputs:
                out = users[0].output[0]
            take(out)
        if not started:
            raise SystemExit("quantize-ocr-model: no node %s" % quantise_from)
        return nodes, tensors

    def save(self, path, check=True):
        if check:
            onnx.checker.check_model(self.model)
        onnx.save(self.model, path)


def probe(model, out, quantise_from, float_from):
    _, tensors = model.chosen(quantise_from, float_from)
    for name in tensors:
        model.graph.output.append(helper.make_tensor_value_info(name, TensorProto.FLOAT, None))
    model.save(out, check=False)  # outputs of unknown shape, which the runtime accepts
    print("quantize-ocr-model: %s: %d tensors to calibrate" % (out, len(tensors)))


def read_ranges(path):
    ranges = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 3 and not line.startswith("#"):
                ranges[parts[0]] = (float(parts[1]), float(parts[2]))
    return ranges


def activation_parameters(lo, hi):
    """uint8 scale and zero point covering [lo, hi] and 0."""
    lo, hi = min(np.float32(lo), np.float32(0)), max(np.float32(hi), np.float32(0))
    scale = np.float32((hi - lo) / np.float32(255))
    if not scale > 0:
        scale = np.float32(1)
    zero = int(np.clip(np.round(-lo / scale), 0, 255))
    return scale, zero


def quantize(model, ranges_path, out, quantise_from, float_from):
    nodes, tensors = model.chosen(quantise_from, float_from)
    ranges = read_ranges(ranges_path)
    missing = [t for t in tensors if t not in ranges]
    if missing:
        raise SystemExit("quantize-ocr-model: no range for %s" % ", ".join(missing[:5]))
    graph = model.graph
    scales = {}  # by the name a quantised tensor's readers now use
    inserted = {}  # nodes to add after a tensor, or ("before", output) of a node
    for name in tensors:
        scale, zero = activation_parameters(*ranges[name])
        s = model.add_initializer("scale", np.array(scale, dtype=np.float32))
        z = model.add_initializer("zero", np.array(zero, dtype=np.uint8))
        q, dq = model.fresh("q"), model.fresh("dq")
        scales[dq] = scale
        for user in model.consumers(name):
            for i, value in enumerate(user.input):
                if value == name:
                    user.input[i] = dq
        inserted[name] = [helper.make_node("QuantizeLinear", [name, s, z], [q], name=model.fresh("quant")),
                          helper.make_node("DequantizeLinear", [q, s, z], [dq], name=model.fresh("dequant"))]
    for node in nodes:
        if node.op_type != "Conv":
            continue
        w = model.weight(node.input[1]).astype(np.float32)
        channels = w.shape[0]
        x_scale = scales.get(node.input[0])
        has_bias = len(node.input) > 2 and bool(node.input[2])
        b = model.weight(node.input[2]).astype(np.float32) if has_bias else np.zeros(channels, dtype=np.float32)
        most = np.abs(w.reshape(channels, -1)).max(axis=1)
        w_scale = np.where(most > 0, most / np.float32(127), np.float32(1)).astype(np.float32)
        if x_scale is not None:
            # The int32 bias, in steps of x_scale * w_scale, must hold the bias.
            w_scale = np.maximum(w_scale, np.abs(b) / (np.float32(x_scale) * np.float32(2**30))).astype(np.float32)
        w_q = np.clip(np.round(w / w_scale.reshape(-1, 1, 1, 1)), -127, 127).astype(np.int8)
        ws = model.add_initializer("w_scale", w_scale)
        wz = model.add_initializer("w_zero", np.zeros(channels, dtype=np.int8))
        wq = model.add_initializer("w_q", w_q)
        wdq = model.fresh("w")
        extra = [helper.make_node("DequantizeLinear", [wq, ws, wz], [wdq], axis=0, name=model.fresh("dequant"))]
        node.input[1] = wdq
        if has_bias and x_scale is not None:
            b_scale = (np.float32(x_scale) * w_scale).astype(np.float32)
            b_q = np.round(b / b_scale).astype(np.int32)
            bs = model.add_initializer("b_scale", b_scale)
            bz = model.add_initializer("b_zero", np.zeros(channels, dtype=np.int32))
            bq = model.add_initializer("b_q", b_q)
            bdq = model.fresh("b")
            extra.append(helper.make_node("DequantizeLinear", [bq, bs, bz], [bdq], axis=0, name=model.fresh("dequant")))
            node.input[2] = bdq
        inserted.setdefault(("before", node.output[0]), []).extend(extra)
    ordered = []
    for node in graph.node:
        ordered.extend(inserted.get(("before", node.output[0]), []))
        ordered.append(node)
        for name in node.output:
            ordered.extend(inserted.get(name, []))
    head = []
    for inp in graph.input:
        head.extend(inserted.get(inp.name, []))
    del graph.node[:]
    graph.node.extend(head + ordered)
    used = {name for node in graph.node for name in node.input}
    kept = [init for init in graph.initializer if init.name in used]
    del graph.initializer[:]
    graph.initializer.extend(kept)
    model.save(out)
    print("quantize-ocr-model: %s: %d tensors, %d nodes quantised" % (out, len(tensors), len(nodes)))


def main():
    words, options, fold = [], {"--quantise-from": None, "--float-from": None}, False
    args = iter(sys.argv[1:])
    for arg in args:
        if arg == "--fold-batch-norms":
            fold = True
        elif arg in options:
            options[arg] = next(args, None)
            if options[arg] is None:
                sys.exit(__doc__)
        else:
            words.append(arg)
    chosen = (options["--quantise-from"], options["--float-from"])
    if len(words) == 3 and words[0] == "probe":
        probe(Model(words[1], fold), words[2], *chosen)
    elif len(words) == 4 and words[0] == "quantize":
        quantize(Model(words[1], fold), words[2], words[3], *chosen)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
