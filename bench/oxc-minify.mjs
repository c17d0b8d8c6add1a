// node bench/oxc-minify.mjs MODULES SRC DST [TIMES]: minifies SRC into DST with oxc-minify
// from the node_modules folder MODULES, compression and mangling off (white space and
// comments only, as ulvaro-shrink does), and prints the milliseconds from reading SRC
// to having written DST, the time inside the process without node's own start, or
// appends them as a line to the file TIMES. For bench/compare-process.
import { appendFileSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [modules, src, dst, times] = process.argv.slice(2);
const { minifySync } = createRequire(path.join(modules, 'index.js'))('oxc-minify');
const start = process.hrtime.bigint();
const text = readFileSync(src, 'utf8');
const result = minifySync(path.basename(src), text, { compress: false, mangle: false });
if (result.errors.length > 0) {
    console.error(`oxc-minify: ${src}: ${result.errors[0].message}`);
    process.exit(1);
}
writeFileSync(dst, result.code);
const ms = (Number(process.hrtime.bigint() - start) / 1e6).toFixed(2);
if (times) appendFileSync(times, `${ms}\n`);
else console.log(ms);
