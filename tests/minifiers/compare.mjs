// Minifies every library of the corpus (tests/corpus/files.mjs, the UTF-8 ones) with other
// minifiers and judges each output with ulvaro-shrink --check: an output that means what
// its source means is accepted, one that does not is refused with the first difference.
// Prints every refusal and a table of accepted and refused outputs per minifier.
// Usage: node compare.mjs ULVARO_SHRINK TOOLS_NODE_MODULES CORPUS_NODE_MODULES WORK_DIR
import {spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {files} from '../corpus/files.mjs';

const [shrink, tools, modules, work] = process.argv.slice(2);
const esbuild = join(tools, 'esbuild', 'bin', 'esbuild');
const terser = join(tools, 'terser', 'bin', 'terser');
// Each minifier as a command on a source file of a kind (cjs or esm), writing to stdout.
const minifiers = [
    {name: 'esbuild --minify-whitespace',
     args: (file) => [esbuild, file, '--minify-whitespace', '--charset=utf8', '--log-level=error']},
    {name: 'esbuild --minify-identifiers',
     args: (file) => [esbuild, file, '--minify-identifiers', '--charset=utf8', '--log-level=error']},
    {name: 'terser -m',
     args: (file, kind) => [terser, file, '-m', ...(kind === 'esm' ? ['--module'] : [])]},
    // renaming that keeps the names of functions and classes (their name property)
    {name: 'terser -m --keep-fnames --keep-classnames',
     args: (file, kind) => [terser, file, '-m', '--keep-fnames', '--keep-classnames',
                            ...(kind === 'esm' ? ['--module'] : [])]},
];
mkdirSync(work, {recursive: true});
const counts = minifiers.map(() => ({accepted: 0, refused: 0, failed: 0}));
for (const entry of files.filter(f => !f.encoding)) {
    const source = join(modules, entry.path);
    if (!existsSync(source)) {
        console.log(`MISSING  ${entry.path}`);
        continue;
    }
    for (const [index, m] of minifiers.entries()) {
        const [command, ...args] = m.args(source, entry.kind);
        const run = spawnSync(process.execPath, [command, ...args], {maxBuffer: 1 << 29});
        if (run.status !== 0) {
            console.log(`FAILED   ${m.name}: ${entry.path}: ${String(run.stderr).split('\n')[0]}`);
            counts[index].failed++;
            continue;
        }
        const output = join(work, `${index}-${entry.path.replace(/\//g, '_')}`);
        writeFileSync(output, run.stdout);
        const check = spawnSync(shrink, ['--check', source, output], {encoding: 'utf8'});
        if (check.status === 0) {
            counts[index].accepted++;
            rmSync(output);
        } else {
            counts[index].refused++;
            console.log(`refused  ${m.name}: ${entry.path} (kept as ${output}): ${check.stderr.trim()}`);
        }
    }
}
console.log('\n| minifier | accepted | refused | failed to run |\n|---|---|---|---|');
for (const [index, m] of minifiers.entries())
    console.log(`| ${m.name} | ${counts[index].accepted} | ${counts[index].refused} | ${counts[index].failed} |`);
