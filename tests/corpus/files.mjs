// The files of the corpus, each with its module kind and a few calls whose results must
// not change when the file is minified. A call receives the loaded module.
export const files = [
    // ES5
    {path: 'jquery/dist/jquery.js', kind: 'cjs', calls: [m => typeof m, m => m.length]},
    {path: 'jquery/dist/jquery.slim.js', kind: 'cjs', calls: [m => typeof m]},
    {path: 'underscore/underscore-umd.js', kind: 'cjs', calls: [
        m => m.map([1, 2, 3], x => x * 2), m => m.template('a<%= b %>c')({b: 7}), m => m.uniq([1, 1, 2, 3, 3]),
        m => m.sortBy([{a: 3}, {a: 1}], 'a'), m => m.escape('<a href="x">&</a>'), m => m.range(0, 10, 3)]},
    {path: 'lodash/lodash.js', kind: 'cjs', calls: [
        m => m.chunk([1, 2, 3, 4, 5], 2), m => m.template('hi <%= a %>')({a: 'x'}), m => m.camelCase('foo-bar baz'),
        m => m.merge({a: {b: 1}}, {a: {c: 2}}), m => m.debounce(() => 1, 10).length, m => m.sortBy(['b', 'a', 'c']),
        m => m.isEqual({a: [1, {b: 2}]}, {a: [1, {b: 2}]}), m => m.pad('x', 7, '-')]},
    {path: 'lodash/chunk.js', kind: 'cjs', calls: [m => m([1, 2, 3], 2)]},
    {path: 'lodash/_baseClone.js', kind: 'cjs', calls: [m => typeof m]},
    {path: 'moment/moment.js', kind: 'cjs', calls: [
        m => m.utc(0).format('YYYY-MM-DD HH:mm dddd'), m => m.utc('2020-02-29').add(1, 'year').toISOString(),
        m => m.duration(3725, 's').humanize(), m => m.utc([2024, 0, 31]).add(1, 'month').format()]},
    {path: 'moment/locale/de.js', kind: 'cjs', calls: [m => typeof m]},
    {path: 'esprima/dist/esprima.js', kind: 'cjs', calls: [
        m => m.parseScript('var a = 1 + 2 * f(x, /r/g); if (a) { b = `t${a}` }'),
        m => m.tokenize('a = b / c; d = /e/.test(f)')]},
    {path: 'qs/lib/index.js', kind: 'cjs', calls: [
        m => m.stringify({a: [1, 2], b: {c: 'd e'}}), m => m.parse('a[b]=c&d[]=1&d[]=2&e=%20')]},
    {path: 'qs/lib/parse.js', kind: 'cjs', calls: [m => m('x[y][z]=1&w=2')]},
    {path: 'qs/lib/stringify.js', kind: 'cjs', calls: [m => m({a: {b: [1, null, 'c']}}, {encode: false})]},
    {path: 'qs/lib/utils.js', kind: 'cjs', calls: [m => m.merge({a: 1}, {b: 2}), m => m.encode('ä b&')]},
    {path: 'qs/lib/formats.js', kind: 'cjs', calls: [m => m.formatters.RFC1738('a%20b')]},
    {path: 'semver/semver.js', kind: 'cjs', calls: [
        m => m.satisfies('1.2.3', '^1.0.0 || >=2'), m => m.inc('1.2.3-beta.1', 'prerelease'),
        m => m.sort(['1.10.0', '1.2.0', '1.2.0-rc.1']), m => m.valid('v1.2.3'), m => m.coerce('v2').version]},
    {path: 'path-browserify/index.js', kind: 'cjs', calls: [
        m => m.join('a', '..', 'b/c', './d'), m => m.relative('/a/b/c', '/a/d'), m => m.parse('/x/y.tar.gz'),
        m => m.normalize('/a//b/../c/.')]},
    {path: 'sprintf-js/src/sprintf.js', kind: 'cjs', calls: [
        m => m.sprintf('%05.2f|%-4s|%x|%+d|%j', 3.14159, 'ab', 255, 5, {a: 1}), m => m.vsprintf('%2$s %1$s', ['a', 'b'])]},
    {path: 'async/dist/async.js', kind: 'cjs', calls: [
        m => { let r; m.mapSeries([1, 2, 3], (x, cb) => cb(null, x * 3), (e, v) => { r = v; }); return r; }]},
    {path: 'handlebars/dist/handlebars.js', kind: 'cjs', calls: [
        m => m.compile('{{#each list}}<{{this}}>{{/each}} {{a}}')({list: [1, 2], a: '<&>'}),
        m => m.precompile('{{x}}').length > 0]},
    {path: 'backbone/backbone.js', kind: 'cjs', calls: [m => typeof m.Model, m => Object.keys(m).sort()]},
    {path: 'mustache/mustache.js', kind: 'cjs', calls: [m => m.render('{{#a}}[{{.}}]{{/a}} {{b}}', {a: [1, 2], b: '<'})]},
    {path: 'q/q.js', kind: 'cjs', calls: [m => typeof m.defer, m => m.isPromise(m(1))]},
    {path: 'ms/index.js', kind: 'cjs', calls: [m => m('2 days'), m => m(60000), m => m(1000 * 3600 * 30, {long: true})]},
    {path: 'date-fns/addDays/index.js', kind: 'cjs', calls: [m => m(new Date(0), 3).getTime()]},
    {path: 'date-fns/format/index.js', kind: 'cjs', calls: [m => m(new Date(86400000 * 400), "yyyy-MM-dd'T'HH")]},
    {path: 'date-fns/differenceInBusinessDays/index.js', kind: 'cjs', calls: [
        m => m(new Date(2024, 0, 31), new Date(2024, 0, 1))]},
    {path: 'dayjs/dayjs.min.js', kind: 'cjs', calls: [m => m('2020-01-02').add(1, 'day').format('YYYY-MM-DD')]},
    // ES2015 and later
    {path: 'acorn/dist/acorn.js', kind: 'cjs', calls: [m => JSON.stringify(m.parse('let a = 1', {ecmaVersion: 2020}))]},
    {path: 'vue/dist/vue.global.js', kind: 'cjs', calls: [m => typeof m]},
    {path: 'preact/dist/preact.module.js', kind: 'esm', calls: [m => Object.keys(m).sort()]},
    {path: 'rxjs/dist/cjs/internal/Observable.js', kind: 'cjs', calls: [m => typeof m.Observable]},
    {path: 'rxjs/dist/cjs/internal/operators/map.js', kind: 'cjs', calls: [m => typeof m.map]},
    {path: 'immer/dist/cjs/immer.cjs.development.js', kind: 'cjs', calls: [
        m => m.produce({a: [1]}, d => { d.a.push(2); })]},
    {path: 'zustand/vanilla.js', kind: 'cjs', calls: [m => typeof m.createStore]},
    {path: 'nanoid/index.browser.js', kind: 'esm', calls: [m => m.customAlphabet('a', 4)()]},
    {path: 'nanoid/non-secure/index.cjs', kind: 'cjs', calls: [m => m.customAlphabet('b', 3)()]},
    {path: 'dayjs/esm/index.js', kind: 'esm', calls: [m => m.default('2020-01-02').format('YYYY')]},
    {path: 'axios/dist/browser/axios.cjs', kind: 'cjs', calls: [m => typeof m.get]},
    {path: 'lit-html/lit-html.js', kind: 'esm', calls: [m => Object.keys(m).sort()]},
];
