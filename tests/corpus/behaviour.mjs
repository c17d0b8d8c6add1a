// Prints a fingerprint of a module as JSON: the shape of its exports (keys, types,
// function lengths, prototype members, a few levels deep) and the results of the
// calls listed for the file in files.mjs.
// Usage: node behaviour.mjs FILE KIND INDEX   (INDEX: the entry of files.mjs)
import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';
import {files} from './files.mjs';

const [file, kind, index] = process.argv.slice(2);

// Random numbers and the current time are made fixed, so that a module that takes them
// at load time (redux's action names, knockout's data keys) gives the same fingerprint
// on every load.
let seed = 12345;
Math.random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
};
const RealDate = Date;
const fixedNow = RealDate.UTC(2024, 0, 15, 12);
globalThis.Date = class extends RealDate {
    constructor(...args) {
        if (args.length) super(...args);
        else super(fixedNow);
    }
    static now() { return fixedNow; }
};

function shape(value, depth, seen) {
    if (value === null) return 'null';
    const type = typeof value;
    if (type !== 'object' && type !== 'function') {
        return type === 'string' ? 'string:' + value.slice(0, 200) : type + ':' + String(value);
    }
    if (seen.has(value)) return 'seen';
    seen.add(value);
    const out = {type};
    if (type === 'function') {
        out.length = value.length;
        if (value.prototype && depth > 0) out.prototype = Object.getOwnPropertyNames(value.prototype).sort();
    }
    if (depth > 0) {
        const keys = Object.keys(value).sort().slice(0, 300);
        out.keys = {};
        for (const k of keys) {
            let v;
            try { v = value[k]; } catch (e) { v = 'throws'; }
            out.keys[k] = shape(v, depth - 1, seen);
        }
    }
    return out;
}

function result(fn, m) {
    try {
        const v = fn(m);
        return typeof v === 'object' || typeof v === 'function' ? JSON.parse(JSON.stringify(v) ?? 'null') : v;
    } catch (e) {
        return 'throws: ' + (e && e.message);
    }
}

let m;
if (kind === 'esm') {
    m = await import(pathToFileURL(file).href);
} else {
    m = createRequire(import.meta.url)(file);
}
const entry = files[Number(index)];
console.log(JSON.stringify({shape: shape(m, 3, new Set()), calls: entry.calls.map(fn => result(fn, m))}));
