function outer(p, q) {
var count = 0;
var list = [], i;
function inner(v) {
var tmp = v * 2; // x
return tmp + count;
}
for (var k in o) { list.push(inner(k)); }
s = "a\
b" + t.replace(/[/"]/g, 'x') + /a\/b/.source;
return {get x() { return a + ++b }, y: q instanceof F};
}
