// nested functions, vars, accessors, labels
function outer(alpha, beta) {
    var count = 0, text = "a \"quoted\" \\ string";
    function inner(gamma) { var delta = gamma + alpha; return delta; }
    var obj = { key: 1, get size() { return count; }, set size(v) { count = v; } };
    loop: for (var k in obj) { if (k instanceof Object) continue loop; }
    while (++count < 10) text = text.replace(/a[/"']b\//g, 'x');
    return typeof inner(beta) + - -count + ++count;
}
