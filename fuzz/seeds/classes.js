class Shape extends Base {
  static count = 0
  #id
  get
  area() { return this.#id ** 2 }
  set size(v) { this.#id = v }
  static {
    Shape.count++
  }
  async
  load() {}
  async *items() { yield 1; yield
    2 }
  ['computed' + 1]() {}
  constructor(a = {}, ...rest) { super(a); this.#id = rest.length }
}
const Anon = class extends Shape {}
/re/.test(Anon)
