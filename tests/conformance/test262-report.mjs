// The report of a conformance run through the engine: counts by outcome (in all and by
// mode), then the broken files, the syntax errors that were written, the crashes, the
// refusals grouped by their message, and the known source-text differences apart.
const ORDER = ['passed', 'broken', 'refused', 'crashed', 'syntax error refused', 'syntax error accepted',
               'source text differs', 'node fails before'];

function count(results, outcome) {
    return results.filter(r => r.outcome === outcome).length;
}

function section(title, rows, line) {
    if (!rows.length) return `\n## ${title}: none\n`;
    return `\n## ${title} (${rows.length})\n\n` + rows.map(line).join('\n') + '\n';
}

function oneLine(text, max = 300) {
    return String(text || '').replace(/\s+/g, ' ').slice(0, max);
}

export function summarize(results, info) {
    const modes = [...new Set(results.map(r => r.mode))];
    const judged = results.filter(r => r.outcome !== 'node fails before');
    const negatives = judged.filter(r => r.negative && r.negative.phase === 'parse');
    const positives = judged.filter(r => !(r.negative && r.negative.phase === 'parse'));
    const c = outcome => count(results, outcome);
    const summary = [
        `conformance suite through ${info.shrink}: ${info.files} test files, ${results.length} runs ` +
        `(${info.bothModes ? 'files without a strictness flag in sloppy and strict mode' : 'sloppy mode only where both are allowed'}), ${info.seconds} s`,
        `node fails before minifying: ${c('node fails before')} runs (not judged)`,
        `judged ${positives.length} runs that must run: passed ${c('passed')}, BROKEN (fail after exit 0) ${c('broken')}, ` +
        `refused ${c('refused')}, crashed ${c('crashed')}, source text differs (known, apart) ${c('source text differs')}`,
        `judged ${negatives.length} runs of syntax errors: refused ${c('syntax error refused')}, ` +
        `NOT refused ${c('syntax error accepted')}`,
    ].join('\n');
    let text = '# Conformance suite through ulvaro-shrink\n\n```\n' + summary + '\n```\n\n';
    text += '| mode | ' + ORDER.join(' | ') + ' |\n|' + ['---', ...ORDER].map(() => '---').join('|') + '|\n';
    for (const mode of modes) {
        const of = results.filter(r => r.mode === mode);
        text += `| ${mode} | ` + ORDER.map(o => count(of, o)).join(' | ') + ' |\n';
    }
    text += section('Broken: fail after ulvaro-shrink exited 0', results.filter(r => r.outcome === 'broken'),
                    r => `- ${r.rel} [${r.mode}]: ${oneLine(r.why)}`);
    text += section('Syntax errors written as programs', results.filter(r => r.outcome === 'syntax error accepted'),
                    r => `- ${r.rel} [${r.mode}]: ${oneLine(r.why, 160)}`);
    text += section('Crashes of ulvaro-shrink', results.filter(r => r.outcome === 'crashed'),
                    r => `- ${r.rel} [${r.mode}]: ${oneLine(r.why)}`);
    const refusals = new Map();
    for (const r of results.filter(r => r.outcome === 'refused')) {
        // Grouped by the words of the message, without the path of the working copy and the place.
        const reason = oneLine(r.why).replace(/^ulvaro-shrink: \S+: /, '').replace(/^VERIFY\s+\d+:\d+\s*/, 'VERIFY ');
        if (!refusals.has(reason)) refusals.set(reason, []);
        refusals.get(reason).push(`${r.rel} [${r.mode}]`);
    }
    text += section('Refused, by message', [...refusals].sort((a, b) => b[1].length - a[1].length),
                    ([reason, files]) => `- ${files.length} × ${reason}\n` + files.map(f => `  - ${f}`).join('\n'));
    text += section('Known exception: a function\'s source text (Function.prototype.toString)',
                    results.filter(r => r.outcome === 'source text differs'), r => `- ${r.rel} [${r.mode}]: ${oneLine(r.why)}`);
    const failed = c('broken') + c('crashed') + c('syntax error accepted') > 0;
    return {text, summary, failed};
}
