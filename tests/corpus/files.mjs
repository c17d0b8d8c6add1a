// The files of the corpus, each with its module kind (cjs or esm), whether it is ES5 or
// current JavaScript (modern), and a few calls whose results must not change when the
// file is minified. A call receives the loaded module.
// A TypeScript text for typescript.js's transpiler: types, enums, namespaces, classes with
// parameter properties and decorators, generics, async functions and iteration.
const tsSample = `
import {readFile} from 'node:fs/promises';
export interface Shape { kind: 'circle' | 'square'; size: number }
export enum Color { Red = 1, Green, Blue = Red << 3 }
export const enum Flag { A = 1, B = 2 }
namespace Geometry { export const unit = 1; export function area(s: Shape): number { return s.kind === 'circle' ? Math.PI * s.size ** 2 : s.size * s.size; } }
function logged(target: any, key: string, d: PropertyDescriptor) { return d; }
export class Store<T extends {id: number}> {
    #items = new Map<number, T>();
    static count = 0;
    constructor(private readonly name: string, public limit = 10) { Store.count++; }
    @logged add(item: T): this { this.#items.set(item.id, item); return this; }
    get size() { return this.#items.size; }
    *[Symbol.iterator]() { yield* this.#items.values(); }
    async load(path: string): Promise<T[]> { const text = await readFile(path, 'utf8'); return JSON.parse(text) as T[]; }
}
export default function pick<T, K extends keyof T>(o: T, ...keys: K[]): Pick<T, K> {
    const out = {} as Pick<T, K>;
    for (const k of keys) out[k] = o[k];
    return {...out, ...(Flag.A & Flag.B ? {} : {})};
}
type Deep<T> = {[P in keyof T]?: T[P] extends object ? Deep<T[P]> : T[P]};
let area = Geometry.area({kind: 'square', size: 3}) satisfies number;
label: for (const [i, c] of [Color.Red, Color.Blue].entries()) { if (i) break label; area ??= c; }
`;

const es5 = [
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
    {path: 'acorn/dist/acorn.js', kind: 'cjs', calls: [m => JSON.stringify(m.parse('let a = 1', {ecmaVersion: 2020}))]},
    {path: 'bluebird/js/browser/bluebird.js', kind: 'cjs', calls: [
        m => typeof m.map, m => m.resolve(3).isFulfilled(), m => m.resolve(3).value(), m => m.reject(new Error('x')).reflect().isPending()]},
    {path: 'd3/d3.js', kind: 'cjs', calls: [
        m => m.version, m => m.scale.linear().domain([0, 10]).range([0, 100])(5), m => m.format(',.2f')(12345.678),
        m => m.range(0, 10, 3), m => m.nest().key(d => d.k).entries([{k: 'a'}, {k: 'b'}, {k: 'a'}]),
        m => m.svg.line()([[0, 0], [1, 2], [3, 4]]), m => m.interpolate('#000', '#fff')(0.5)]},
    {path: 'knockout/build/output/knockout-latest.debug.js', kind: 'cjs', calls: [
        m => m.version, m => { const o = m.observable(2); const c = m.computed(() => o() * 3); o(5); return c(); },
        m => m.utils.arrayMap([1, 2], x => x + 1), m => m.toJSON({a: m.observable(1), b: [m.observable('x')]})]},
    {path: 'ramda/dist/ramda.js', kind: 'cjs', calls: [
        m => m.map(x => x * 2, [1, 2, 3]), m => m.pipe(m.add(1), m.multiply(3))(2),
        m => m.groupBy(x => (x % 2 ? 'odd' : 'even'), [1, 2, 3, 4]), m => m.sortBy(m.prop('a'), [{a: 3}, {a: 1}]),
        m => m.evolve({a: m.inc, b: {c: m.toUpper}}, {a: 1, b: {c: 'x'}}), m => m.uniqWith(m.eqBy(Math.abs), [1, -1, 2])]},
    {path: 'angular/angular.js', kind: 'cjs', calls: [m => typeof m]},
    {path: 'vue2/dist/vue.js', kind: 'cjs', calls: [
        m => m.version,
        m => { const vm = new m({data: {a: 1}, computed: {b() { return this.a * 2; }}}); vm.a = 4; return vm.b; },
        m => m.compile('<div :class="{x: a}"><p v-for="i in list" :key="i">{{ i | f }}</p></div>').render.toString()]},
    {path: 'immutable/dist/immutable.js', kind: 'cjs', calls: [
        m => m.List([1, 2, 3]).push(4).toJS(), m => m.Map({a: 1}).set('b', 2).toJS(),
        m => m.fromJS({a: [1, {b: 2}]}).getIn(['a', 1, 'b']), m => m.Range(0, 10, 3).toArray(),
        m => m.Seq([1, 2, 3, 4]).filter(x => x % 2).map(x => x * 10).toArray()]},
];

const modern = [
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
    {path: 'redux/dist/redux.mjs', kind: 'esm', calls: [
        m => { const s = m.createStore((st = 0, a) => (a.type === 'inc' ? st + 1 : st)); s.dispatch({type: 'inc'}); return s.getState(); },
        m => m.compose(x => x + 1, x => x * 2)(5),
        m => m.combineReducers({a: (s = 1) => s, b: (s = [], a) => (a.type === 'p' ? [...s, a.v] : s)})(undefined, {type: 'p', v: 2})]},
    {path: 'marked/lib/marked.esm.js', kind: 'esm', calls: [
        m => m.marked.parse('# Hi\n\n*a* **b** `c` [l](http://x "t")\n\n- x\n- y\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nlet a\n```\n'),
        m => m.marked.lexer('> q\n\n1. a\n2. b').map(t => t.type)]},
    {path: 'marked/lib/marked.cjs', kind: 'cjs', calls: [m => m.marked.parseInline('a _b_ ~~c~~ <br>')]},
    {path: 'mitt/dist/mitt.mjs', kind: 'esm', calls: [
        m => { const e = m.default(); const r = []; e.on('x', v => r.push(v)); e.emit('x', 1); e.on('*', (t, v) => r.push(t + v)); e.emit('y', 2); return r; }]},
    {path: 'chalk/source/index.js', kind: 'esm', calls: [
        m => new m.Chalk({level: 1}).red.bold('x'), m => new m.Chalk({level: 3}).hex('#123456').bgRgb(1, 2, 3)('y')]},
    {path: 'commander/lib/command.js', kind: 'cjs', calls: [
        m => { const c = new m.Command('tool'); c.option('-a, --alpha <n>', 'alpha', parseFloat).option('-b, --beta', 'beta').argument('[file]');
               c.exitOverride(); c.parse(['node', 'x', '-a', '3', '-b', 'f.js']); return [c.opts(), c.args, c.helpInformation()]; }]},
    {path: 'commander/lib/help.js', kind: 'cjs', calls: [m => new m.Help().wrap('a b c d e f g h', 6, 2)]},
    {path: 'ky/distribution/core/Ky.js', kind: 'esm', calls: [m => typeof m.Ky, m => Object.getOwnPropertyNames(m.Ky).sort()]},
    {path: 'p-limit/index.js', kind: 'esm', calls: [m => { const l = m.default(2); return [l.activeCount, l.pendingCount]; }]},
    {path: 'yocto-queue/index.js', kind: 'esm', calls: [
        m => { const q = new m.default(); q.enqueue(1); q.enqueue(2); q.enqueue(3); return [q.dequeue(), q.size, [...q]]; }]},
    {path: 'zod/lib/types.js', kind: 'cjs', calls: [
        m => m.object({a: m.number().int(), b: m.string().email().optional()}).safeParse({a: 1.5, b: 'x'}).error.issues.map(i => i.code),
        m => m.array(m.union([m.string(), m.number()])).parse(['a', 1]), m => m.string().min(2).safeParse('a').success]},
    {path: '@preact/signals-core/dist/signals-core.mjs', kind: 'esm', calls: [
        m => { const a = m.signal(1); const b = m.computed(() => a.value * 2); a.value = 4; return b.value; }]},
    {path: 'idb-keyval/dist/index.js', kind: 'esm', calls: [m => Object.keys(m).sort()]},
    {path: 'typescript/lib/typescript.js', kind: 'cjs', calls: [
        m => m.version,
        m => m.transpileModule(tsSample, {compilerOptions: {module: m.ModuleKind.CommonJS, target: m.ScriptTarget.ES2017}}).outputText,
        m => m.transpileModule(tsSample, {compilerOptions: {module: m.ModuleKind.ESNext, target: m.ScriptTarget.ES5, downlevelIteration: true,
                                                          experimentalDecorators: true, sourceMap: true}, fileName: 'sample.ts'}).outputText,
        m => m.transpileModule('const e = <div a={1}>{x}</div>;', {compilerOptions: {jsx: m.JsxEmit.React}, fileName: 'a.tsx'}).outputText,
        m => m.transpileModule('let x: = 1; enum {', {reportDiagnostics: true}).diagnostics.map(d => [d.start, d.code]),
        m => m.createPrinter().printFile(m.createSourceFile('p.ts', tsSample, m.ScriptTarget.Latest, true))]},
];

// Japanese texts of real libraries, converted from UTF-8 at test time (iconv) into Shift-JIS
// (code page 932), which Ulvaro must read as Shift_JIS, and EUC-JP, which it reads as
// single bytes. The converted file stands beside the original, so that its relative
// imports resolve; the output is decoded to UTF-8 again before node loads it.
const japanese = [
    {path: 'date-fns/locale/ja/_lib/localize/index.js', kind: 'cjs', calls: [
        m => m.default.month(9), m => m.default.day(0, {width: 'wide'}), m => m.default.ordinalNumber(3, {unit: 'date'}),
        m => m.default.dayPeriod('pm', {width: 'wide'}), m => m.default.era(0, {width: 'wide'})]},
    {path: 'date-fns/locale/ja/_lib/match/index.js', kind: 'cjs', calls: [
        m => m.default.era('紀元前'), m => m.default.month('十月'), m => m.default.day('日曜日'), m => m.default.quarter('第3四半期')]},
    {path: 'date-fns/locale/ja/_lib/formatDistance/index.js', kind: 'cjs', calls: [
        m => m.default('xDays', 3, {addSuffix: true, comparison: 1}), m => m.default('lessThanXSeconds', 1)]},
    {path: 'date-fns/locale/ja-Hira/_lib/localize/index.js', kind: 'cjs', calls: [m => m.default.month(0), m => m.default.day(6)]},
    {path: 'dayjs/locale/ja.js', kind: 'cjs', calls: [m => m.name, m => m.weekdays, m => m.ordinal(3), m => m.relativeTime]},
];
const encodings = [{encoding: 'shift_jis', iconv: 'CP932', readAs: 'Shift_JIS'},
                   {encoding: 'euc-jp', iconv: 'EUC-JP', readAs: '1バイト文字'}];

export const files = [...es5.map(f => ({...f, era: 'ES5'})), ...modern.map(f => ({...f, era: 'modern'})),
                      ...encodings.flatMap(e => japanese.map(f => ({...f, ...e, era: e.encoding})))];
