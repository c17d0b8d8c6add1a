// Minifies every file of files.mjs with ulvaro-shrink and checks each output that it
// reports as written: node must parse it (as a module where it is one), and its
// behaviour fingerprint (behaviour.mjs) must equal the original's. A refusal is fine;
// a written output that does not parse or behaves differently is a broken file, and
// the run fails. At the end a table gives for each file its result and the sizes of
// the source, of Ulvaro's output and of esbuild --minify-whitespace's output (when
// esbuild is installed with the corpus), with the totals.
// Usage: node corpus.mjs ULVARO_SHRINK NODE_MODULES
// ULVARO_CORPUS_BASELINE=PATH adds a column with the output sizes of another ulvaro-shrink.
import {spawnSync} from 'node:child_process';
import {existsSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {files} from './files.mjs';

const [shrink, modules] = process.argv.slice(2);
const baseline = process.env.ULVARO_CORPUS_BASELINE || '';
const here = dirname(fileURLToPath(import.meta.url));
const esbuild = join(modules, 'esbuild', 'bin', 'esbuild');
const haveEsbuild = existsSync(esbuild);
const counts = {minified: 0, parsedOnly: 0, refused: 0, broken: 0, missing: 0};
const rows = [];

function fingerprint(file, kind, index) {
    const r = spawnSync(process.execPath, [join(here, 'behaviour.mjs'), file, kind, String(index)],
                        {encoding: 'utf8', timeout: 60000});
    return r.status === 0 ? r.stdout : 'failed: ' + (r.stderr || '').split('\n').slice(0, 3).join(' ');
}

// The size of esbuild --minify-whitespace's output for a file ('' without esbuild).
function esbuildSize(source) {
    if (!haveEsbuild) return '';
    const r = spawnSync(esbuild, [source, '--minify-whitespace', '--charset=utf8', '--log-level=error'],
                        {maxBuffer: 1 << 28});
    return r.status === 0 ? r.stdout.length : '';
}

// The size of another ulvaro-shrink's output, or its refusal.
function baselineSize(source, output) {
    const run = spawnSync(baseline, [source, output], {encoding: 'utf8'});
    const size = run.status === 0 && existsSync(output) ? statSync(output).size : 'refused';
    rmSync(output, {force: true});
    return size;
}

// A file converted with iconv into another encoding, beside its source; null on failure.
function convert(from, to, source, target) {
    const r = spawnSync('iconv', ['-f', from, '-t', to, source], {maxBuffer: 1 << 28});
    if (r.status !== 0) return null;
    writeFileSync(target, r.stdout);
    return target;
}

// Comments that stay (license notices, conditional compilation), counted by their marks
// in a text: the same number in source and output shows that every one was kept.
function keptComments(file) {
    const text = readFileSync(file, 'latin1');
    return (text.match(/\/\*!|\/\/!|\/\*@cc_on|@license|@preserve|@copyright/g) || []).length;
}

// The checks of a written output; '' when it parses and behaves as its source.
function judge(entry, index, source, output) {
    // The output's extension (.mjs or .cjs) makes node parse it as a module or a script.
    const parse = spawnSync(process.execPath, ['--check', output], {encoding: 'utf8'});
    if (parse.status !== 0) return {broken: 'node --check: ' + parse.stderr.split('\n').find(l => /Error/.test(l))};
    const before = fingerprint(source, entry.kind, index);
    const after = fingerprint(output, entry.kind, index);
    // A module node cannot load by itself (imports without extensions, browser globals)
    // is judged by parsing alone; it is counted apart, never as passed.
    if (before.startsWith('failed')) return {parsedOnly: before};
    if (before !== after) return {broken: 'behaviour differs: ' + after.slice(0, 300)};
    return {};
}

for (const [index, entry] of files.entries()) {
    const original = join(modules, entry.path);
    const row = {package: entry.path.split('/').slice(0, entry.path.startsWith('@') ? 2 : 1).join('/'),
                 file: entry.path, era: entry.era, result: '', input: '', ulvaro: '', esbuild: '', baseline: '',
                 comments: ''};
    rows.push(row);
    // A Japanese file in another encoding: converted beside the original.
    const source = entry.encoding && existsSync(original)
                       ? convert('UTF-8', entry.iconv, original, original.replace(/\.js$/, `.${entry.encoding}-${process.pid}.js`))
                       : original;
    if (source === null || !existsSync(source)) {
        console.log(`MISSING  ${entry.path}`);
        row.result = 'MISSING';
        counts.missing++;
        continue;
    }
    // The output stands beside the source, so that its own relative imports resolve; its
    // name holds this process's id, since two runs of the corpus may share the cache.
    const output = source.replace(/\.(c|m)?js$/, '') + `.ulvaro-min-${process.pid}.` +
                   (entry.kind === 'esm' ? 'mjs' : 'cjs');
    row.input = statSync(source).size;
    row.esbuild = esbuildSize(source);
    if (baseline) row.baseline = baselineSize(source, output);
    const run = spawnSync(shrink, [source, output], {encoding: 'utf8'});
    // A program that could not be started or was killed has no error text of its own.
    if (run.stderr === null) run.stderr = String(run.error ?? `ended by ${run.signal}`);
    if (run.status !== 0) {
        if (existsSync(output)) {
            console.log(`BROKEN   ${entry.path}: refused but left an output file`);
            row.result = 'BROKEN';
            counts.broken++;
        } else {
            console.log(`refused  ${entry.path} (${row.input} bytes): ${run.stderr.trim()}`);
            row.result = 'refused ' + run.stderr.trim().replace(/\t/g, ' ');
            counts.refused++;
        }
        rmSync(output, {force: true});
        if (entry.encoding) rmSync(source, {force: true});
        continue;
    }
    row.ulvaro = statSync(output).size;
    row.comments = `${keptComments(source)}/${keptComments(output)}`;
    let verdict;
    if (entry.encoding) {
        // Named with the encoding it was read in; judged as UTF-8 again, beside the original.
        const readAs = run.stdout.trim().split(': ').pop();
        const decoded = convert(entry.iconv, 'UTF-8', output, output.replace(/\.cjs$/, '.decoded.cjs'));
        verdict = readAs !== entry.readAs ? {broken: `read as ${readAs}, not as ${entry.readAs}`}
                  : decoded === null      ? {broken: `the output is no ${entry.iconv}`}
                                          : judge(entry, index, original, decoded);
        if (decoded) rmSync(decoded, {force: true});
        rmSync(source, {force: true});
    } else {
        verdict = judge(entry, index, source, output);
    }
    rmSync(output, {force: true});
    if (verdict.broken) {
        console.log(`BROKEN   ${entry.path}: ${verdict.broken}`);
        row.result = 'BROKEN';
        counts.broken++;
    } else if (verdict.parsedOnly) {
        console.log(`parsed   ${entry.path} (${row.input} -> ${row.ulvaro} bytes; the original cannot run here: ` +
                    `${verdict.parsedOnly.slice(0, 120)})`);
        row.result = 'minified, parsed only';
        counts.parsedOnly++;
    } else {
        console.log(`minified ${entry.path} (${row.input} -> ${row.ulvaro} bytes)`);
        row.result = 'minified';
        counts.minified++;
    }
}

// "kept comments": the marks of kept comments in the source and in Ulvaro's output.
const columns = ['package', 'file', 'kind', 'result', 'input', 'ulvaro', 'esbuild -mw', 'kept comments',
                 ...(baseline ? ['baseline'] : [])];
console.log('\n| ' + columns.join(' | ') + ' |\n|' + columns.map(() => '---').join('|') + '|');
for (const r of rows) {
    console.log(`| ${r.package} | ${r.file} | ${r.era} | ${r.result} | ${r.input} | ${r.ulvaro} | ${r.esbuild} |` +
                ` ${r.comments} |` + (baseline ? ` ${r.baseline} |` : ''));
}

// Totals by kind; sizes are summed over the files Ulvaro minified.
for (const era of ['ES5', 'modern', 'shift_jis', 'euc-jp']) {
    const of = rows.filter(r => r.era === era);
    const done = of.filter(r => r.result.startsWith('minified'));
    const sum = key => done.reduce((s, r) => s + (typeof r[key] === 'number' ? r[key] : 0), 0);
    const share = of.length ? (100 * done.length / of.length).toFixed(1) : '0';
    let line = `${era}: ${of.length} files, minified ${done.length} (${share} %), ` +
               `refused ${of.filter(r => r.result.startsWith('refused')).length}, ` +
               `broken ${of.filter(r => r.result === 'BROKEN').length}; minified files: input ${sum('input')}, ` +
               `ulvaro ${sum('ulvaro')}`;
    if (haveEsbuild) line += `, esbuild --minify-whitespace ${sum('esbuild')}`;
    if (baseline) {
        const both = done.filter(r => typeof r.baseline === 'number');
        line += `; on the ${both.length} files both minified: ulvaro ` +
                `${both.reduce((s, r) => s + r.ulvaro, 0)}, baseline ${both.reduce((s, r) => s + r.baseline, 0)}`;
    }
    console.log(line);
}
console.log(`files ${files.length}: minified ${counts.minified}, minified and checked by parsing only ${counts.parsedOnly}, ` +
            `refused ${counts.refused}, broken ${counts.broken}, missing ${counts.missing}`);
process.exit(counts.broken || counts.missing ? 1 : 0);
