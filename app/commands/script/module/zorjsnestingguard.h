#pragma once

// Qt 5.15's JavaScript engine walks nested values by native recursion with no
// depth check (JSON.stringify, join and the toString and toLocaleString that
// call it, proxies over proxies): a value nested deeply enough overflows the
// thread's stack and ends the program. This script, run once on each new
// engine, sends those walks through script functions, so that each level of
// nesting is a call the engine counts and a value too deep ends the script
// with the engine's own RangeError, as plain deep recursion does.
//
// JSON.stringify is written out as the standard gives it; where Qt's own
// differs from the standard (a replacer list, a proxy of an array) it now
// follows the standard.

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
})(this)
)js";
