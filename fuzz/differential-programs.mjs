// Random programs for the differential fuzzer: statements and expressions of the
// language as it stands (classes with fields and accessors, arrows, async functions,
// generators, destructuring, templates, regular expressions, labels, try without a
// binding, sloppy-mode names such as let, yield, async, of), which print what they
// compute. Statements end with ";" or only with a line break, so that where a
// statement ends is decided by the line breaks as often as by the semicolons.
// The programs are deterministic (no time, no random numbers) and their loops bounded.

// A small generator of numbers in [0, 1) from a seed (mulberry32).
export function makeRandom(seed) {
    let a = seed >>> 0;
    return () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

const NAMES = ['a', 'b', 'c', 'x', 'y', 'value', 'item', 'count', 'total', 'result', 'of', 'get', 'set', 'async',
               'static', 'from', 'as', 'let', 'yield', 'await', 'target', 'accessor', 'constructor'];
const PROPS = ['p', 'q', 'length', 'name', 'get', 'set', 'static', 'async', 'catch', 'if', 'for', 'in', 'of',
               'while', 'switch', 'default', 'new', 'class', 'return', 'typeof', 'constructor', 'prototype'];
const BINARY = ['+', '-', '*', '/', '%', '**', '==', '===', '!=', '<', '>', '<=', '>=', '&&', '||', '??', '&', '|',
                '^', '<<', '>>', '>>>', 'in', 'instanceof', ','];
const STRINGS = ['"a b"', "'c'", '"\\n"', '"x\\\\y"', "'\\u0041'", '"<!--"', '"-->"', '"use strict"', "'*/'", '"\\x41"', "'a\\\nb'"];
const REGEXPS = ['/a+b/', '/a  b/g', '/[/]/', '/\\//', '/=x/', '/(?<n>\\d+)/u', '/[a-z]*/i', '/\\s+/y', '/*?/'.slice(0, 0) + '/x*/'];

class Builder {
    constructor(random) {
        this.random = random;
        this.depth = 0;
        this.names = [];
        this.counter = 0;
    }
    chance(p) { return this.random() < p; }
    pick(list) { return list[Math.floor(this.random() * list.length)]; }
    int(n) { return Math.floor(this.random() * n); }
    fresh() { return this.pick(NAMES.slice(0, 10)) + (this.counter++ % 7); }
    // A name to refer to: a declared one mostly; the contextual words rarely, as they
    // are no names inside generators, async functions or strict code.
    name() {
        if (this.names.length && this.chance(0.8)) return this.pick(this.names);
        return this.pick(this.strict || this.chance(0.9) ? NAMES.slice(0, 10) : NAMES);
    }
    // A space or a line break (the break sometimes inside a comment that spans lines).
    gap() {
        const r = this.random();
        if (r < 0.8) return ' ';
        if (r < 0.9) return '\n';
        if (r < 0.95) return '/*\n*/';
        return '//c\n';
    }

    literal() {
        switch (this.int(10)) {
            case 0: return String(this.int(100));
            case 1: return this.pick(['0x1F', '1e3', '.5', '1_000', '10n', '0.1', '-0', '0o7', '(2**10)']);
            case 2: case 3: return this.pick(STRINGS);
            case 4: return '`t${' + this.expr() + '}u`';
            case 5: return this.pick(['true', 'false', 'null', 'undefined', 'NaN', 'this']);
            case 6: return this.pick(REGEXPS) + '.test(' + this.pick(STRINGS) + ')';
            case 7: return '[' + this.list(() => this.expr(), 3) + ']';
            case 8: return '(' + this.object() + ')';
            default: return this.pick(REGEXPS) + '.source';
        }
    }
    list(make, max) {
        const items = [];
        for (let i = this.int(max + 1); i > 0; i--) items.push(make());
        return items.join(', ');
    }
    object() {
        return '{' + this.list(() => {
            const key = this.pick(PROPS);
            switch (this.int(6)) {
                case 0: return `${key}: ${this.expr()}`;
                case 1: return `[${this.pick(STRINGS)}]: ${this.expr()}`;
                case 2: return `get ${key}() { return ${this.expr()} }`;
                case 3: return `${key}() { return ${this.expr()} }`;
                case 4: return '...' + this.atom();
                default: return this.names.length ? this.pick(this.names) : `${key}: 1`;
            }
        }, 3) + '}';
    }
    atom() {
        if (this.depth > 3) return this.chance(0.5) ? this.name() : String(this.int(9));
        switch (this.int(8)) {
            case 0: case 1: case 2: return this.name();
            case 3: case 4: return this.literal();
            case 5: return '(' + this.expr() + ')';
            case 6: return '(' + this.func() + ')';
            default: return this.name() + this.pick(['.p', '?.q', '[0]', '.length', '?.()', '()', '.toString()']);
        }
    }
    func() {
        const params = ['x', 'y = 1', '[u]', '{w}', '...r'].filter(() => this.chance(0.3)).join(', ');
        switch (this.int(9)) {
            case 0: return `(${params}) => ${this.expr()}`;
            case 1: return `(${params}) => {${this.gap()}${this.body(2)}}`;
            case 2: return `async (${params}) => ${this.expr()}`;
            case 3: return `function (${params}) {${this.gap()}${this.body(2)}}`;
            case 4: return `function* () { yield ${this.expr()};${this.gap()}yield* [1, 2] }`;
            // Functions inside a generator or an async function, where yield or await
            // may be names again, and await before a regular expression or a "/".
            case 7: {
                const [method, call] = this.pick([['m()', 'o.m()'], ['get p()', 'o.p'], ['*n()', '[...o.n()]']]);
                return `[...(function* () { var o = {${method} { return ${this.pick(['yield', 'x'])}${this.gap()}${this.pick(['/ 2', '(1)', '/a+b/.source', ''])} } }, f = () => ${this.pick(['yield', 'x'])}${this.gap()}${this.pick(['/ 2', '/x*/.source', ''])}; yield ${call};${this.gap()}yield f() })()]`;
            }
            case 8: return `(async ${this.pick(['x', '(x)', '()'])} => ${this.pick(['await', 'x'])}${this.gap()}${this.pick(['/a+b/.source', '/ 2', '(1)'])})(1).then(v => console.log("async", v))`;
            case 5: return `class${this.chance(0.5) ? ' ' + this.fresh() : ''} ${this.classBody()}`;
            default: return `x => x${this.pick(['++', '--', ' + 1', ' / 2', '?.p'])}`;
        }
    }
    expr() {
        this.depth++;
        let e;
        switch (this.int(10)) {
            case 0: case 1: case 2: e = this.atom() + this.gap() + this.pick(BINARY) + this.gap() + this.atom(); break;
            case 3: e = this.pick(['-', '+', '!', '~', 'typeof ', 'void ', '- -', '+ +', '-', '!!']) + this.atom(); break;
            case 4: e = this.atom() + ' ? ' + this.atom() + ' : ' + this.atom(); break;
            case 5: e = this.names.length ? this.pick(this.names) + this.pick([' = ', ' += ', ' ||= ', ' ??= ', ' -= ', ' **= ']) + this.atom() : this.atom(); break;
            case 6: e = this.pick([`${this.name()}${this.gap()}+${this.gap()}+${this.name()}`, `${this.name()} - -${this.name()}`,
                                   `${this.name()}++ + ${this.name()}`, `${this.name()}-- - ${this.name()}`, `${this.name()} / ${this.name()} / 2`,
                                   `${this.name()}${this.gap()}/${this.gap()}${this.atom()}`]); break;
            case 7: e = 'String.raw`a${' + this.atom() + '}\\n`'; break;
            default: e = this.atom();
        }
        this.depth--;
        // Expressions are strings here; a random one must not grow without bound.
        return e.length > 300 ? this.name() : e.replace(/\+\+\s*(\d|\()/g, '+ $1').replace(/(\d|\))\s*(\+\+|--)/g, '$1');
    }
    print() {
        const what = this.list(() => this.expr(), 3) || this.expr();
        return this.chance(0.4) ? `try { console.log(${what}) } catch (e) { console.log('threw', e.name) }` : `console.log(${what})`;
    }
    // Class bodies are strict code: no sloppy-mode names inside.
    classBody() {
        const wasStrict = this.strict;
        this.strict = true;
        const members = [];
        for (let i = this.int(5); i > 0; i--) {
            const key = this.chance(0.2) ? '#' + this.pick(['p', 'q']) : this.chance(0.15) ? `[${this.pick(STRINGS)}]` : this.pick(PROPS.filter(k => k !== 'constructor'));
            const mod = this.pick(['', '', '', 'static ', 'get ', 'set ', 'async ', '*', 'static async ', 'async *']);
            switch (this.int(4)) {
                case 0: members.push(`${mod.startsWith('static') ? 'static ' : ''}${key}${this.chance(0.5) ? ' = ' + this.expr() : ''}`); break;
                case 1: members.push(`${mod}${key}(${mod.includes('set') ? 'v' : ''}) { ${mod.includes('get') || !mod ? 'return ' + this.expr() : 'var ' + this.fresh()} }`); break;
                case 2: members.push(`${key}`); break;
                default: members.push(`static {${this.gap()}${this.print()}${this.gap()}}`);
            }
        }
        const sep = () => this.pick(['\n', ';', '\n', ';\n']);
        this.strict = wasStrict;
        return '{' + members.map(m => m + sep()).join(this.pick(['', '\n'])) + '}';
    }
    declaration() {
        const kind = this.pick(['var', 'let', 'const', 'var', 'let']);
        const name = this.fresh();
        this.names.push(name);
        if (kind !== 'const' && this.chance(0.25)) return `${kind} ${name}`;
        if (this.chance(0.15)) {
            const other = this.fresh();
            this.names.push(other);
            return `${kind} [${name}, ...${other}] = [${this.list(() => this.atom(), 3)}]`;
        }
        return `${kind} ${name} = ${this.expr()}`;
    }
    statement(level) {
        if (level > 2) return this.chance(0.5) ? this.print() : this.expr();
        switch (this.int(16)) {
            case 0: case 1: case 2: return this.declaration();
            case 3: case 4: return this.print();
            case 5: return `if (${this.expr()})${this.gap()}${this.inner(level + 1)}${this.chance(0.5) ? `\nelse ${this.inner(level + 1)}` : ''}`;
            case 6: return `for (let i = 0; i < ${this.int(4)}; i++) {${this.gap()}${this.body(level + 1)}}`;
            case 7: return `for (const k ${this.pick(['in', 'of'])} ${this.pick(['[1, 2]', '{a: 1, b: 2}', '"ab"', '[[1, 2]]'])}) ${this.inner(level + 1)}`;
            case 8: {
                const f = this.fresh();
                this.names.push(f);
                const star = this.pick(['', '', '*', 'async ']);
                return `${star === 'async ' ? 'async ' : ''}function${star === '*' ? '*' : ''} ${f}(x, y) {${this.gap()}${this.body(level + 1)}${this.gap()}return ${this.expr()}}`;
            }
            case 9: {
                const c = this.fresh();
                this.names.push(c);
                return `class ${c}${this.chance(0.3) ? ' extends Object' : ''} ${this.classBody()}`;
            }
            case 10: return `try {${this.gap()}${this.body(level + 1)}} catch${this.chance(0.5) ? ' (e)' : ''} {${this.gap()}${this.body(level + 1)}}${this.chance(0.3) ? ' finally { console.log("f") }' : ''}`;
            case 11: {
                const label = this.pick(['L', 'outer', 'a', 'of']);
                return `${label}: for (const j of [1, 2, 3]) { if (j > ${this.int(3)}) ${this.pick(['break', 'continue'])} ${this.pick(['', label])};${this.gap()}${this.print()} }`;
            }
            case 12: return `switch (${this.expr()}) {${this.gap()}case 1: ${this.print()}\ncase ${this.atom()}: break\n default: ${this.print()}}`;
            case 13: return `{${this.gap()}${this.body(level + 1)}}`;
            case 14: return this.pick(REGEXPS) + `.test(${this.pick(STRINGS)}) && console.log("match")`;
            default: return this.expr();
        }
    }
    // The body of an if, else or for without braces: no declaration.
    inner(level) {
        // «let» where a single statement stands is a name (sloppy code only).
        if (!this.strict && this.chance(0.05)) return 'let' + this.pick(['\n', '//c\n', ' ']) + this.pick(['{}', 'x', '/ 2']);
        switch (this.int(4)) {
            case 0: return this.print();
            case 1: return `{${this.gap()}${this.body(level)}}`;
            case 2: return this.pick(REGEXPS) + `.test(${this.pick(STRINGS)}) && console.log("match")`;
            default: return this.expr();
        }
    }
    body(level) {
        const parts = [];
        for (let i = 1 + this.int(3); i > 0; i--) parts.push(this.statement(level));
        return parts.map(s => s + this.pick([';', '\n', ';\n', ';'])).join('');
    }
}

export function generateProgram(random) {
    const b = new Builder(random);
    const parts = [];
    // Every name of NAMES is declared first (in sloppy mode: let, yield and static are
    // names there), so that most programs run to their end instead of stopping at the
    // first undeclared name.
    const strict = b.chance(0.1);
    b.strict = strict;
    if (strict) parts.push(b.pick(['"use strict";', "'use strict'\n"]));
    const declared = strict ? NAMES.filter(n => !['let', 'yield', 'static'].includes(n)) : NAMES;
    parts.push('var ' + declared.map((n, i) => `${n} = ${i % 3 ? i : `"${n}"`}`).join(', ') + ';\n');
    for (let i = 3 + b.int(8); i > 0; i--) parts.push(b.statement(0) + b.pick([';\n', '\n', ';', '\n\n']));
    parts.push(`try { console.log(${b.names.slice(0, 6).map(n => `typeof ${n}`).join(', ') || '0'}) } catch (e) { console.log(e.name) }\n`);
    return parts.join('');
}

// Changes a program where its statements end or go on: a ";" becomes a line break or
// goes, a space becomes a line break or a comment, a line is doubled or dropped.
export function mutate(text, random) {
    const pickIndex = re => {
        const found = [...text.matchAll(re)];
        return found.length ? found[Math.floor(random() * found.length)].index : -1;
    };
    for (let n = 1 + Math.floor(random() * 3); n > 0; n--) {
        const op = Math.floor(random() * 7);
        let i;
        if (op === 0 && (i = pickIndex(/;/g)) >= 0) text = text.slice(0, i) + '\n' + text.slice(i + 1);
        else if (op === 1 && (i = pickIndex(/;/g)) >= 0) text = text.slice(0, i) + text.slice(i + 1);
        else if (op === 2 && (i = pickIndex(/ /g)) >= 0) text = text.slice(0, i) + '\n' + text.slice(i + 1);
        else if (op === 3 && (i = pickIndex(/ /g)) >= 0) text = text.slice(0, i) + ['/**/', '/*\n*/', '//x\n', '/**/', '/*\n*/', '//x\n', '/**/', '/*\n*/', '//x\n', '<!-- y\n', '\n--> z\n'][Math.floor(random() * 11)] + text.slice(i + 1);
        else if (op === 4) {
            const lines = text.split('\n');
            const k = Math.floor(random() * lines.length);
            lines.splice(k, 0, lines[k]);
            text = lines.join('\n');
        } else if (op === 5) {
            const lines = text.split('\n');
            lines.splice(Math.floor(random() * lines.length), 1);
            text = lines.join('\n');
        } else if ((i = pickIndex(/[;{}]\n/g)) >= 0) text = text.slice(0, i + 1) + text.slice(i + 2);
    }
    return text;
}
