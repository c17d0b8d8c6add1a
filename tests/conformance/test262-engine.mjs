// Runs the conformance suite through the engine: every test file of test/language,
// test/built-ins and test/annexB is run by node with its harness (test262-host.cjs),
// and each one that passes there is minified with ulvaro-shrink and run again. A test
// that fails after ulvaro-shrink exited 0 is a broken output. Test files whose
// original is a syntax error (negative, phase parse) must be refused by ulvaro-shrink.
// Node's verdicts on the originals are cached (they depend only on the file, the mode,
// node and the host script), and so are its verdicts on the outputs, by the output's
// hash: a run stopped part-way and started again, or a run after a change of the engine,
// minifies every file again but runs only the outputs node has not judged yet.
// Usage: node test262-engine.mjs SUITE_DIR ULVARO_SHRINK OUT_DIR
// Environment: JOBS (parallel processes, default and at most 5), TEST262_FILTER (a regular
// expression on the test's path), TEST262_LIST (a file of test paths, one a line, as the
// report writes them: only these), TEST262_MODES=both|one (default one: tests without a
// strictness flag run in sloppy mode only; both: in sloppy and in strict mode),
// TEST262_CACHE (the verdict cache file of the originals; the outputs' verdicts are kept
// beside it with the suffix .outputs.json), TEST262_VERBOSE=1 (tell every syntax error that
// was written as it is found).
import {spawn} from 'node:child_process';
import {createHash} from 'node:crypto';
import {existsSync, linkSync, copyFileSync, mkdirSync, readFileSync, readdirSync, renameSync,
        rmSync, statSync, writeFileSync} from 'node:fs';
import {homedir} from 'node:os';
import {basename, dirname, join, relative, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {summarize} from './test262-report.mjs';

const [suite, givenShrink, givenOut] = process.argv.slice(2);
if (!suite || !givenShrink || !givenOut) {
    console.error('usage: node test262-engine.mjs SUITE_DIR ULVARO_SHRINK OUT_DIR');
    process.exit(2);
}
// Absolute: each test runs with its working folder as the current directory.
const out = resolve(givenOut);
// The run uses its own copy of ulvaro-shrink, which a rebuild meanwhile cannot change.
mkdirSync(out, {recursive: true});
const shrink = join(out, 'ulvaro-shrink');
copyFileSync(givenShrink, shrink);
// At most five processes at a time beside this one: six node processes in all.
const jobs = Math.max(1, Math.min(5, Number(process.env.JOBS || 5)));
const filter = process.env.TEST262_FILTER ? new RegExp(process.env.TEST262_FILTER) : null;
const only = process.env.TEST262_LIST ? new Set(readFileSync(process.env.TEST262_LIST, 'utf8').split('\n').filter(Boolean)) : null;
const bothModes = process.env.TEST262_MODES === 'both';
const here = dirname(fileURLToPath(import.meta.url));
const host = join(here, 'test262-host.cjs');
const hostHash = createHash('sha1').update(readFileSync(host)).digest('hex').slice(0, 12);
const cacheFile = process.env.TEST262_CACHE ||
    join(homedir(), '.cache', 'ulvaro-test262', `verdicts-node${process.versions.node}-${hostHash}.json`);
const outputCacheFile = cacheFile.replace(/\.json$/, '') + '.outputs.json';
const RUN_TIMEOUT_MS = 30000;

// The metadata block of a test file: flags, includes and the negative expectation.
export function metadata(source) {
    const block = /\/\*---([\s\S]*?)---\*\//.exec(source);
    const meta = {flags: [], includes: [], negative: null};
    if (!block) return meta;
    const text = block[1];
    const list = key => {
        const inline = new RegExp(`^\\s*${key}:\\s*\\[([^\\]]*)\\]`, 'm').exec(text);
        if (inline) return inline[1].split(',').map(s => s.trim()).filter(Boolean);
        const multi = new RegExp(`^\\s*${key}:[ \\t]*\\n((?:[ \\t]+-.*\\n?)+)`, 'm').exec(text);
        return multi ? multi[1].split('\n').map(s => s.replace(/^\s*-\s*/, '').trim()).filter(Boolean) : [];
    };
    meta.flags = list('flags');
    meta.includes = list('includes');
    const negative = /^\s*negative:\s*\n((?:[ \t]+\S.*\n?)+)/m.exec(text);
    if (negative) {
        const field = key => (new RegExp(`^\\s*${key}:\\s*(\\S+)`, 'm').exec(negative[1]) || [])[1];
        meta.negative = {phase: field('phase'), type: field('type')};
    }
    return meta;
}

function listTests(root) {
    const found = [];
    const walk = dir => {
        for (const entry of readdirSync(dir, {withFileTypes: true})) {
            const path = join(dir, entry.name);
            if (entry.isDirectory()) walk(path);
            else if (entry.name.endsWith('.js') && !entry.name.includes('_FIXTURE')) found.push(path);
        }
    };
    for (const part of ['language', 'built-ins', 'annexB']) walk(join(root, 'test', part));
    return found.sort();
}

// The ways a file is run: a module, as it is (raw), or in sloppy and/or strict mode.
function modesOf(meta) {
    if (meta.flags.includes('module')) return ['module'];
    if (meta.flags.includes('raw')) return ['raw'];
    if (meta.flags.includes('onlyStrict')) return ['strict'];
    if (meta.flags.includes('noStrict')) return ['sloppy'];
    return bothModes ? ['sloppy', 'strict'] : ['sloppy'];
}

// Known exceptions: what a function's source text gives cannot stay the same.
function isSourceTextTest(rel, meta) {
    return rel.includes('Function/prototype/toString/') || meta.includes.includes('nativeFunctionMatcher.js');
}

function run(command, args, options = {}) {
    return new Promise(resolve => {
        const child = spawn(command, args, {cwd: options.cwd, stdio: ['ignore', 'pipe', 'pipe']});
        let stdout = '', stderr = '', timedOut = false;
        const timer = setTimeout(() => { timedOut = true; child.kill('SIGKILL'); }, options.timeout || RUN_TIMEOUT_MS);
        child.stdout.on('data', d => { if (stdout.length < 1 << 20) stdout += d; });
        child.stderr.on('data', d => { if (stderr.length < 1 << 20) stderr += d; });
        child.on('close', (code, signal) => { clearTimeout(timer); resolve({code, signal, stdout, stderr, timedOut}); });
        child.on('error', e => { clearTimeout(timer); resolve({code: -1, signal: null, stdout, stderr: String(e), timedOut}); });
    });
}

// Whether a run of the host met the test's expectation, and why not.
function verdict(result, meta) {
    if (result.timedOut) return {pass: false, why: 'timed out'};
    const lines = result.stdout.split('\n');
    const threw = lines.find(l => l.startsWith('RESULT threw '));
    const ok = lines.includes('RESULT ok');
    if (meta.negative) {
        if (!threw) return {pass: false, why: 'no error thrown, expected ' + meta.negative.type};
        const name = threw.slice('RESULT threw '.length).split(':')[0];
        return name === meta.negative.type ? {pass: true} : {pass: false, why: threw.slice(7)};
    }
    if (threw) return {pass: false, why: threw.slice(7)};
    if (!ok || result.code !== 0) return {pass: false, why: `exit ${result.code} ${result.signal || ''} ${result.stderr.split('\n').find(l => /Error/.test(l)) || ''}`.trim()};
    if (meta.flags.includes('async')) {
        const failure = lines.find(l => l.startsWith('Test262:AsyncTestFailure'));
        if (failure) return {pass: false, why: failure};
        if (!lines.includes('Test262:AsyncTestComplete')) return {pass: false, why: 'async test did not complete'};
    }
    return {pass: true};
}

function harnessFiles(meta) {
    if (meta.flags.includes('raw')) return [];
    const names = ['assert.js', 'sta.js'];
    if (meta.flags.includes('async')) names.push('doneprintHandle.js');
    for (const name of meta.includes) if (!names.includes(name)) names.push(name);
    return names.map(name => join(suite, 'harness', name));
}

// The files a module test imports from its own folder, found transitively by the
// "./name" strings of the test and of what it imports.
function moduleNeighbours(file, source) {
    const dir = dirname(file);
    const seen = new Set();
    const queue = [source];
    while (queue.length) {
        for (const m of queue.pop().matchAll(/['"]\.\/([^'"\s/]+)['"]/g)) {
            const name = m[1];
            if (seen.has(name) || name === basename(file) || !existsSync(join(dir, name))) continue;
            seen.add(name);
            if (/\.(js|mjs)$/.test(name)) queue.push(readFileSync(join(dir, name), 'utf8'));
        }
    }
    return [...seen];
}

function linkOrCopy(from, to) {
    try { linkSync(from, to); } catch (_) { copyFileSync(from, to); }
}

// A fresh working folder for one run, inside OUT_DIR/work.
function prepareSlot(slot, test) {
    if (!slot.startsWith(join(out, 'work') + '/')) throw new Error('unexpected work folder ' + slot);
    rmSync(slot, {recursive: true, force: true});
    mkdirSync(slot, {recursive: true});
    if (test.mode === 'module') {
        writeFileSync(join(slot, 'package.json'), '{"type":"module"}\n');
        for (const name of test.neighbours) linkOrCopy(join(dirname(test.file), name), join(slot, name));
    }
}

function textOf(test) {
    return (test.mode === 'strict' ? '"use strict";\n' : '') + test.source;
}

// Runs TEXT as the test in the slot: written under the test's own name (module tests
// import themselves by it).
async function runText(slot, test, text) {
    const path = join(slot, test.mode === 'module' ? basename(test.file) : 'test.js');
    writeFileSync(path, text);
    const args = ['--expose-gc', host, test.mode === 'module' ? 'module' : 'script', path, ...harnessFiles(test.meta)];
    return verdict(await run(process.execPath, args, {cwd: slot}), test.meta);
}

async function minify(slot, test) {
    const ext = test.mode === 'module' ? '.mjs' : '.js';
    const src = join(slot, 'shrink-in' + ext), dst = join(slot, 'shrink-out' + ext);
    writeFileSync(src, textOf(test));
    const r = await run(shrink, [src, dst], {timeout: 60000});
    const written = existsSync(dst);
    const output = written ? readFileSync(dst, 'utf8') : null;
    if (written) rmSync(dst);
    rmSync(src);
    return {code: r.code, signal: r.signal, message: (r.stderr || '').trim().split('\n')[0], output};
}

async function judge(test, slot, cache, outputs) {
    const key = `${test.rel}|${test.mode}`;
    prepareSlot(slot, test);
    let before = cache.entries[key];
    if (!before || before.hash !== test.hash) {
        const v = await runText(slot, test, textOf(test));
        before = {hash: test.hash, pass: v.pass, why: v.why || ''};
        cache.entries[key] = before;
        cache.dirty++;
    }
    const record = {rel: test.rel, mode: test.mode, negative: test.meta.negative, sourceText: test.sourceText};
    if (!before.pass) return {...record, outcome: 'node fails before', why: before.why};
    const parseNegative = test.meta.negative && test.meta.negative.phase === 'parse';
    const shrunk = await minify(slot, test);
    if (shrunk.signal || (shrunk.code !== 0 && shrunk.code !== 1)) {
        return {...record, outcome: 'crashed', why: `ulvaro-shrink ended by ${shrunk.signal || 'exit ' + shrunk.code}: ${shrunk.message}`};
    }
    if (shrunk.code !== 0) {
        if (shrunk.output !== null) return {...record, outcome: 'broken', why: 'refused but left an output file'};
        return {...record, outcome: parseNegative ? 'syntax error refused' : 'refused', why: shrunk.message};
    }
    if (parseNegative) return {...record, outcome: 'syntax error accepted', why: 'written: ' + shrunk.output.slice(0, 200)};
    const afterKey = `${key}|${createHash('sha1').update(shrunk.output).digest('hex')}`;
    let after = outputs.entries[afterKey];
    if (!after) {
        after = await runText(slot, test, shrunk.output);
        if (!after.pass && after.why === 'timed out') after = await runText(slot, test, shrunk.output);
        // A time-out says nothing about the output: it is not kept, so the next run tries again.
        if (after.why !== 'timed out') {
            outputs.entries[afterKey] = {pass: after.pass, why: after.why || ''};
            outputs.dirty++;
        }
    }
    if (after.pass) return {...record, outcome: 'passed'};
    return {...record, outcome: test.sourceText ? 'source text differs' : 'broken', why: after.why, output: shrunk.output.slice(0, 4000)};
}

function loadCache(file) {
    try {
        return {file, entries: JSON.parse(readFileSync(file, 'utf8')), dirty: 0};
    } catch (_) {
        return {file, entries: {}, dirty: 0};
    }
}

function saveCache(cache) {
    if (!cache.dirty) return;
    mkdirSync(dirname(cache.file), {recursive: true});
    writeFileSync(cache.file + '.tmp', JSON.stringify(cache.entries));
    renameSync(cache.file + '.tmp', cache.file);
    cache.dirty = 0;
}

async function main() {
    const started = Date.now();
    const tests = [];
    for (const file of listTests(suite)) {
        const rel = relative(join(suite, 'test'), file);
        if ((filter && !filter.test(rel)) || (only && !only.has(rel))) continue;
        const source = readFileSync(file, 'utf8');
        const meta = metadata(source);
        const hash = createHash('sha1').update(source).digest('hex');
        const neighbours = meta.flags.includes('module') ? moduleNeighbours(file, source) : [];
        for (const mode of modesOf(meta)) {
            tests.push({file, rel, source, meta, hash, mode, neighbours, sourceText: isSourceTextTest(rel, meta)});
        }
    }
    const cache = loadCache(cacheFile);
    const outputs = loadCache(outputCacheFile);
    const results = new Array(tests.length);
    let next = 0, done = 0;
    const worker = async n => {
        const slot = join(out, 'work', String(n));
        while (next < tests.length) {
            const i = next++;
            results[i] = await judge(tests[i], slot, cache, outputs);
            const {outcome, rel, mode, why} = results[i];
            // Broken outputs and crashes are told as they are found (syntax errors that were
            // written too with TEST262_VERBOSE=1); the report lists them all at the end.
            if (outcome === 'broken' || outcome === 'crashed' || (outcome === 'syntax error accepted' && process.env.TEST262_VERBOSE)) {
                console.log(`${outcome.toUpperCase()} ${rel} [${mode}]: ${String(why).slice(0, 160)}`);
            }
            if (++done % 2000 === 0) {
                console.log(`${done}/${tests.length} runs judged (${Math.round((Date.now() - started) / 1000)} s)`);
                saveCache(cache);
                saveCache(outputs);
            }
        }
    };
    mkdirSync(join(out, 'work'), {recursive: true});
    // Stopped early (SIGTERM or SIGINT), the run reports the files it has judged so far.
    const finish = stopped => {
        saveCache(cache);
        saveCache(outputs);
        const judged = results.filter(Boolean);
        const seconds = Math.round((Date.now() - started) / 1000);
        writeFileSync(join(out, 'results.json'), JSON.stringify(judged, null, 1));
        const files = new Set(judged.map(r => r.rel)).size;
        const report = summarize(judged, {files, seconds, shrink: givenShrink, bothModes});
        const note = stopped ? `STOPPED EARLY: ${judged.length} of ${tests.length} runs judged\n` : '';
        writeFileSync(join(out, 'report.md'), note + report.text);
        console.log(note + report.summary);
        console.log(`report: ${join(out, 'report.md')}`);
        return report.failed;
    };
    for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(finish(true) ? 1 : 2));
    await Promise.all(Array.from({length: jobs}, (_, n) => worker(n)));
    rmSync(join(out, 'work'), {recursive: true, force: true});
    process.exit(finish(false) ? 1 : 0);
}

main();
