// Hostile values for every function the script engine has, found in the
// engine itself: each function reachable from the global object (the
// program's own bound objects aside), its constructors' and prototypes'
// functions, getters and setters among them, is called with a value nested
// far deeper than any native walk of the engine could follow, or with long
// texts and lists: as `this`, as its argument, and as the
// argument of `new`. A function the engine gains is
// in the corpus without a change here.
//
// A second start sends this text followed by `corpus.count()`, or by
// `corpus.run(kind, from, to)`, which calls the functions from..to-1 with
// the value of that kind and answers "ran N calls"; a call may throw, never
// end the program.
var corpus = (function (global) {
    var programObjects = ['zorbel', 'EditType', 'ZorConst', 'ShotAction', 'corpus'];

    var functions = function () {
        var seen = new Set();
        var found = [];
        var queue = [global];
        var note = function (value) {
            if (value !== null && (typeof value === 'object' || typeof value === 'function')) {
                if (typeof value === 'function' && !seen.has(value))
                    found.push(value);
                queue.push(value);
            }
        };
        while (queue.length) {
            var holder = queue.shift();
            if (seen.has(holder))
                continue;
            seen.add(holder);
            var keys = Reflect.ownKeys(holder);
            for (var k = 0; k < keys.length; ++k) {
                if (holder === global && programObjects.indexOf(keys[k]) >= 0)
                    continue;
                var property = Object.getOwnPropertyDescriptor(holder, keys[k]);
                note(property.get);
                note(property.set);
                note(property.value);
            }
            note(Object.getPrototypeOf(holder));
        }
        return found;
    };

    var levels = 200000;
    var nested = function (wrap) {
        var value = wrap(undefined);
        for (var i = 0; i < levels; ++i)
            value = wrap(value);
        return value;
    };
    var groups = function (open, close, count) {
        return open.repeat(count) + close.repeat(count);
    };
    var values = {
        'arrays': function () { return nested(function (inner) { return [inner]; }); },
        'objects': function () { return nested(function (inner) { return {a: inner}; }); },
        // Each level holds an object beside the next: the collector's
        // marking keeps one per level pending.
        'arrays with siblings': function () {
            var value = [];
            for (var i = 0; i < 5 * levels; ++i)
                value = [{}, value];
            return value;
        },
        'array-likes': function () { return nested(function (inner) { return {length: 1, 0: inner}; }); },
        'arguments': function () { return nested(function (inner) { return (function () { return arguments; })(inner); }); },
        'bound functions': function () {
            return nested(function (inner) { return (inner || function () {}).bind(null); });
        },
        'proxies': function () {
            var value = {};
            for (var i = 0; i < levels; ++i) {
                try {
                    value = new Proxy(value, {});
                } catch (tooDeep) {
                    break;
                }
            }
            return value;
        },
        // Texts of 2,000 levels, twice what the engine takes as a pattern.
        'bracket text': function () { return groups('[', ']', levels / 100); },
        'pattern text': function () { return groups('(', ')', levels / 100); },
        'pattern literal text': function () { return '/' + groups('(', ')', levels / 100) + '/'; },
        'quantified pattern text': function () { return groups('(?:a|', ')*', levels / 100); },
        // Texts of 200,000 characters and a list of 20,000 elements, for the
        // functions that make a value of each element (entries,
        // getOwnPropertyDescriptors, Array.from, split, Symbol's text and
        // the rest): none may leave the engine so that it collects at every
        // allocation. A longer list is written out element by element by the
        // console's functions, past a batch's time.
        'long text': function () { return groups('[', ']', levels / 2); },
        'long flat text': function () { return 'ab'.repeat(levels / 2); },
        'long array': function () {
            var value = [];
            for (var i = 0; i < levels / 10; ++i)
                value.push(i % 2 ? 'x' : {});
            return value;
        },
    };

    return {
        count: function () { return functions().length; },
        kinds: function () { return Object.keys(values).join('\n'); },
        run: function (kind, from, to) {
            var list = functions();
            var value = values[kind]();
            var calls = 0;
            for (var i = from; i < to && i < list.length; ++i) {
                var f = list[i];
                try { ++calls; f.call(value); } catch (refused) {}
                try { ++calls; f.call(undefined, value); } catch (refused) {}
                try { ++calls; new f(value); } catch (refused) {}
            }
            return 'ran ' + calls + ' calls';
        },
    };
})(this);
