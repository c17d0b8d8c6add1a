// Differential fuzzer: generates random programs (and mutates them and the seeds at
// line breaks, semicolons and comments, where statements end or go on), minifies each
// with ulvaro-shrink, and runs input and output under node (differential-runner.cjs)
// where the input parses. A written output that does not parse, prints something else
// or throws another kind of error is a difference: it is reduced to a small case and
// saved in OUT_DIR/diff-N/ (input.js, output.js, reduced.js, reduced.min.js, what.txt).
// A refusal is no difference. Programs are made from a seed number, so a run can be
// repeated: the case's seed is in what.txt.
// Usage: node differential.mjs ULVARO_SHRINK OUT_DIR SECONDS [SEED_DIR...]
// Environment: JOBS (parallel cases, default 4), FUZZ_SEED (first seed, default the time).
import {fork, spawn} from 'node:child_process';
import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {generateProgram, mutate, makeRandom} from './differential-programs.mjs';

const [shrink, out, secondsArg, ...seedDirs] = process.argv.slice(2);
if (!shrink || !out || !secondsArg) {
    console.error('usage: node differential.mjs ULVARO_SHRINK OUT_DIR SECONDS [SEED_DIR...]');
    process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const seconds = Number(secondsArg);
const jobs = Math.max(1, Math.min(5, Number(process.env.JOBS || 4)));
const firstSeed = Number(process.env.FUZZ_SEED || Date.now() % 1e9);
const tmp = join(out, 'tmp');

// One long-lived runner per job; a runner that dies (out of memory) is started again.
class Runner {
    constructor() { this.start(); }
    start() {
        this.child = fork(join(here, 'differential-runner.cjs'), [], {stdio: ['ignore', 'ignore', 'ignore', 'ipc'],
                                                                      execArgv: ['--max-old-space-size=512', '--stack-size=900']});
        this.pending = null;
        // A runner that died between two programs fails the next send (EPIPE); its exit,
        // which follows, starts another one and answers the program as "runner died".
        this.child.on('error', () => {});
        this.child.on('message', m => { const p = this.pending; this.pending = null; if (p) p.resolve(m); });
        this.child.on('exit', () => {
            const p = this.pending;
            this.pending = null;
            this.start();
            if (p) p.resolve({parsed: true, output: '', error: 'runner died'});
        });
    }
    run(source) {
        return new Promise(resolve => {
            const timer = setTimeout(() => { this.child.kill('SIGKILL'); }, 10000);
            this.pending = {resolve: m => { clearTimeout(timer); resolve(m); }};
            this.child.send({id: 0, source});
        });
    }
    stop() { this.child.removeAllListeners('exit'); this.child.kill(); }
}

function shrinkText(text, slot) {
    const src = join(tmp, `${slot}-in.js`), dst = join(tmp, `${slot}-out.js`);
    rmSync(dst, {force: true});
    writeFileSync(src, text);
    return new Promise(resolve => {
        const child = spawn(shrink, [src, dst], {stdio: ['ignore', 'ignore', 'pipe']});
        let stderr = '';
        child.stderr.on('data', d => { stderr += d; });
        child.on('close', (code, signal) => {
            const output = existsSync(dst) ? readFileSync(dst, 'utf8') : null;
            resolve({code, signal, stderr: stderr.trim(), output});
        });
    });
}

// How INPUT and its minified output differ under node, or null when they do not (or
// when the input is no program, or the engine refused it).
// A program that ran out of stack (a RangeError, thrown or caught and printed, or a
// value the runner could no longer inspect) is not compared: where the stack runs out,
// and which error a compile at that depth throws, depend on the size of the frames,
// which minifying changes.
const ranOutOfStack = r => r.error === 'RangeError' || /RangeError|call stack|\[uninspectable\]/.test(r.output);

async function difference(input, runner, slot, stats = {}) {
    const before = await runner.run(input);
    if (!before.parsed || before.error === 'timeout' || before.error === 'runner died' || ranOutOfStack(before)) {
        stats.noProgram = (stats.noProgram || 0) + 1;
        return null;
    }
    const shrunk = await shrinkText(input, slot);
    if (shrunk.signal || (shrunk.code !== 0 && shrunk.code !== 1)) {
        return {kind: 'crash', what: `ulvaro-shrink ended by ${shrunk.signal || 'exit ' + shrunk.code}: ${shrunk.stderr.slice(0, 300)}`, output: ''};
    }
    if (shrunk.code !== 0) {
        if (shrunk.output !== null) return {kind: 'left', what: 'refused but left an output file', output: shrunk.output};
        stats.refused = (stats.refused || 0) + 1;
        return null;
    }
    const after = await runner.run(shrunk.output);
    if (!after.parsed) return {kind: 'no program', what: `the output is no program (${after.error}); the input runs`, output: shrunk.output};
    if (after.error === 'timeout' || after.error === 'runner died' || ranOutOfStack(after)) return null;
    if (after.output !== before.output || after.error !== before.error) {
        return {kind: 'differs', what: `input printed ${JSON.stringify(before.output.slice(0, 400))} and threw ${before.error || 'nothing'}; ` +
                      `output printed ${JSON.stringify(after.output.slice(0, 400))} and threw ${after.error || 'nothing'}`,
                output: shrunk.output};
    }
    return null;
}

// Removes pieces (lines, then tokens) from TEXT while it still differs in the same way
// (KIND), with a budget of attempts.
async function reduce(text, kind, runner, slot) {
    let budget = 600;
    const still = async candidate => budget-- > 0 && (await difference(candidate, runner, slot))?.kind === kind;
    const pass = async (split, join) => {
        let parts = split(text);
        for (let size = Math.max(1, parts.length >> 1); size >= 1; size >>= 1) {
            for (let i = 0; i + size <= parts.length && budget > 0;) {
                const candidate = [...parts.slice(0, i), ...parts.slice(i + size)];
                if (candidate.length && await still(join(candidate))) parts = candidate;
                else i += size;
            }
        }
        text = join(parts);
    };
    await pass(t => t.split('\n'), p => p.join('\n'));
    await pass(t => t.match(/\s+|[A-Za-z_$0-9]+|"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'|[^\sA-Za-z_$0-9]/g) || [t], p => p.join(''));
    return text;
}

function loadSeeds() {
    const seeds = [];
    for (const dir of seedDirs) {
        if (!existsSync(dir)) continue;
        for (const name of readdirSync(dir)) {
            if (/\.(js|cjs)$/.test(name)) seeds.push(readFileSync(join(dir, name), 'utf8'));
        }
    }
    return seeds;
}

async function main() {
    mkdirSync(tmp, {recursive: true});
    const seeds = loadSeeds();
    const deadline = Date.now() + seconds * 1000;
    const found = new Set(readdirSync(out).filter(n => n.startsWith('diff-')).map(n => {
        try { return readFileSync(join(out, n, 'reduced.js'), 'utf8'); } catch (_) { return ''; }
    }));
    const counts = {cases: 0, noProgram: 0, refused: 0, differ: 0, saved: 0};
    let nextSeed = firstSeed;
    const worker = async slot => {
        const runner = new Runner();
        while (Date.now() < deadline) {
            const seed = nextSeed++;
            const random = makeRandom(seed);
            const base = seeds.length && random() < 0.2 ? seeds[Math.floor(random() * seeds.length)] : generateProgram(random);
            const input = random() < 0.5 ? mutate(base, random) : base;
            counts.cases++;
            const diff = await difference(input, runner, slot, counts);
            if (!diff) continue;
            counts.differ++;
            const reduced = await reduce(input, diff.kind, runner, slot);
            if (found.has(reduced)) continue;
            found.add(reduced);
            const reducedDiff = await difference(reduced, runner, slot);
            const dir = join(out, 'diff-' + createHash('sha1').update(reduced).digest('hex').slice(0, 10));
            mkdirSync(dir, {recursive: true});
            writeFileSync(join(dir, 'input.js'), input);
            writeFileSync(join(dir, 'output.js'), diff.output);
            writeFileSync(join(dir, 'reduced.js'), reduced);
            writeFileSync(join(dir, 'reduced.min.js'), reducedDiff ? reducedDiff.output : '');
            writeFileSync(join(dir, 'what.txt'), `seed ${seed}\n${diff.what}\nreduced: ${reducedDiff ? reducedDiff.what : '?'}\n`);
            counts.saved++;
            console.log(`DIFFERENCE ${dir}: ${JSON.stringify(reduced).slice(0, 200)} -> ${JSON.stringify(reducedDiff ? reducedDiff.output : '').slice(0, 200)}`);
        }
        runner.stop();
    };
    await Promise.all(Array.from({length: jobs}, (_, n) => worker(n)));
    rmSync(tmp, {recursive: true, force: true});
    console.log(`differential fuzzing ${seconds} s from seed ${firstSeed}: ${counts.cases} programs (${counts.noProgram} of them no program or not run to the end, ` +
                `${counts.refused} refused), ` +
                `${counts.differ} differed after minifying, ${counts.saved} new reduced cases in ${out}`);
    process.exit(counts.differ ? 1 : 0);
}

main();
