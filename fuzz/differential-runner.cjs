// The runner of the differential fuzzer: a child process that receives programs by IPC
// ({id, source}) and runs each as a script in a fresh context, with a console whose log
// writes into a buffer, a time limit, and the promise jobs run after the script. Answers
// {id, parsed, output, error}: parsed is false for a syntax error of the program itself,
// output what it printed, error the constructor name of what it threw ('' for none).
// Names and messages of errors are not compared: a message may quote a renamed local.
'use strict';
const vm = require('node:vm');
const util = require('node:util');

function show(value) {
    if (typeof value === 'function') return '[function]';
    // An error shows as its kind: its message and stack may quote renamed locals and columns.
    if (value instanceof Object && Object.prototype.toString.call(value) === '[object Error]') return '[error ' + errorName(value) + ']';
    if (typeof value === 'string') return value;
    try {
        return util.inspect(value, {depth: 4, breakLength: Infinity, showHidden: false})
            .replace(/\[Function(?: \(anonymous\))?(?:: [^\]]*)?\]/g, '[function]')
            .replace(/\[class [^\]]*\]/g, '[class]')
            // An error inside a value (a rejected promise) shows as its kind too.
            .replace(/\[(\w*Error)(?:: [^\]]*)?\]/g, '[error $1]');
    } catch (_) {
        return '[uninspectable]';
    }
}

function errorName(e) {
    try {
        if (e === null || (typeof e !== 'object' && typeof e !== 'function')) return 'value ' + typeof e + ' ' + String(e).slice(0, 50);
        return String(e.constructor && e.constructor.name) || 'Object';
    } catch (_) {
        return 'Object';
    }
}

function runOne(source) {
    const lines = [];
    const log = (...args) => { if (lines.length < 2000) lines.push(args.map(show).join(' ')); };
    const context = vm.createContext({console: {log, error: log, info: log, warn: log}}, {microtaskMode: 'afterEvaluate'});
    // A function's source text and an error's stack (lines, columns, renamed names) are
    // known to change with minifying: the same constant text on both sides instead.
    vm.runInContext('Function.prototype.toString = function toString() { return "function" }; Error.stackTraceLimit = 0', context);
    let script;
    try {
        script = new vm.Script(source, {filename: 'program.js'});
    } catch (e) {
        return {parsed: false, output: '', error: errorName(e)};
    }
    let error = '';
    try {
        script.runInContext(context, {timeout: 2000});
    } catch (e) {
        error = /Script execution timed out/.test(String(e && e.message)) ? 'timeout' : errorName(e);
    }
    return {parsed: true, output: lines.join('\n'), error};
}

process.on('message', ({id, source}) => {
    let answer;
    try {
        answer = runOne(source);
    } catch (e) {
        answer = {parsed: true, output: '', error: 'runner: ' + errorName(e)};
    }
    process.send({id, ...answer});
});
