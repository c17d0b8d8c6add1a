// methods, accessors and their parameters inside a top-level function
function make(first, { second = 1, ...others } = {}) {
  var count = 0
  class Box extends Base {
    #size = first
    constructor(value, [head, ...tail] = []) { super(value); this.#size = head ?? tail.length }
    static of(value = first, ...rest) { return new Box(value, rest) }
    get size() { return this.#size }
    set size(value) { this.#size = value; count++ }
    async *items({ from = 0, to } = {}) { for (let i = from; i < to; i++) yield `${i}:${`${count}`}` }
    #check(value) { return value > second }
    ['computed' + first](value) { return value }
  }
  const helpers = {
    twice(value) { return value * 2 },
    async load(url, { retries = 3 } = {}) { const res = await fetch(url); return res.ok ? res : retries },
    get total() { return count },
    set total(value) { count = value },
    convert: function (value) { return value + others.x },
    arrow: (value) => value + count,
  }
  return { Box, helpers, count }
}
