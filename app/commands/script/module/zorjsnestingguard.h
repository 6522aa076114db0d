#pragma once

// Qt 5.15's JavaScript engine walks nested values and patterns by native
// recursion with no depth check, reads a value again after a first look at
// it, and runs native loops over lengths a script gives without looking at
// its stop. This script, run once on each new engine, stands between script
// values and every such native consumer.
//
// Invariant: no script value reaches a native consumer whose cost, depth or
// reach this guard did not bound in that consumer's own terms. The
// consumers, and what each does with its input:
// - JSON.stringify: walked the value natively, each level one C++ frame.
//   Written out here as the standard gives it, one script call a level.
// - join (and toString, String(), `+` of arrays, which call it) and
//   toLocaleString: recurse natively into nested arrays. Each level goes
//   through a script call here.
// - The console's methods (log, info, warn, error, debug, exception,
//   assert, ...) and print: walk an array argument's nested arrays natively,
//   reading each element again after any check. They get a copy made here,
//   each element read once, one call a level; a cycle stays a cycle.
// - The program's objects (bound through the function this script gives
//   back: zorbel, the windows' objects), their methods, signals (calling one
//   emits it) and property writes: Qt converts each argument to QJsonObject,
//   QJsonArray, QVariantMap, QVariantList, QStringList or QVariant by native
//   recursion, reading each member again, and builds a QJsonObject member by
//   member at a cost that grows with the square of its size. Each argument
//   is a copy made here, one call a level, each member read once, at most
//   32,768 members a call ("RangeError: Too many members for a program
//   object" past that); Qt's objects, dates, patterns and buffers go as
//   they are, and an object a method, property or signal (to a connected
//   function) hands back is guarded too.
// - Proxies over proxies: walked natively where a trap is missing; the
//   chain's length is bounded where a proxy is made.
// - The compiling of a pattern's groups (RegExp, compile, match, matchAll,
//   search, the literals in code given to eval and the function
//   constructors): native recursion. The groups are counted before.
// - sort: compared natively over the whole list with no look at the stop
//   (1.5 million numbers took 32 s, an inconsistent comparator a square of
//   the length), in place on an array the comparator can change. It sorts
//   private copies of at most 4,096 elements natively and merges them here.
// - copyWithin and the typed arrays' includes: hold a slot of the engine's
//   own stack for each element (a million ended the program). Sliced or run
//   here over 4,096 elements, as below.
// - includes, fill, toLocaleString, Array.from of an array-like, and
//   Object.entries and getOwnPropertyDescriptors of a value with many
//   properties: native loops over a length the script gives (2 ** 53 - 1 of
//   an array-like). Over 4,096 elements the loop runs here, step by step, so
//   the engine's stop reaches it; each native call gets at most 4,096.
// A value too deep for any of these ends the script with the engine's own
// "RangeError: Maximum call stack size exceeded.", as plain deep recursion
// does; a pattern too deep with a SyntaxError.
//
// Symbols are kept for the engine's life (see there): the engine's count of
// the memory they hold would otherwise wrap, and its collector then runs at
// every allocation.
//
// JSON.stringify is written out as the standard gives it; where Qt's own
// differs from the standard (a replacer list, a proxy of an array) it now
// follows the standard. Since eval is no longer the engine's own, its code
// always runs as global code (as an indirect eval's does).
//
// Callers: ZorJsScriptEngine (zorjsscriptengine.cpp), on each new engine,
// which binds every program object through what the script gives back.

inline constexpr char kZorJsNestingGuard[] = R"js(
(function (global) {
    var define = function (holder, name, value) {
        Object.defineProperty(holder, name, {value: value, writable: true, configurable: true, enumerable: false});
    };

    // join (which toString calls) and toLocaleString reach nested arrays
    // through these, one call a level.
    var isArray = Array.isArray;
    var nativeJoin = Array.prototype.join;
    var nativeToLocaleString = Array.prototype.toLocaleString;
    var apply = Function.prototype.call.bind(Function.prototype.apply);
    define(Array.prototype, 'join', function join(separator) {
        return apply(nativeJoin, this, arguments);
    });
    define(Array.prototype, 'toLocaleString', function toLocaleString() {
        return apply(nativeToLocaleString, this, arguments);
    });

    // JSON.stringify as the standard writes it, each level of nesting a
    // call; strings and numbers are still written by the engine's own.
    var nativeStringify = JSON.stringify;
    var keys = Object.keys;
    var push = Array.prototype.push;
    var pop = Array.prototype.pop;
    var indexOf = Array.prototype.indexOf;
    var slotValue = function (value, unbox) {
        try {
            return {value: unbox.call(value)};
        } catch (notOfThatKind) {
            return null;
        }
    };
    var unboxed = function (value) {
        var number = slotValue(value, Number.prototype.valueOf);
        if (number)
            return Number(value);
        if (slotValue(value, String.prototype.valueOf))
            return String(value);
        var truth = slotValue(value, Boolean.prototype.valueOf);
        return truth ? truth.value : value;
    };
    define(JSON, 'stringify', function stringify(value, replacer, space) {
        var stack = [];
        var indent = '';
        var gap = '';
        var replacerFunction = typeof replacer === 'function' ? replacer : undefined;
        var propertyList;
        if (!replacerFunction && isArray(replacer)) {
            propertyList = [];
            for (var r = 0; r < replacer.length; ++r) {
                var entry = replacer[r];
                var item;
                if (typeof entry === 'string')
                    item = entry;
                else if (typeof entry === 'number')
                    item = String(entry);
                else if (entry !== null && typeof entry === 'object' && typeof unboxed(entry) !== 'object'
                         && typeof unboxed(entry) !== 'boolean')
                    item = String(entry);
                else
                    continue;
                if (apply(indexOf, propertyList, [item]) < 0)
                    apply(push, propertyList, [item]);
            }
        }
        if (space !== null && typeof space === 'object')
            space = unboxed(space);
        if (typeof space === 'number') {
            var width = Math.min(10, Math.trunc(space) || 0);
            gap = width >= 1 ? ' '.repeat(width) : '';
        } else if (typeof space === 'string') {
            gap = space.slice(0, 10);
        }
        var quote = function (text) {
            return nativeStringify(text);
        };
        var serialize = function (holder, key) {
            var item = holder[key];
            if (item !== null && (typeof item === 'object' || typeof item === 'function')) {
                var toJSON = item.toJSON;
                if (typeof toJSON === 'function')
                    item = toJSON.call(item, key);
            }
            if (replacerFunction)
                item = replacerFunction.call(holder, key, item);
            if (item !== null && typeof item === 'object')
                item = unboxed(item);
            if (item === null)
                return 'null';
            switch (typeof item) {
            case 'boolean': return item ? 'true' : 'false';
            case 'string': return quote(item);
            case 'number': return isFinite(item) ? String(item) : 'null';
            case 'object': break;
            default: return undefined;
            }
            if (apply(indexOf, stack, [item]) >= 0)
                throw new TypeError('Converting circular structure to JSON');
            apply(push, stack, [item]);
            var stepback = indent;
            indent += gap;
            var partial = [];
            var open = '{', close = '}';
            if (isArray(item)) {
                open = '[';
                close = ']';
                var length = Math.min(Math.max(Math.trunc(Number(item.length)) || 0, 0), Number.MAX_SAFE_INTEGER);
                for (var index = 0; index < length; ++index) {
                    var element = serialize(item, String(index));
                    apply(push, partial, [element === undefined ? 'null' : element]);
                }
            } else {
                var names = propertyList || keys(item);
                for (var n = 0; n < names.length; ++n) {
                    var member = serialize(item, names[n]);
                    if (member !== undefined)
                        apply(push, partial, [quote(names[n]) + (gap ? ': ' : ':') + member]);
                }
            }
            var text;
            if (partial.length === 0)
                text = open + close;
            else if (!gap)
                text = open + apply(nativeJoin, partial, [',']) + close;
            else
                text = open + '\n' + indent + apply(nativeJoin, partial, [',\n' + indent]) + '\n' + stepback + close;
            apply(pop, stack, []);
            indent = stepback;
            return text;
        };
        return serialize({'': value}, '');
    });

    // A proxy over proxies (as its target, its handler or a prototype) is
    // walked natively where a trap is missing, so the chain's length is
    // bounded where a proxy is made. Each proxy's handler answers a private
    // key's `in` with the proxy's depth; its other traps are the given
    // handler's, read when used, called with that handler as `this`.
    var NativeProxy = global.Proxy;
    var maxProxyDepth = 1000;
    var depthProbe = Symbol('depth');
    var probedDepth = 0;
    var depthOf = function (value) {
        if (value === null || (typeof value !== 'object' && typeof value !== 'function'))
            return 0;
        probedDepth = 0;
        try {
            depthProbe in value;
        } catch (revoked) {
            return 0;
        }
        return probedDepth;
    };
    var trapNames = ['getPrototypeOf', 'setPrototypeOf', 'isExtensible', 'preventExtensions',
                     'getOwnPropertyDescriptor', 'defineProperty', 'get', 'set', 'deleteProperty', 'ownKeys',
                     'apply', 'construct'];
    var givenTrap = function (handler, name) {
        return function () {
            var trap = handler[name];
            if (trap === undefined || trap === null)
                return trap;
            return function () {
                return apply(trap, handler, arguments);
            };
        };
    };
    var depthHandler = function (handler, depth) {
        // What is no handler the engine refuses itself.
        if (handler === null || (typeof handler !== 'object' && typeof handler !== 'function'))
            return handler;
        var own = {};
        for (var t = 0; t < trapNames.length; ++t)
            Object.defineProperty(own, trapNames[t], {get: givenTrap(handler, trapNames[t])});
        var hasOperation = Reflect.has;
        own.has = function (target, key) {
            if (key === depthProbe) {
                probedDepth = depth;
                return false;
            }
            var trap = handler.has;
            if (trap === undefined || trap === null)
                return hasOperation(target, key);
            return apply(trap, handler, [target, key]);
        };
        return own;
    };
    var checkedDepth = function (target, handler) {
        var depth = Math.max(depthOf(target), depthOf(handler)) + 1;
        if (depth > maxProxyDepth) {
            // As the engine's own: no line, which here would be one of these.
            var error = new RangeError('Maximum call stack size exceeded.');
            delete error.lineNumber;
            throw error;
        }
        return depth;
    };
    var Proxy = function Proxy(target, handler) {
        if (new.target === undefined)
            throw new TypeError("Constructor Proxy requires 'new'");
        return new NativeProxy(target, depthHandler(handler, checkedDepth(target, handler)));
    };
    define(Proxy, 'revocable', function revocable(target, handler) {
        return NativeProxy.revocable(target, depthHandler(handler, checkedDepth(target, handler)));
    });
    define(global, 'Proxy', Proxy);

    // A wrapper keeps the name and length of what it wraps.
    var like = function (wrapper, native) {
        Object.defineProperty(wrapper, 'name', {value: native.name, configurable: true});
        Object.defineProperty(wrapper, 'length', {value: native.length, configurable: true});
        return wrapper;
    };
    // Each function among `holder`'s own data properties, wrapped.
    var wrapFunctions = function (holder, wrap) {
        var names = Reflect.ownKeys(holder);
        for (var n = 0; n < names.length; ++n) {
            var property = Object.getOwnPropertyDescriptor(holder, names[n]);
            if (names[n] !== 'prototype' && typeof property.value === 'function')
                define(holder, names[n], like(wrap(property.value), property.value));
        }
    };
    var NativeMap = global.Map;
    var mapGet = NativeMap.prototype.get;
    var mapSet = NativeMap.prototype.set;
    var NativeWeakMap = global.WeakMap;
    var weakGet = NativeWeakMap.prototype.get;
    var weakSet = NativeWeakMap.prototype.set;

    // The copies of the values on the path from an argument down to the one
    // being copied: a value met again on it is a cycle, and the copy refers
    // to its own copy there. The path is at most as long as the engine lets
    // calls nest. (The engine's Map looks keys up one by one: a map of every
    // value copied would make a copy of many values take their square.)
    var Path = function () {
        this.originals = [];
        this.copies = [];
        this.members = 0;
    };
    var copyOnPath = function (path, value) {
        var at = apply(indexOf, path.originals, [value]);
        return at < 0 ? undefined : path.copies[at];
    };
    var enter = function (path, value, copy) {
        apply(push, path.originals, [value]);
        apply(push, path.copies, [copy]);
    };
    var leave = function (path) {
        apply(pop, path.originals, []);
        apply(pop, path.copies, []);
    };

    // The console's methods and print write an array argument by walking its
    // nested arrays natively, reading each element again: they are given a
    // copy of the nested arrays, each element read once here, one call a
    // level (a cycle stays a cycle, which they write as such).
    var copyArrays = function (value, path) {
        if (!isArray(value))
            return value;
        var made = copyOnPath(path, value);
        if (made !== undefined)
            return made;
        var copy = [];
        enter(path, value, copy);
        var length = value.length;
        for (var index = 0; index < length; ++index)
            copy[index] = copyArrays(value[index], path);
        leave(path);
        return copy;
    };
    var copyingArguments = function (write) {
        return function () {
            var copies = new Path();
            var given = [];
            for (var a = 0; a < arguments.length; ++a)
                given[a] = copyArrays(arguments[a], copies);
            return apply(write, this, given);
        };
    };
    wrapFunctions(console, copyingArguments);
    if (typeof global.print === 'function')
        define(global, 'print', like(copyingArguments(global.print), global.print));

    // The program's objects (bound by the engine through `guardObject`)
    // convert what a script hands their methods, signals and properties to
    // Qt's types (QJsonObject, QVariantMap, QVariantList, QJsonArray,
    // QStringList) by native recursion, reading each member again. Each
    // value they get is a copy made here: plain objects and arrays (proxies
    // of them too) rebuilt one call a level, each member read once; dates,
    // patterns, buffers, Qt's objects and the values Qt handed back as they
    // are; boxed values unboxed.
    // A program object a method or property hands back is guarded as well.
    var guarded = new NativeMap();
    var guardedOf = new NativeMap();
    var isQObject = function (value) { return false; };
    // The values Qt handed back (a rectangle a method returned): Qt's own
    // data, which a method converts without reading script members.
    var fromQt = new NativeWeakMap();
    var isQtValue = function (value) { return apply(weakGet, fromQt, [value]) === true; };
    // Of what a method returned: a value of Qt's own kind, neither a plain
    // object nor an array the script could have changed.
    var probeIsQtValue = function (value) {
        var prototype = prototypeOf(value);
        return prototype !== objectPrototype && prototype !== null && !isArray(value);
    };
    var getTime = global.Date.prototype.getTime;
    var isView = ArrayBuffer.isView;
    var bufferLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
    var prototypeOf = Object.getPrototypeOf;
    var defineProperty = Object.defineProperty;
    // Qt makes a QJsonObject member by member, each insertion moving all
    // it holds: a value of n members costs n squared (300,000 took 15 s).
    // What one call hands on holds at most this many members in all.
    var maxMembers = 32768;
    var counted = function (path, count) {
        path.members += count;
        if (path.members > maxMembers)
            throw new RangeError('Too many members for a program object');
    };
    var objectPrototype = Object.prototype;
    // Of a value neither array nor plain object: one to hand on as it is.
    var keptAsItIs = function (value) {
        return slotValue(value, getTime) || slotValue(value, sourceOf) || isView(value) || slotValue(value, bufferLength);
    };
    var copyValue = function (value, copies) {
        if (value === null || typeof value !== 'object')
            return value;
        var raw = apply(mapGet, guarded, [value]);
        if (raw !== undefined)
            return raw;
        var made = copyOnPath(copies, value);
        if (made !== undefined)
            return made;
        var copy;
        if (isArray(value)) {
            copy = [];
            enter(copies, value, copy);
            var length = Math.min(Math.max(Math.trunc(Number(value.length)) || 0, 0), Number.MAX_SAFE_INTEGER);
            counted(copies, length);
            for (var index = 0; index < length; ++index)
                copy[index] = copyValue(value[index], copies);
            leave(copies);
            return copy;
        }
        var prototype = prototypeOf(value);
        // A value a program object handed back as Qt's own (a rectangle) is
        // C++ data: a method converts it without reading script members.
        if (isQObject(value) || isQtValue(value)
            || (prototype !== objectPrototype && prototype !== null && keptAsItIs(value)))
            return value;
        var plain = prototype === objectPrototype || prototype === null ? value : unboxed(value);
        if (plain !== value)
            return plain;
        copy = {};
        enter(copies, value, copy);
        var names = keys(value);
        counted(copies, names.length);
        for (var n = 0; n < names.length; ++n)
            defineProperty(copy, names[n], {value: copyValue(value[names[n]], copies), writable: true,
                                            enumerable: true, configurable: true});
        leave(copies);
        return copy;
    };
    var copyArguments = function (given) {
        var copies = new Path();
        var copied = [];
        counted(copies, given.length);
        for (var a = 0; a < given.length; ++a)
            copied[a] = copyValue(given[a], copies);
        return copied;
    };
    var guardResult = function (value) {
        if (value === null || typeof value !== 'object')
            return value;
        if (isQObject(value))
            return guardObject(value);
        if (probeIsQtValue(value))
            apply(weakSet, fromQt, [value, true]);
        return value;
    };
    // A function connected to a signal gets the program objects the signal
    // hands it guarded; the same function is the same handler, so that
    // disconnect finds it.
    var handlers = new NativeMap();
    var guardedHandler = function (handler) {
        var made = apply(mapGet, handlers, [handler]);
        if (made === undefined) {
            made = function () {
                var given = [];
                for (var a = 0; a < arguments.length; ++a)
                    given[a] = guardResult(arguments[a]);
                return apply(handler, this, given);
            };
            apply(mapSet, handlers, [handler, made]);
        }
        return made;
    };
    // A method or signal of a program object: called with copies; its own
    // functions (a signal's connect and disconnect) called on it.
    var guardMethod = function (method) {
        var own = new NativeMap();
        return new NativeProxy(method, {
            apply: function (target, self, given) {
                var raw = apply(mapGet, guarded, [self]);
                return guardResult(apply(target, raw === undefined ? self : raw, copyArguments(given)));
            },
            get: function (target, key) {
                var value = target[key];
                if (typeof value !== 'function')
                    return value;
                var made = apply(mapGet, own, [key]);
                if (made === undefined) {
                    made = function () {
                        var given = [];
                        for (var a = 0; a < arguments.length; ++a)
                            given[a] = typeof arguments[a] === 'function' ? guardedHandler(arguments[a]) : arguments[a];
                        return apply(value, target, given);
                    };
                    apply(mapSet, own, [key, made]);
                }
                return made;
            },
        });
    };
    var guardObject = function (object) {
        var made = apply(mapGet, guardedOf, [object]);
        if (made !== undefined)
            return made;
        var methods = new NativeMap();
        var proxy = new NativeProxy(object, {
            get: function (target, key) {
                var value = Reflect.get(target, key, target);
                if (typeof value !== 'function')
                    return guardResult(value);
                var method = apply(mapGet, methods, [key]);
                if (method === undefined || method.target !== value) {
                    method = {target: value, guarded: guardMethod(value)};
                    apply(mapSet, methods, [key, method]);
                }
                return method.guarded;
            },
            set: function (target, key, value) {
                return Reflect.set(target, key, copyValue(value, new Path()), target);
            },
            defineProperty: function (target, key, descriptor) {
                return Reflect.defineProperty(target, key, copyValue(descriptor, new Path()));
            },
        });
        apply(mapSet, guarded, [proxy, object]);
        apply(mapSet, guardedOf, [object, proxy]);
        return proxy;
    };

    // The engine looks at its stop only between script steps; these natives
    // otherwise run over every element of a length the script gives (a
    // sort of a million elements, a fill or search of an array-like of
    // 2 ** 53 - 1) to their end, past the script's limit. Over `slice`
    // elements their loop runs here, one script step at a time, and each
    // native call gets at most `slice` elements. The sort also never lets the
    // native sort an array the comparator can reach: it sorts copies.
    var slice = 4096;
    var iteratorKey = global.Symbol.iterator;
    var arraySlice = Array.prototype.slice;
    var toLength = function (value) {
        var length = Math.trunc(Number(value)) || 0;
        return Math.min(Math.max(length, 0), Number.MAX_SAFE_INTEGER);
    };
    var relative = function (value, length, otherwise) {
        if (value === undefined)
            return otherwise;
        var at = Math.trunc(Number(value)) || 0;
        return at < 0 ? Math.max(length + at, 0) : Math.min(at, length);
    };
    var merge = function (left, right, compare) {
        var out = [], l = 0, r = 0;
        while (l < left.length && r < right.length)
            out[out.length] = compare(right[r], left[l]) < 0 ? right[r++] : left[l++];
        while (l < left.length)
            out[out.length] = left[l++];
        while (r < right.length)
            out[out.length] = right[r++];
        return out;
    };
    var textOrder = function (x, y) {
        var a = String(x), b = String(y);
        return a < b ? -1 : a > b ? 1 : 0;
    };
    var nativeSort = Array.prototype.sort;
    define(Array.prototype, 'sort', like(function sort(comparefn) {
        'use strict';
        if (comparefn !== undefined && typeof comparefn !== 'function')
            throw new TypeError('The comparison function must be either a function or undefined');
        var object = Object(this);
        var length = toLength(object.length);
        var items = [], undefineds = 0;
        for (var k = 0; k < length; ++k) {
            if (k in object) {
                var item = object[k];
                if (item === undefined)
                    ++undefineds;
                else
                    items[items.length] = item;
            }
        }
        var runs = [];
        for (var from = 0; from < items.length; from += slice)
            runs[runs.length] = apply(nativeSort, apply(arraySlice, items, [from, from + slice]), [comparefn]);
        var compare = comparefn === undefined ? textOrder : function (x, y) {
            var order = Number(comparefn(x, y));
            return order !== order ? 0 : order;
        };
        while (runs.length > 1) {
            var merged = [];
            for (var r = 0; r < runs.length; r += 2)
                merged[merged.length] = r + 1 < runs.length ? merge(runs[r], runs[r + 1], compare) : runs[r];
            runs = merged;
        }
        var sorted = runs.length ? runs[0] : [];
        var at = 0;
        for (; at < sorted.length; ++at)
            object[at] = sorted[at];
        for (var u = 0; u < undefineds; ++u, ++at)
            object[at] = undefined;
        for (; at < length; ++at)
            delete object[at];
        return object;
    }, nativeSort));

    // includes as the standard gives it, over `length` elements of `object`.
    var includedIn = function (object, length, searched, fromIndex) {
        for (var k = relative(fromIndex, length, 0); k < length; ++k) {
            var element = object[k];
            if (element === searched || (element !== element && searched !== searched))
                return true;
        }
        return false;
    };
    var nativeIncludes = Array.prototype.includes;
    define(Array.prototype, 'includes', like(function includes(searched, fromIndex) {
        var object = Object(this);
        var length = toLength(object.length);
        if (length <= slice)
            return apply(nativeIncludes, object, [searched, fromIndex]);
        return includedIn(object, length, searched, fromIndex);
    }, nativeIncludes));

    var nativeFill = Array.prototype.fill;
    define(Array.prototype, 'fill', like(function fill(value, start, end) {
        var object = Object(this);
        var length = toLength(object.length);
        var from = relative(start, length, 0);
        var to = relative(end, length, length);
        if (to - from <= slice)
            return apply(nativeFill, object, [value, from, to]);
        for (var k = from; k < to; k += slice)
            apply(nativeFill, object, [value, k, Math.min(k + slice, to)]);
        return object;
    }, nativeFill));

    // The engine's copyWithin holds a slot of its own stack for each element
    // it copies, and a million overran it (the program ended): the copy is
    // made in slices, in the order the standard copies.
    var nativeCopyWithin = Array.prototype.copyWithin;
    define(Array.prototype, 'copyWithin', like(function copyWithin(target, start, end) {
        var object = Object(this);
        var length = toLength(object.length);
        var to = relative(target, length, 0);
        var from = relative(start, length, 0);
        var count = Math.min(relative(end, length, length) - from, length - to);
        if (count <= slice)
            return apply(nativeCopyWithin, object, [to, from, from + Math.max(count, 0)]);
        var backwards = from < to && to < from + count;
        for (var done = 0; done < count; done += slice) {
            var size = Math.min(slice, count - done);
            var at = backwards ? count - done - size : done;
            apply(nativeCopyWithin, object, [to + at, from + at, from + at + size]);
        }
        return object;
    }, nativeCopyWithin));

    // The typed arrays' includes holds a slot of the engine's stack for each
    // element it reads (a million ended the program): over `slice` elements
    // the search runs here.
    var typedArrayPrototype = Object.getPrototypeOf(Int8Array.prototype);
    var typedLength = Object.getOwnPropertyDescriptor(typedArrayPrototype, 'length').get;
    var nativeTypedIncludes = typedArrayPrototype.includes;
    if (typeof nativeTypedIncludes === 'function') {
        define(typedArrayPrototype, 'includes', like(function includes(searched, fromIndex) {
            var length = apply(typedLength, this, []);
            if (length <= slice)
                return apply(nativeTypedIncludes, this, [searched, fromIndex]);
            return includedIn(this, length, searched, fromIndex);
        }, nativeTypedIncludes));
    }

    // Replaces the wrapper above for long lists.
    var shortToLocaleString = Array.prototype.toLocaleString;
    define(Array.prototype, 'toLocaleString', like(function toLocaleString() {
        var object = Object(this);
        var length = toLength(object.length);
        if (length <= slice)
            return apply(shortToLocaleString, object, arguments);
        var text = '';
        for (var k = 0; k < length; ++k) {
            var element = object[k];
            text += (k > 0 ? ',' : '') + (element === undefined || element === null ? '' : String(element.toLocaleString()));
        }
        return text;
    }, nativeToLocaleString));

    var nativeFrom = Array.from;
    define(Array, 'from', like(function from(items, mapfn, thisArg) {
        'use strict';
        if (items === null || items === undefined || items[iteratorKey] !== undefined && items[iteratorKey] !== null)
            return apply(nativeFrom, this, arguments);
        var source = Object(items);
        var length = toLength(source.length);
        if (length <= slice)
            return apply(nativeFrom, this, arguments);
        if (mapfn !== undefined && typeof mapfn !== 'function')
            throw new TypeError('Array.from: the mapping function is not a function');
        var result = typeof this === 'function' ? new this(length) : new Array(length);
        for (var k = 0; k < length; ++k)
            result[k] = mapfn === undefined ? source[k] : apply(mapfn, thisArg, [source[k], k]);
        result.length = length;
        return result;
    }, nativeFrom));

    // The engine makes an object per property of a value, natively.
    var ownKeys = Reflect.ownKeys;
    var ownDescriptor = Object.getOwnPropertyDescriptor;
    var dataProperty = function (holder, key, value) {
        defineProperty(holder, key, {value: value, writable: true, enumerable: true, configurable: true});
    };
    var nativeEntries = Object.entries;
    define(Object, 'entries', like(function entries(value) {
        if (value === null || value === undefined)
            return nativeEntries(value);
        var object = Object(value);
        var names = ownKeys(object);
        if (names.length <= slice)
            return nativeEntries(object);
        var list = [];
        for (var n = 0; n < names.length; ++n) {
            if (typeof names[n] !== 'string')
                continue;
            var property = ownDescriptor(object, names[n]);
            if (property !== undefined && property.enumerable)
                list[list.length] = [names[n], object[names[n]]];
        }
        return list;
    }, nativeEntries));
    var nativeDescriptors = Object.getOwnPropertyDescriptors;
    define(Object, 'getOwnPropertyDescriptors', like(function getOwnPropertyDescriptors(value) {
        if (value === null || value === undefined)
            return nativeDescriptors(value);
        var object = Object(value);
        var names = ownKeys(object);
        if (names.length <= slice)
            return nativeDescriptors(object);
        var all = {};
        for (var n = 0; n < names.length; ++n) {
            var property = ownDescriptor(object, names[n]);
            if (property !== undefined)
                dataProperty(all, names[n], property);
        }
        return all;
    }, nativeDescriptors));

    // The engine compiles a regular expression's groups by native recursion
    // (and breaks on deep quantified groups well before its stack ends), so
    // every road by which text becomes a pattern counts the nesting first:
    // RegExp and its compile, the String methods that make a pattern of text,
    // and the code given to eval and the function constructors, whose
    // literals are compiled with it.
    var maxPatternDepth = 1000;
    var tooDeep = function () {
        var error = new SyntaxError('Regular expression too deeply nested');
        delete error.lineNumber;
        return error;
    };
    // The deepest nesting of groups in `text` read as a pattern from `from`
    // to its end or, when `slashEnds`, to the first '/' outside a class or a
    // line's end (a literal's body).
    var patternDepth = function (text, from, slashEnds) {
        var depth = 0, deepest = 0, inClass = false;
        for (var i = from; i < text.length; ++i) {
            var code = text.charCodeAt(i);
            if (code === 0x5c) {
                ++i;
            } else if (slashEnds && (code === 0x0a || code === 0x0d || code === 0x2028 || code === 0x2029)) {
                break;
            } else if (inClass) {
                inClass = code !== 0x5d;
            } else if (code === 0x5b) {
                inClass = true;
            } else if (code === 0x28) {
                if (++depth > deepest)
                    deepest = depth;
            } else if (code === 0x29) {
                if (depth > 0)
                    --depth;
            } else if (slashEnds && code === 0x2f) {
                break;
            }
        }
        return deepest;
    };
    var checkedPattern = function (pattern) {
        if (patternDepth(pattern, 0, false) > maxPatternDepth)
            throw tooDeep();
        return pattern;
    };
    // A literal sits on one line, after a '/': a line with no more '(' than
    // the limit after its first '/' holds none too deep; on any other line
    // each '/' is taken for a literal's start.
    var checkedSource = function (source) {
        var firstSlash = -1, groups = 0;
        for (var i = 0; i <= source.length; ++i) {
            var code = i < source.length ? source.charCodeAt(i) : 0x0a;
            if (code === 0x0a || code === 0x0d || code === 0x2028 || code === 0x2029) {
                if (groups > maxPatternDepth) {
                    for (var s = firstSlash; s < i; ++s) {
                        if (source.charCodeAt(s) === 0x2f && patternDepth(source, s + 1, true) > maxPatternDepth)
                            throw tooDeep();
                    }
                }
                firstSlash = -1;
                groups = 0;
            } else if (code === 0x2f && firstSlash < 0) {
                firstSlash = i;
            } else if (code === 0x28 && firstSlash >= 0) {
                ++groups;
            }
        }
        return source;
    };

    var NativeRegExp = global.RegExp;
    var sourceOf = Object.getOwnPropertyDescriptor(NativeRegExp.prototype, 'source').get;
    // A RegExp's own text was counted when it was made; any other value is
    // made text here, once, and counted.
    var patternOf = function (pattern) {
        if (pattern === undefined || slotValue(pattern, sourceOf))
            return pattern;
        return checkedPattern(String(pattern));
    };
    var construct = Reflect.construct;
    var RegExp = function RegExp(pattern, flags) {
        var args = [patternOf(pattern), flags];
        if (new.target === undefined)
            return apply(NativeRegExp, undefined, args);
        return construct(NativeRegExp, args, new.target === RegExp ? NativeRegExp : new.target);
    };
    var nativeKeys = Reflect.ownKeys(NativeRegExp);
    for (var k = 0; k < nativeKeys.length; ++k) {
        if (nativeKeys[k] !== 'prototype' && nativeKeys[k] !== 'length' && nativeKeys[k] !== 'name')
            Object.defineProperty(RegExp, nativeKeys[k], Object.getOwnPropertyDescriptor(NativeRegExp, nativeKeys[k]));
    }
    RegExp.prototype = NativeRegExp.prototype;
    define(NativeRegExp.prototype, 'constructor', RegExp);
    define(global, 'RegExp', RegExp);
    if (typeof NativeRegExp.prototype.compile === 'function') {
        var nativeCompile = NativeRegExp.prototype.compile;
        define(NativeRegExp.prototype, 'compile', like(function (pattern, flags) {
            return apply(nativeCompile, this, [patternOf(pattern), flags]);
        }, nativeCompile));
    }
    // Text, or an object with no match of its own, is made a pattern.
    ['match', 'matchAll', 'search'].forEach(function (name) {
        var native = String.prototype[name];
        if (typeof native !== 'function')
            return;
        define(String.prototype, name, like(function (regexp) {
            var given = regexp;
            if (regexp !== undefined && regexp !== null && regexp[Symbol.match] === undefined)
                given = checkedPattern(String(regexp));
            return apply(native, this, [given]);
        }, native));
    });

    var nativeEval = global.eval;
    define(global, 'eval', like(function (source) {
        return nativeEval(typeof source === 'string' ? checkedSource(source) : source);
    }, nativeEval));
    // Function, and the generator functions' constructor where there is one:
    // each argument is made text once, and the texts counted as the one
    // source they are joined into (a literal may run on from one to the next).
    var checkedConstructor = function (Native) {
        var Checked = function () {
            var texts = [];
            for (var a = 0; a < arguments.length; ++a)
                apply(push, texts, [String(arguments[a])]);
            checkedSource(apply(nativeJoin, texts, [',']));
            if (new.target === undefined || new.target === Checked)
                return apply(Native, undefined, texts);
            return construct(Native, texts, new.target);
        };
        Checked.prototype = Native.prototype;
        define(Native.prototype, 'constructor', Checked);
        return like(Checked, Native);
    };
    var NativeFunction = global.Function;
    var generatorPrototype = null;
    try {
        generatorPrototype = Object.getPrototypeOf(NativeFunction('return function* () {}')());
    } catch (noGenerators) {
    }
    define(global, 'Function', checkedConstructor(NativeFunction));
    if (generatorPrototype && generatorPrototype.constructor !== NativeFunction)
        checkedConstructor(generatorPrototype.constructor);

    // The engine takes the text a symbol holds off its count of memory held
    // outside its heap when the symbol goes, but never added it when the
    // symbol was made: once more has gone than the live strings hold, the
    // count has wrapped, and from then on every allocation runs a whole
    // collection (a native walk making an object of each of 200,000
    // characters then held the program for minutes). So no symbol a script
    // makes goes while the engine lives: each is kept, up to a number and
    // a length of their texts, past which making one is a RangeError.
    var NativeSymbol = global.Symbol;
    var nativeFor = NativeSymbol['for'];
    var keptSymbols = [];
    var keptText = 0;
    var maxSymbols = 100000;
    var maxSymbolText = 1 << 24;
    var kept = function (description, make) {
        var length = description === undefined ? 0 : description.length;
        if (keptSymbols.length >= maxSymbols || keptText + length > maxSymbolText)
            throw new RangeError('Too many symbols');
        var symbol = make();
        apply(push, keptSymbols, [symbol]);
        keptText += length;
        return symbol;
    };
    var KeptSymbol = function Symbol(description) {
        if (new.target !== undefined)
            throw new TypeError('Symbol is not a constructor');
        var text = description === undefined ? undefined : String(description);
        return kept(text, function () { return text === undefined ? NativeSymbol() : NativeSymbol(text); });
    };
    var registered = new NativeMap();
    var symbolKeys = Reflect.ownKeys(NativeSymbol);
    for (var sk = 0; sk < symbolKeys.length; ++sk) {
        if (symbolKeys[sk] !== 'prototype' && symbolKeys[sk] !== 'length' && symbolKeys[sk] !== 'name')
            Object.defineProperty(KeptSymbol, symbolKeys[sk], Object.getOwnPropertyDescriptor(NativeSymbol, symbolKeys[sk]));
    }
    define(KeptSymbol, 'for', like(function (key) {
        var text = String(key);
        var symbol = apply(mapGet, registered, [text]);
        if (symbol === undefined) {
            symbol = kept(text, function () { return apply(nativeFor, NativeSymbol, [text]); });
            apply(mapSet, registered, [text, symbol]);
        }
        return symbol;
    }, nativeFor));
    Object.defineProperty(KeptSymbol, 'prototype', {value: NativeSymbol.prototype});
    define(NativeSymbol.prototype, 'constructor', KeptSymbol);
    define(global, 'Symbol', like(KeptSymbol, NativeSymbol));

    // Promise's own functions take their `this` for a constructor; the engine
    // refuses a value that is no object, but follows an object that is no
    // function into a null one.
    wrapFunctions(global.Promise, function (native) {
        return function () {
            if (this !== null && typeof this === 'object')
                throw new TypeError('Type error');
            return apply(native, this, arguments);
        };
    });
    // The engine binds each program object through this, with its probe of
    // which values are Qt's objects.
    return function guardWith(probe) {
        isQObject = function (value) { return probe.isQObject(value); };
        return guardObject;
    };
})(this)
)js";
