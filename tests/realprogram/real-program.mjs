// Real command-line programs minified in place: the installed tree INSTALL (eslint with
// its dependencies, the TypeScript compiler) is copied, every .js/.cjs/.mjs file of the
// copy is minified in place with ulvaro-shrink (a refused file stays as it was), and the
// same work is done by the original and by the copy: eslint lints and fixes (dry run) a
// real source tree with many rules, prints its help and a resolved configuration; tsc
// type-checks that tree as JavaScript and writes its declaration files; acorn's and
// js-yaml's own command lines parse real files. Every result is compared byte for
// byte. Counts minified, refused and broken files (written but no longer parsed by
// node) and the results that differ; the exit status is 1 when any differs.
// Usage: node real-program.mjs ULVARO_SHRINK INSTALL WORK_DIR
import {spawn, spawnSync} from 'node:child_process';
import {copyFileSync, cpSync, existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync,
        statSync, writeFileSync} from 'node:fs';
import {dirname, join, relative} from 'node:path';
import {fileURLToPath} from 'node:url';

const [shrink, install, work] = process.argv.slice(2);
if (!shrink || !install || !work) {
    console.error('usage: node real-program.mjs ULVARO_SHRINK INSTALL WORK_DIR');
    process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
// At most five processes at a time beside this one: six node processes in all.
const jobs = Math.max(1, Math.min(5, Number(process.env.JOBS || 5)));

function jsFiles(dir, pattern = /\.(c|m)?js$/) {
    const found = [];
    for (const entry of readdirSync(dir, {withFileTypes: true})) {
        const path = join(dir, entry.name);
        if (entry.isDirectory()) found.push(...jsFiles(path, pattern));
        else if (entry.isFile() && pattern.test(entry.name)) found.push(path);
    }
    return found;
}

function run(command, args, options = {}) {
    return new Promise(resolve => {
        const child = spawn(command, args, {cwd: options.cwd, stdio: ['ignore', 'pipe', 'pipe']});
        const out = [], err = [];
        child.stdout.on('data', d => out.push(d));
        child.stderr.on('data', d => err.push(d));
        child.on('close', code => resolve({code, stdout: Buffer.concat(out), stderr: Buffer.concat(err).toString()}));
        child.on('error', e => resolve({code: -1, stdout: Buffer.alloc(0), stderr: String(e)}));
    });
}

async function pool(items, task) {
    let next = 0;
    const worker = async () => {
        while (next < items.length) {
            const i = next++;
            await task(items[i], i);
        }
    };
    await Promise.all(Array.from({length: jobs}, worker));
}

// Minifies one file in place: the output is written beside it, checked by node's
// parser (as a module for .mjs and for .js files of a module package), and moved over
// the file only when ulvaro-shrink exited 0.
async function minifyInPlace(file, counts, broken) {
    const tmp = file + '.ulvaro-tmp' + (file.endsWith('.mjs') ? '.mjs' : file.endsWith('.cjs') ? '.cjs' : '.js');
    const r = await run(shrink, [file, tmp]);
    if (r.code !== 0) {
        if (existsSync(tmp)) {
            broken.push(`${file}: refused but left an output file`);
            rmSync(tmp);
        }
        counts.refused++;
        counts.refusals.push(`${file}: ${r.stderr.trim().split('\n')[0]}`);
        return;
    }
    counts.bytesIn += statSync(file).size;
    counts.bytesOut += statSync(tmp).size;
    renameSync(tmp, file);
    counts.minified++;
}

// node --check of a file as node would load it (the package's "type" decides for .js).
async function parses(file) {
    const r = await run(process.execPath, ['--check', file]);
    return r.code === 0 ? '' : (r.stderr.split('\n').find(l => /Error/.test(l)) || r.stderr.trim()).slice(0, 200);
}

// The work, the same for both trees: each entry is a command line run in TARGET.
function tasks(root, target) {
    const bin = name => join(root, 'node_modules', '.bin', name);
    const config = join(root, 'eslint.config.mjs');
    return [
        {name: 'eslint lint (json)', args: [bin('eslint'), '--config', config, '--format', 'json', '--max-warnings', '100000', '.']},
        {name: 'eslint fix dry run (json)', args: [bin('eslint'), '--config', config, '--format', 'json', '--fix-dry-run', 'lib/rules']},
        {name: 'eslint lint (stylish)', args: [bin('eslint'), '--config', config, '--format', 'stylish', 'lib/linter', 'lib/cli-engine']},
        {name: 'eslint --print-config', args: [bin('eslint'), '--config', config, '--print-config', 'lib/api.js']},
        {name: 'eslint --help', args: [bin('eslint'), '--help']},
        {name: 'eslint on a syntax error', args: [bin('eslint'), '--config', config, '--format', 'json', 'broken-example.js']},
        {name: 'tsc: check the JavaScript tree and write declarations',
         args: [bin('tsc'), '-p', join(target, '..', 'tsconfig.json'), '--outDir', join(root, 'tsc-out')],
         outputs: join(root, 'tsc-out')},
        {name: 'tsc --showConfig', args: [bin('tsc'), '-p', join(target, '..', 'tsconfig.json'), '--showConfig'],
         replace: root},
        {name: 'acorn parse', args: [bin('acorn'), '--ecma2024', '--locations', 'lib/linter/linter.js']},
        {name: 'js-yaml', args: [bin('js-yaml'), join(target, '..', 'sample.yaml')]},
    ];
}

async function doWork(root, target) {
    const results = [];
    for (const t of tasks(root, target)) {
        const r = await run(process.execPath, t.args, {cwd: target});
        // Files the program wrote are part of its result: appended to its output in the
        // order of their paths, each after its path (relative to where they were written).
        const written = t.outputs && existsSync(t.outputs)
            ? jsFiles(t.outputs, /\.d\.ts$/).sort().map(f => Buffer.concat([Buffer.from(`\n=== ${relative(t.outputs, f)}\n`), readFileSync(f)]))
            : [];
        let stdout = Buffer.concat([r.stdout, ...written]);
        // A path of the tree it runs from, printed by the program, is told apart.
        if (t.replace) stdout = Buffer.from(stdout.toString().split(t.replace).join('<root>'));
        results.push({name: t.name, code: r.code, stdout, stderr: r.stderr});
    }
    return results;
}

function prepareWork() {
    // WORK_DIR is emptied only when an earlier run made it (it holds the marker file).
    const marker = join(work, '.ulvaro-real-program');
    if (existsSync(work) && readdirSync(work).length && !existsSync(marker)) {
        throw new Error(`${work} is not empty and was not made by this program: choose another WORK_DIR`);
    }
    rmSync(work, {recursive: true, force: true});
    mkdirSync(work, {recursive: true});
    writeFileSync(marker, '');
    const original = join(work, 'original'), minified = join(work, 'minified'), target = join(work, 'project');
    for (const root of [original, minified]) {
        cpSync(join(install, 'node_modules'), join(root, 'node_modules'), {recursive: true, verbatimSymlinks: true});
        copyFileSync(join(here, 'eslint.config.mjs'), join(root, 'eslint.config.mjs'));
    }
    // The project that is linted: eslint's own sources, as published (never minified).
    cpSync(join(install, 'node_modules', 'eslint'), target, {recursive: true});
    writeFileSync(join(target, 'broken-example.js'), 'let a = 1;\nlet a = 2;\nfunction f( {\n');
    writeFileSync(join(work, 'sample.yaml'), readFileSync(join(here, 'sample.yaml')));
    // tsc's project: the linted tree's lib/ as JavaScript, checked, with declarations
    // written into the tree tsc runs from (its own tsc-out), so that each side writes its own.
    const config = JSON.parse(readFileSync(join(here, 'tsconfig.json'), 'utf8'));
    config.include = [join(target, 'lib', '**', '*.js')];
    writeFileSync(join(work, 'tsconfig.json'), JSON.stringify(config, null, 2));
    return {original, minified, target};
}

async function main() {
    const started = Date.now();
    const {original, minified, target} = prepareWork();
    const files = jsFiles(join(minified, 'node_modules'));
    const counts = {files: files.length, minified: 0, refused: 0, refusals: [], bytesIn: 0, bytesOut: 0};
    const broken = [];
    await pool(files, file => minifyInPlace(file, counts, broken));
    const unparsed = [];
    await pool(files, async file => {
        const why = await parses(file);
        const originalWhy = why ? await parses(join(original, relative(minified, file))) : '';
        if (why && !originalWhy) unparsed.push(`${relative(minified, file)}: ${why}`);
    });
    broken.push(...unparsed);
    const before = await doWork(original, target);
    const after = await doWork(minified, target);
    const differ = [];
    const lines = [];
    for (const [i, b] of before.entries()) {
        const a = after[i];
        const same = a.code === b.code && a.stdout.equals(b.stdout) && a.stderr === b.stderr;
        lines.push(`${same ? 'same   ' : 'DIFFERS'} ${b.name}: exit ${b.code}, ${b.stdout.length} bytes of output` +
                   (same ? '' : `; after: exit ${a.code}, ${a.stdout.length} bytes, ${a.stderr.split('\n')[0].slice(0, 200)}`));
        if (!same) {
            differ.push(b.name);
            writeFileSync(join(work, `differs-${i}-before.txt`), Buffer.concat([b.stdout, Buffer.from('\n--- stderr\n' + b.stderr)]));
            writeFileSync(join(work, `differs-${i}-after.txt`), Buffer.concat([a.stdout, Buffer.from('\n--- stderr\n' + a.stderr)]));
        }
    }
    const report = [
        `real programs: eslint with its dependencies and tsc, ${counts.files} .js/.cjs/.mjs files minified in place with ${shrink}`,
        `minified ${counts.minified} (${counts.bytesIn} -> ${counts.bytesOut} bytes), refused ${counts.refused}, ` +
        `broken ${broken.length} (written, but node no longer parses them)`,
        ...lines,
        `results: ${before.length - differ.length} of ${before.length} the same byte for byte (${Math.round((Date.now() - started) / 1000)} s)`,
        ...(broken.length ? ['broken files:', ...broken.map(b => '  ' + b)] : []),
        ...(counts.refusals.length ? ['refused files:', ...counts.refusals.map(r => '  ' + relative(minified, r))] : []),
    ].join('\n');
    writeFileSync(join(work, 'report.txt'), report + '\n');
    console.log(report);
    process.exit(differ.length || broken.length ? 1 : 0);
}

main();
