// `epc decode` timed side by side, in one run:
// - on a mixed stream of random valid EPCs of every scheme epc-tds has, against epc-tds
//   decoding the same EPCs in-process to its tag URI and pure identity URI (epc writes those and
//   the element string, Digital Link, hex and fields besides);
// - on LINES SGTIN-96 EPCs (a batch of consecutive serials), against `sgtin96 decode`, by CPU
//   time (user + system) of the whole process.
// Each figure is the median of ROUNDS rounds, each side timed in every round.
// epc uses every core (it hands batches of lines to a thread per core); the
// CPU time it takes for SGTIN-96 counts all of its threads.
// Usage: node --expose-gc epc_vs.js EPC SGTIN96 TDS_DRIVER [PER_SCHEME] [LINES] [ROUNDS] [SEED]
// (NODE_PATH must reach epc-tds: build/oracle/node_modules.)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const tds = require('epc-tds');
const { mixedStream } = require('../tests/oracle/epc_layouts');

const [epc, sgtin96, driver, perArg = '20000', linesArg = '10000000', roundsArg = '5', seedArg = '20191101'] =
  process.argv.slice(2);
if (!epc || !sgtin96 || !driver) {
  console.error('usage: node epc_vs.js EPC SGTIN96 TDS_DRIVER [PER_SCHEME] [LINES] [ROUNDS] [SEED]');
  process.exit(2);
}
const rounds = Number(roundsArg);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvanel-bench-'));

// Wall seconds of `command < input`, its output discarded, the program run
// straight from here.
function wall(command, input) {
  const fd = fs.openSync(input, 'r');
  const start = process.hrtime.bigint();
  const r = spawnSync(command[0], command.slice(1), { stdio: [fd, 'ignore', 'ignore'] });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  fs.closeSync(fd);
  if (r.status !== 0 && r.status !== 1) throw new Error(`${command.join(' ')} failed`);
  return seconds;
}

// node's own collector and compiler go on in threads of their own for a
// while after a pass of epc-tds; they would take a core from the program
// timed next, so the garbage of the pass is collected (when node runs with
// --expose-gc, as make bench-epc runs it) and the program waits a moment.
const settle = () => {
  if (global.gc) global.gc();
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 500);
};

// CPU seconds (user + system, from bash's `times`) and wall seconds of
// `command < input > /dev/null`.
function timed(command, input) {
  const start = process.hrtime.bigint();
  const r = spawnSync('bash', ['-c', '"$@" < "$0" > /dev/null 2>&1; status=$?; times; exit $status', input, ...command],
    { encoding: 'utf8' });
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  if (r.status !== 0 && r.status !== 1) throw new Error(`${command.join(' ')} failed: ${r.stderr}`);
  const seconds = (t) => { const [, m, s] = t.match(/(\d+)m([\d.]+)s/); return Number(m) * 60 + Number(s); };
  const [user, system] = r.stdout.trim().split('\n').pop().split(' ').map(seconds);
  return { cpu: user + system, wall };
}

// 1. The mixed stream: only what epc-tds decodes, so both do the same EPCs.
const kept = mixedStream(tds, driver, Number(perArg), seedArg).filter(({ hex }) => {
  try {
    return typeof tds.valueOf(hex).toTagURI() === 'string';
  } catch (e) {
    return false;
  }
});
const mixed = path.join(dir, 'mixed.hex');
fs.writeFileSync(mixed, kept.map(({ hex }) => hex).join('\n') + '\n');
// The two take turns, round by round, so that the machine's drift over minutes falls on both;
// a round of epc-tds before the first warms its JIT.
let sink = 0;
const epcTdsPass = () => {
  const start = process.hrtime.bigint();
  for (const { hex } of kept) {
    const value = tds.valueOf(hex);
    sink += value.toTagURI().length + value.toIdURI().length;
  }
  return Number(process.hrtime.bigint() - start) / 1e9;
};
epcTdsPass();
const theirs = [];
const ours = [];
for (let r = 0; r < rounds; r += 1) {
  theirs.push(epcTdsPass());
  settle();
  ours.push(wall([epc, 'decode'], mixed));
}
const epcTds = median(theirs.slice());
const mine = median(ours.slice());
const mixedRatio = median(theirs.map((t, i) => t / ours[i]));

// 2. SGTIN-96 lines: a batch of consecutive serials, as sgtin96 makes them.
const batch = path.join(dir, 'sgtin96.hex');
const made = spawnSync('sh', ['-c', `"$0" encode --count ${linesArg} 019570997696 100000000 > "$1"`, sgtin96, batch]);
if (made.status !== 0) throw new Error(`sgtin96 encode failed: ${made.stderr}`);
const pairs = [];
for (let r = 0; r < rounds; r += 1) {
  pairs.push({ epc: timed([epc, 'decode'], batch), sgtin96: timed([sgtin96, 'decode'], batch) });
}
fs.rmSync(dir, { recursive: true });

const perLine = (seconds, n) => `${((seconds * 1e9) / n).toFixed(0)} ns/EPC`;
console.log(`Mixed stream of ${kept.length} EPCs of ${new Set(kept.map((k) => k.scheme)).size} schemes:`);
console.log(`  epc-tds (tag URI + pure identity URI, in-process)  ${epcTds.toFixed(3)} s  ${perLine(epcTds, kept.length)}`);
console.log(`  epc decode (every column, whole process)           ${mine.toFixed(3)} s  ${perLine(mine, kept.length)}`);
console.log(`  epc decode is ${mixedRatio.toFixed(1)}x epc-tds's throughput (median of the rounds' ratios)`);
const cpu = (k) => median(pairs.map((p) => p[k].cpu));
const ratio = median(pairs.map((p) => p.epc.cpu / p.sgtin96.cpu));
console.log(`${linesArg} SGTIN-96 lines, CPU seconds (median of ${rounds}):`);
console.log(`  sgtin96 decode  ${cpu('sgtin96').toFixed(2)} s`);
console.log(`  epc decode      ${cpu('epc').toFixed(2)} s`);
console.log(`  epc / sgtin96   ${ratio.toFixed(2)}x (checksum ${sink % 997})`);
