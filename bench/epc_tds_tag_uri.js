// epc-tds's valueOf(hex).toTagURI() timed on a file of hex EPCs, one a line, in-process: the
// median of ROUNDS passes after one that warms the JIT. Prints nanoseconds per EPC.
// Usage: node epc_tds_tag_uri.js FILE [ROUNDS]  (NODE_PATH must reach epc-tds)
'use strict';
const fs = require('fs');
const tds = require('epc-tds');

const [file, roundsArg = '5'] = process.argv.slice(2);
const lines = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length > 0);
let sink = 0;
const pass = () => {
  const start = process.hrtime.bigint();
  for (const hex of lines) sink += tds.valueOf(hex).toTagURI().length;
  return Number(process.hrtime.bigint() - start) / lines.length;
};
pass();
const times = [];
for (let r = 0; r < Number(roundsArg); r += 1) times.push(pass());
times.sort((a, b) => a - b);
console.log(`${times[Math.floor(times.length / 2)].toFixed(1)} ${sink % 7}`);
