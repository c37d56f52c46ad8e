// Seeded, reproducible random numbers for the oracle tests (mulberry32).
'use strict';

module.exports = function seeded(seed) {
  let state = Number(seed) >>> 0;
  function random() {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }
  const below = (n) => Math.floor(random() * n);
  const digits = (n) => Array.from({ length: n }, () => below(10)).join('');
  return { random, below, digits };
};
