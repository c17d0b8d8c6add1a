// Minifies every file of files.mjs with ulvaro-shrink and checks each output that it
// reports as written: node must parse it, and its behaviour fingerprint (behaviour.mjs)
// must equal the original's. A refusal is fine; a written output that does not parse
// or behaves differently is a broken file, and the run fails.
// Usage: node corpus.mjs ULVARO_SHRINK NODE_MODULES
import {spawnSync} from 'node:child_process';
import {existsSync, rmSync, statSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {files} from './files.mjs';

const [shrink, modules] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const counts = {minified: 0, parsedOnly: 0, refused: 0, broken: 0, missing: 0};

function fingerprint(file, kind, index) {
    const r = spawnSync(process.execPath, [join(here, 'behaviour.mjs'), file, kind, String(index)],
                        {encoding: 'utf8', timeout: 60000});
    return r.status === 0 ? r.stdout : 'failed: ' + (r.stderr || '').split('\n').slice(0, 3).join(' ');
}

for (const [index, entry] of files.entries()) {
    const source = join(modules, entry.path);
    if (!existsSync(source)) {
        console.log(`MISSING  ${entry.path}`);
        counts.missing++;
        continue;
    }
    // The output stands beside the source, so that its own relative imports resolve.
    const output = source.replace(/\.(c|m)?js$/, '') + '.ulvaro-min.' + (entry.kind === 'esm' ? 'mjs' : 'cjs');
    const size = statSync(source).size;
    const run = spawnSync(shrink, [source, output], {encoding: 'utf8'});
    if (run.status !== 0) {
        if (existsSync(output)) {
            console.log(`BROKEN   ${entry.path}: refused but left an output file`);
            counts.broken++;
        } else {
            console.log(`refused  ${entry.path} (${size} bytes): ${run.stderr.trim()}`);
            counts.refused++;
        }
        rmSync(output, {force: true});
        continue;
    }
    const written = statSync(output).size;
    const parse = spawnSync(process.execPath, ['--check', output], {encoding: 'utf8'});
    let broken = '';
    let parsedOnly = '';
    if (parse.status !== 0) {
        broken = 'node --check: ' + parse.stderr.split('\n').find(l => /Error/.test(l));
    } else {
        const before = fingerprint(source, entry.kind, index);
        const after = fingerprint(output, entry.kind, index);
        // A module node cannot load by itself (imports without extensions, browser
        // globals) is judged by parsing alone; it is counted apart, never as passed.
        if (before.startsWith('failed')) parsedOnly = before;
        else if (before !== after) broken = 'behaviour differs: ' + after.slice(0, 300);
    }
    rmSync(output, {force: true});
    if (broken) {
        console.log(`BROKEN   ${entry.path}: ${broken}`);
        counts.broken++;
    } else if (parsedOnly) {
        console.log(`parsed   ${entry.path} (${size} -> ${written} bytes; the original cannot run here: ${parsedOnly.slice(0, 120)})`);
        counts.parsedOnly++;
    } else {
        console.log(`minified ${entry.path} (${size} -> ${written} bytes)`);
        counts.minified++;
    }
}
console.log(`files ${files.length}: minified ${counts.minified}, minified and checked by parsing only ${counts.parsedOnly}, refused ${counts.refused}, broken ${counts.broken}` +
            `, missing ${counts.missing}`);
process.exit(counts.broken || counts.missing ? 1 : 0);
