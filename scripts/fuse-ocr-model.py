#!/usr/bin/python3
"""Rewrites a PP-OCR ONNX model into an equal one that ONNX Runtime runs faster.

    /usr/bin/python3 scripts/fuse-ocr-model.py <in.onnx> <out.onnx>

The exported models write every hard-swish out as Add, Clip, Mul and Div, and
wrap each convolution in scalar Mul/Add pairs (a learnt scale and shift). On
the CPU the runtime keeps convolutions in its blocked channel layout, but none
of these element-wise steps with a constant can run in it, so each block paid
two layout conversions and eight passes over its tensor. Here:
  - a scale or shift right after a convolution goes into its weights and bias;
  - a scale right before convolutions goes into their weights (a shift after
    a scale first moves in front of it), a shift into their bias where they
    pad nothing, and a shift left over becomes a 1x1 per-channel convolution;
  - a hard-swish x * clip(x + 3, 0, 6) / 6 becomes x * clip(x / 6 + 1/2, 0, 1),
    the inner part a 1x1 per-channel convolution with a clipped output, which
    the runtime fuses and keeps in its layout;
  - a division by a constant becomes a multiplication by its inverse.
The arithmetic is the same up to float rounding. The output is deterministic:
the build packs it under the digest its bytes give.
"""
import sys

import numpy as np
import onnx
from onnx import helper, numpy_helper


class Graph:
    def __init__(self, model):
        self.model = model
        self.graph = model.graph
        self.opset = next(o.version for o in model.opset_import if o.domain in ("", "ai.onnx"))
        self.constants = {}
        kept = []
        for node in self.graph.node:
            if node.op_type == "Constant" and len(node.attribute) == 1 and node.attribute[0].name == "value":
                self.constants[node.output[0]] = numpy_helper.to_array(node.attribute[0].t)
            else:
                kept.append(node)
        for init in self.graph.initializer:
            self.constants[init.name] = numpy_helper.to_array(init)
        del self.graph.initializer[:]
        self.nodes = kept
        self.counter = 0
        self.channels = {}
        inferred = onnx.shape_inference.infer_shapes(model)
        for info in list(inferred.graph.value_info) + list(inferred.graph.input) + list(inferred.graph.output):
            dims = info.type.tensor_type.shape.dim
            if len(dims) == 4 and dims[1].HasField("dim_value"):
                self.channels[info.name] = int(dims[1].dim_value)

    def fresh(self, stem):
        self.counter += 1
        return "zor_%s_%d" % (stem, self.counter)

    def constant(self, name):
        return self.constants.get(name)

    def add_constant(self, stem, array):
        name = self.fresh(stem)
        self.constants[name] = np.ascontiguousarray(array)
        return name

    def consumers(self, name):
        return [n for n in self.nodes if name in n.input]

    def producer(self, name):
        for n in self.nodes:
            if name in n.output:
                return n
        return None

    def is_output(self, name):
        return any(o.name == name for o in self.graph.output)

    def rename_input(self, old, new):
        for n in self.nodes:
            for i, name in enumerate(n.input):
                if name == old:
                    n.input[i] = new
        for o in self.graph.output:
            if o.name == old:
                o.name = new

    def remove(self, node):
        self.nodes.remove(node)

    def finish(self):
        used = set()
        for n in self.nodes:
            used.update(n.input)
        inits = [numpy_helper.from_array(self.constants[name], name) for name in sorted(self.constants) if name in used]
        del self.graph.node[:]
        self.graph.node.extend(self.nodes)
        self.graph.initializer.extend(inits)
        del self.graph.value_info[:]


def attribute(node, name, default=None):
    for a in node.attribute:
        if a.name == name:
            return helper.get_attribute_value(a)
    return default


def const_operand(g, node):
    """(index of the tensor input, constant array) of a binary node with one constant input."""
    a, b = g.constant(node.input[0]), g.constant(node.input[1])
    if a is not None and b is None:
        return 1, a
    if b is not None and a is None:
        return 0, b
    return None, None


def per_channel(array, channels):
    """The constant as one value per channel, or None when it broadcasts otherwise."""
    if array.size == 1:
        return np.full(channels, float(array.reshape(-1)[0]), dtype=np.float32)
    shape = list(array.shape)
    while len(shape) < 4:
        shape.insert(0, 1)
    if len(shape) == 4 and shape[0] == 1 and shape[1] == channels and shape[2] == 1 and shape[3] == 1:
        return array.reshape(-1).astype(np.float32)
    return None


def conv_parts(g, conv):
    w = g.constant(conv.input[1])
    b = g.constant(conv.input[2]) if len(conv.input) > 2 and conv.input[2] else None
    if w is None or (len(conv.input) > 2 and conv.input[2] and b is None):
        return None, None
    if b is None:
        b = np.zeros(w.shape[0], dtype=np.float32)
    return w, b


def set_conv(g, conv, w, b):
    conv.input[1] = g.add_constant("w", w.astype(np.float32))
    if len(conv.input) > 2:
        conv.input[2] = g.add_constant("b", b.astype(np.float32))
    else:
        conv.input.append(g.add_constant("b", b.astype(np.float32)))


def fold_into_producer(g):
    """Mul/Add by a constant right after a convolution that feeds only it."""
    for node in list(g.nodes):
        if node.op_type not in ("Mul", "Add") or node not in g.nodes:
            continue
        index, value = const_operand(g, node)
        if index is None:
            continue
        conv = g.producer(node.input[index])
        if conv is None or conv.op_type != "Conv" or len(g.consumers(conv.output[0])) != 1 or g.is_output(conv.output[0]):
            continue
        w, b = conv_parts(g, conv)
        if w is None:
            continue
        c = per_channel(value, w.shape[0])
        if c is None:
            continue
        if node.op_type == "Mul":
            w = w * c.reshape(-1, 1, 1, 1)
            b = b * c
        else:
            b = b + c
        set_conv(g, conv, w, b)
        g.rename_input(node.output[0], conv.output[0])
        g.remove(node)
        return True
    return False


def pads_nothing(conv):
    pads = attribute(conv, "pads", [0, 0, 0, 0])
    auto_pad = attribute(conv, "auto_pad", b"NOTSET")
    return all(p == 0 for p in pads) and auto_pad in (b"NOTSET", b"VALID", "NOTSET", "VALID")


def fold_into_consumers(g):
    """A scalar Mul/Add whose result feeds only convolutions."""
    for node in list(g.nodes):
        if node.op_type not in ("Mul", "Add"):
            continue
        index, value = const_operand(g, node)
        if index is None or value.size != 1 or g.is_output(node.output[0]):
            continue
        users = g.consumers(node.output[0])
        if not users or any(u.op_type != "Conv" or u.input[0] != node.output[0] for u in users):
            continue
        parts = [conv_parts(g, u) for u in users]
        if any(w is None for w, _ in parts):
            continue
        s = float(value.reshape(-1)[0])
        if node.op_type == "Add" and not all(pads_nothing(u) for u in users):
            continue
        for conv, (w, b) in zip(users, parts):
            if node.op_type == "Mul":
                w = w * np.float32(s)
            else:
                b = b + np.float32(s) * w.reshape(w.shape[0], -1).sum(axis=1)
            set_conv(g, conv, w, b)
        g.rename_input(node.output[0], node.input[index])
        g.remove(node)
        return True
    return False


def channels_of(g, name):
    return g.channels.get(name)


def clip_bounds(g, clip):
    if g.opset < 11:
        return attribute(clip, "min", float("-inf")), attribute(clip, "max", float("inf"))
    lo = g.constant(clip.input[1]) if len(clip.input) > 1 and clip.input[1] else None
    hi = g.constant(clip.input[2]) if len(clip.input) > 2 and clip.input[2] else None
    return (float(lo) if lo is not None else float("-inf")), (float(hi) if hi is not None else float("inf"))


def make_clip(g, source, output, lo, hi):
    if g.opset < 11:
        return helper.make_node("Clip", [source], [output], min=lo, max=hi, name=g.fresh("clip"))
    return helper.make_node("Clip", [source, g.add_constant("lo", np.array(lo, dtype=np.float32)),
                                     g.add_constant("hi", np.array(hi, dtype=np.float32))], [output],
                            name=g.fresh("clip"))


def per_channel_conv(g, source, output, channels, weight, bias, stem):
    """A 1x1 per-channel convolution: output = source * weight + bias, channel by channel."""
    w = np.full((channels, 1, 1, 1), weight, dtype=np.float32)
    b = np.full(channels, bias, dtype=np.float32)
    return helper.make_node("Conv", [source, g.add_constant("w", w), g.add_constant("b", b)], [output],
                            group=channels, kernel_shape=[1, 1], name=g.fresh(stem))


def is_scalar(g, name, value):
    array = g.constant(name)
    return array is not None and array.size == 1 and abs(float(array.reshape(-1)[0]) - value) < 1e-6


def fuse_hard_swish(g):
    """x * clip(x + 3, 0, 6) / 6 as x * clip(conv1x1(x), 0, 1)."""
    for add in list(g.nodes):
        if add.op_type != "Add":
            continue
        index, _ = const_operand(g, add)
        if index is None or not is_scalar(g, add.input[1 - index], 3.0):
            continue
        x = add.input[index]
        clips = g.consumers(add.output[0])
        if len(clips) != 1 or clips[0].op_type != "Clip" or clip_bounds(g, clips[0]) != (0.0, 6.0):
            continue
        clip = clips[0]
        muls = g.consumers(clip.output[0])
        if len(muls) != 1 or muls[0].op_type != "Mul" or set(muls[0].input) != {x, clip.output[0]}:
            continue
        mul = muls[0]
        divs = g.consumers(mul.output[0])
        if len(divs) != 1 or divs[0].op_type != "Div" or divs[0].input[0] != mul.output[0] \
                or not is_scalar(g, divs[0].input[1], 6.0):
            continue
        div = divs[0]
        channels = channels_of(g, x)
        gate = g.fresh("gate")
        new = []
        if channels is not None:
            scaled = g.fresh("gate_in")
            new.append(per_channel_conv(g, x, scaled, channels, 1.0 / 6.0, 0.5, "gate_conv"))
            new.append(make_clip(g, scaled, gate, 0.0, 1.0))
        else:
            new.append(helper.make_node("HardSigmoid", [x], [gate], alpha=1.0 / 6.0, beta=0.5, name=g.fresh("gate")))
        new.append(helper.make_node("Mul", [x, gate], [div.output[0]], name=g.fresh("hswish")))
        if channels is not None:
            g.channels[div.output[0]] = channels
        at = g.nodes.index(add)
        for old in (add, clip, mul, div):
            g.remove(old)
        g.nodes[at:at] = new
        return True
    return False


def divide_by_constants(g):
    for node in g.nodes:
        if node.op_type != "Div":
            continue
        d = g.constant(node.input[1])
        if d is None or g.constant(node.input[0]) is not None or d.dtype != np.float32 or np.any(d == 0):
            continue
        node.op_type = "Mul"
        node.input[1] = g.add_constant("inverse", (np.float32(1.0) / d).astype(np.float32))
        return True
    return False


def shift_after_scale(g):
    """s * t + b as (t + b / s) * s, so the scale can reach the next convolution."""
    for mul in g.nodes:
        if mul.op_type != "Mul":
            continue
        index, s = const_operand(g, mul)
        if index is None or s.size != 1 or float(s.reshape(-1)[0]) == 0.0 or g.is_output(mul.output[0]):
            continue
        adds = g.consumers(mul.output[0])
        if len(adds) != 1 or adds[0].op_type != "Add":
            continue
        add = adds[0]
        a_index, b = const_operand(g, add)
        if a_index is None or b.size != 1:
            continue
        t, scaled, shifted = mul.input[index], mul.output[0], add.output[0]
        shift = g.add_constant("shift", (b / s).astype(np.float32).reshape(b.shape))
        scale = mul.input[1 - index]
        add.input[:] = [t, shift]
        add.output[0] = scaled
        mul.input[:] = [scaled, scale]
        mul.output[0] = shifted
        at, mul_at = g.nodes.index(add), g.nodes.index(mul)
        g.nodes[mul_at], g.nodes[at] = add, mul
        if t in g.channels:
            g.channels[scaled] = g.channels[shifted] = g.channels[t]
        return True
    return False


def shift_as_conv(g):
    """A scalar shift left over, as a 1x1 per-channel convolution the runtime keeps in its layout."""
    for add in g.nodes:
        if add.op_type != "Add":
            continue
        index, b = const_operand(g, add)
        channels = channels_of(g, add.input[index]) if index is not None else None
        if channels is None or b.size != 1:
            continue
        conv = per_channel_conv(g, add.input[index], add.output[0], channels, 1.0, float(b.reshape(-1)[0]),
                                "shift_conv")
        g.nodes[g.nodes.index(add)] = conv
        return True
    return False


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    model = onnx.load(sys.argv[1])
    g = Graph(model)
    counts = {}
    steps = (fold_into_producer, fuse_hard_swish, divide_by_constants, shift_after_scale, fold_into_consumers)
    changed = True
    while changed:
        changed = False
        for step in steps:
            while step(g):
                changed = True
                counts[step.__name__] = counts.get(step.__name__, 0) + 1
    while shift_as_conv(g):
        counts["shift_as_conv"] = counts.get("shift_as_conv", 0) + 1
    g.finish()
    onnx.checker.check_model(model)
    onnx.save(model, sys.argv[2])
    print("fuse-ocr-model: %s -> %s: %s" % (sys.argv[1], sys.argv[2],
                                           ", ".join("%s %d" % item for item in counts.items())))


if __name__ == "__main__":
    main()
