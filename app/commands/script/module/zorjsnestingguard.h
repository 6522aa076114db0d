#pragma once

// Qt 5.15's JavaScript engine walks nested values and patterns by native
// recursion with no depth check (JSON.stringify, join and the toString and
// toLocaleString that call it, proxies over proxies, the console's and
// print's writing of arrays, the compiling of a regular expression's groups):
// a value or pattern nested deeply enough overflows the thread's stack and
// ends the program. This script, run once on each new engine, bounds every
// road into those walks: a value's walk goes through script functions, so
// that each level of nesting is a call the engine counts, and a text's
// groups are counted before it becomes a pattern. A value too deep ends the
// script with the engine's own RangeError, as plain deep recursion does; a
// pattern too deep with a SyntaxError.
//
// Symbols are kept for the engine's life (see there): the engine's count of
// the memory they hold would otherwise wrap, and its collector then runs at
// every allocation.
//
// JSON.stringify is written out as the standard gives it; where Qt's own
// differs from the standard (a replacer list, a proxy of an array) it now
// follows the standard. Since eval is no longer the engine's own, its code
// always runs as global code (as an indirect eval's does).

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

    // The console's methods and print write an array argument by walking its
    // nested arrays natively; the same walk is made here first.
    // The path is at most as long as the engine lets calls nest.
    var walkArrays = function (value, path) {
        if (!isArray(value) || apply(indexOf, path, [value]) >= 0)
            return;
        apply(push, path, [value]);
        for (var index = 0; index < value.length; ++index)
            walkArrays(value[index], path);
        apply(pop, path, []);
    };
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
    var walkingArguments = function (write) {
        return function () {
            for (var a = 0; a < arguments.length; ++a)
                walkArrays(arguments[a], []);
            return apply(write, this, arguments);
        };
    };
    wrapFunctions(console, walkingArguments);
    if (typeof global.print === 'function')
        define(global, 'print', like(walkingArguments(global.print), global.print));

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
    var registered = new Map();
    var mapGet = Map.prototype.get;
    var mapSet = Map.prototype.set;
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
})(this)
)js";
