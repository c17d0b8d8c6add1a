var s = 'one \
two';	/* block
comment */ var r = a / b / c, q = s.split(/,/);
x = y
++z
if (a) return /re/.test(b); else throw new Error("x")
