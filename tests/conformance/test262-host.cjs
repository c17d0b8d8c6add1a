// Runs one conformance test the way the suite's runners do: the harness files as
// scripts of the global scope (not as CommonJS modules, whose top-level names would
// not be global), then the test itself as a script or, for module tests, as an ES
// module imported from its own folder. Prints "RESULT ok" when the test has run to its
// end and "RESULT threw <constructor name>: <message>" for every error it throws, then
// or later (in a promise job or a timer); the driver reads these lines.
// Usage: node --expose-gc test262-host.cjs script|module TEST_FILE [HARNESS_FILE...]
'use strict';
const vm = require('node:vm');
const fs = require('node:fs');
const {pathToFileURL} = require('node:url');

const [kind, testFile, ...harness] = process.argv.slice(2);

function errorName(e) {
    if (e === null || (typeof e !== 'object' && typeof e !== 'function')) return typeof e;
    try {
        return String((e.constructor && e.constructor.name) || e.name || 'Object');
    } catch (_) {
        return 'Object';
    }
}

function describe(e) {
    try {
        return String(e && e.message !== undefined ? e.message : e).split('\n')[0].slice(0, 200);
    } catch (_) {
        return '?';
    }
}

function finish(error) {
    if (error === undefined) {
        process.stdout.write('RESULT ok\n');
        return;
    }
    process.stdout.write(`RESULT threw ${errorName(error)}: ${describe(error)}\n`);
    process.exitCode = 1;
}

// The host object the tests expect ($262, print), defined on the global object of a
// context; a new realm gets its own.
function defineHost(global, runScript) {
    const host = {
        global,
        gc() {
            if (typeof globalThis.gc !== 'function') throw new Error('gc is not available');
            globalThis.gc();
        },
        evalScript(source) {
            return runScript(String(source));
        },
        detachArrayBuffer(buffer) {
            structuredClone(buffer, {transfer: [buffer]});
            return null;
        },
        createRealm() {
            const context = vm.createContext();
            const realmGlobal = vm.runInContext('this', context);
            return defineHost(realmGlobal, source => vm.runInContext(source, context));
        },
        agent: {},
    };
    Object.defineProperty(global, '$262', {value: host, writable: true, configurable: true, enumerable: false});
    const print = msg => process.stdout.write(String(msg) + '\n');
    Object.defineProperty(global, 'print', {value: print, writable: true, configurable: true, enumerable: false});
    return host;
}

defineHost(globalThis, source => vm.runInThisContext(source));
process.on('uncaughtException', e => finish(e));
process.on('unhandledRejection', e => finish(e));

async function main() {
    for (const file of harness) vm.runInThisContext(fs.readFileSync(file, 'utf8'), {filename: file});
    if (kind === 'module') {
        await import(pathToFileURL(testFile).href);
    } else {
        vm.runInThisContext(fs.readFileSync(testFile, 'utf8'), {filename: testFile});
    }
}

main().then(() => finish(undefined), e => finish(e));
