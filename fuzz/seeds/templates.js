const s = `a ${b + `c${d /* not a comment */}`} // not a comment
line two ${ {k: '}'}.k } \` ${"}"}`
tag`x${1}y`
x = a
`tagged`
n = 1_000_000n + 0x1Fn + .5e-3 + 1 .toString()
r = /[/]\//dgimsuyv
q = a++ / b / c
return
42
a +
++b
