// Compares what a library does before and after minifying: loads the original and the
// minified file as CommonJS modules in fresh contexts, calls a few of the library's
// functions in both, and compares the results.
// Usage: node fuzz/library-behaviour.js NAME ORIGINAL MINIFIED
// Exit status: 0 same results, 1 different results or a failure, 3 no check for NAME.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

function load(file, original) {
    const module = { exports: {} };
    const sandbox = {
        module, exports: module.exports, console, setTimeout, clearTimeout, setInterval, clearInterval,
        setImmediate, queueMicrotask, Promise, Symbol, Map, Set, WeakMap, WeakSet, Reflect, Proxy,
        // A dependency resolves beside the original file (backbone needs underscore).
        require: (name) => require(require.resolve(name, { paths: [path.dirname(original)] })),
    };
    sandbox.global = sandbox;
    sandbox.self = sandbox;
    vm.createContext(sandbox);
    vm.runInContext(fs.readFileSync(file, 'utf8'), sandbox, { filename: file });
    return module.exports;
}

const checks = {
    lodash: (_) => [_.chunk([1, 2, 3, 4, 5], 2), _.camelCase('Foo Bar-baz'), _.sortBy([{ a: 3 }, { a: 1 }], 'a'),
        _.template('hi <%= name %>!')({ name: 'x' }), _.debounce.length, _.merge({ a: { b: 1 } }, { a: { c: 2 } }),
        _.groupBy([6.1, 4.2, 6.3], Math.floor), _.uniqBy([2.1, 1.2, 2.3], Math.floor)],
    underscore: (_) => [_.map([1, 2, 3], (x) => x * 2), _.template('<%= a %>-<%- b %>')({ a: 1, b: '<' }),
        _.uniq([1, 2, 1, 3]), _.flatten([1, [2, [3]]]), _.keys({ x: 1, y: 2 })],
    backbone: (B) => { const M = B.Model.extend({ defaults: { n: 1 } }); const m = new M({ k: 2 });
        const c = new B.Collection([{ id: 1 }, { id: 2 }]); return [m.toJSON(), c.pluck('id'), c.get(2).id]; },
    moment: (m) => [m.utc('2020-02-29T10:00:00Z').add(1, 'year').format(), m.duration(90, 'minutes').humanize(),
        m.utc('2021-03-04', 'YYYY-MM-DD').isoWeekday(), m.utc([2010, 0, 31]).add(1, 'month').format('YYYY-MM-DD')],
    handlebars: (H) => [H.compile('{{#each xs}}<{{this}}>{{/each}} {{{raw}}} {{esc}}')({ xs: [1, 2], raw: '<b>', esc: '<i>' }),
        H.precompile('{{a.b}}').length > 0],
    async: (a) => new Promise((resolve) => a.mapSeries([1, 2, 3], (x, cb) => cb(null, x * 3), (e, r) =>
        a.waterfall([(cb) => cb(null, 1), (n, cb) => cb(null, n + 1)], (e2, w) => resolve([r, w])))),
    q: (Q) => Q.all([Q(1), Q.delay(2, 1)]).then((v) => [v, Q.isPromise(Q(1))]),
    bluebird: (P) => P.map([1, 2, 3], (x) => P.delay(1).then(() => x * 2)).then((v) =>
        P.reduce(v, (s, x) => s + x, 0).then((s) => [v, s, P.resolve(1).isFulfilled()])),
    knockout: (ko) => { const a = ko.observable(2); const b = ko.computed(() => a() * 3); a(5);
        const arr = ko.observableArray([3, 1, 2]); arr.sort(); return [b(), arr(), ko.toJSON({ x: a })]; },
    d3: (d3) => [d3.range(0, 10, 3), d3.scale.linear().domain([0, 10]).range([0, 100])(2.5),
        d3.format(',.2f')(12345.678), d3.extent([5, 1, 9]), d3.time.format('%Y-%m-%d').parse('2020-01-02').getDate()],
    vue: (Vue) => { const vm = new Vue({ data: { a: 2 }, computed: { b() { return this.a * 5; } } }); vm.a = 3;
        const w = vm.$watch('a', () => {}); w(); return [vm.b, vm.$data, Vue.version]; },
    mustache: (M) => [M.render('{{#xs}}[{{.}}]{{/xs}} {{&raw}} {{esc}}', { xs: [1, 2], raw: '<b>', esc: '<i>' })],
    react: (R) => [typeof R.createElement('div', { id: 'x' }, 'hi').type, R.Children.count([1, 2, [3]]),
        R.createElement('a', null).props],
    immutable: (I) => [I.Map({ a: 1 }).set('b', 2).toJS(), I.List([1, 2, 3]).push(4).map((x) => x * 2).toArray(),
        I.Map({ x: I.List([1, I.Map({ y: 2 })]) }).getIn(['x', 1, 'y']), I.is(I.Map({ a: 1 }), I.Map({ a: 1 }))],
    esprima: (e) => [e.parseScript('var a = 1 + f(b, "s"); /x/g;'), e.tokenize('a => a ** 2').map((t) => t.type)],
    acorn: (a) => [a.parse('let {x, y = 2} = o; for (const k of xs) k.y **= 2;', { ecmaVersion: 2018 })],
    ramda: (R) => [R.map(R.add(1), [1, 2]), R.pipe(R.filter(R.lt(1)), R.sum)([1, 2, 3]),
        R.groupBy(R.prop('k'), [{ k: 'a' }, { k: 'b' }, { k: 'a' }]), R.curry((a, b, c) => a + b + c)(1)(2)(3)],
};

async function main() {
    const [name, original, minified] = process.argv.slice(2);
    const check = checks[name];
    if (!check) process.exit(3);
    const before = JSON.stringify(await check(load(original, original)));
    const after = JSON.stringify(await check(load(minified, original)));
    if (before !== after) {
        console.log(`behaviour differs:\n  original ${before.slice(0, 300)}\n  minified ${after.slice(0, 300)}`);
        process.exit(1);
    }
    process.exit(0);
}

main().catch((e) => { console.log(`behaviour check failed: ${e && e.message}`); process.exit(1); });
