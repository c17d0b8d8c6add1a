#!/usr/bin/env node
import def, {a as b,
  c} from './m.js'
import * as ns from "ns"
export {b}
export default class A extends B {}
export * from "n"
export const f = async (x, {y = 1, z: [w]} = {}) => {
  for await (const v of ns.items(x)) await v
  return x?.y ?? w
}
import("dyn").then(m => m.default)
let meta = import.meta.url
