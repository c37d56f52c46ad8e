// Differential test: sgtin96 against epc-tds, an independent implementation of
// the GS1 Tag Data Standard. Usage: node differential.js SGTIN96 [CASES] [SEED]
'use strict';
const { execFileSync, spawnSync } = require('child_process');
const tds = require('epc-tds');

const [binary, casesArg = '3000', seedArg = '20261215'] = process.argv.slice(2);
const cases = Number(casesArg);
let state = Number(seedArg) >>> 0;

// mulberry32: small, seeded, reproducible.
function random() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const digits = (n) => Array.from({ length: n }, () => Math.floor(random() * 10)).join('');
const hexDigits = (n) =>
  Array.from({ length: n }, () => '0123456789ABCDEF'[Math.floor(random() * 16)]).join('');

let failures = 0;
function disagree(what, input, ours, theirs) {
  failures += 1;
  if (failures <= 20) {
    console.error(`DISAGREE ${what}\n  input:   ${input}\n  sgtin96: ${ours}\n  epc-tds: ${theirs}`);
  }
}

// Encode: our company number is UPC digits 1-6, the item number digits 7-11;
// GS1 pads them to 12 - P and P + 1 digits.
const encodeCount = Math.ceil(cases / 3);
for (let i = 0; i < encodeCount; i += 1) {
  const partition = 4 + (i % 3);
  const upc = digits(12);
  const serial = digits(9);
  const ours = execFileSync(binary, ['encode', '--partition', String(partition), upc, serial], {
    encoding: 'utf8',
  }).trim();
  const theirs = new tds.Sgtin96()
    .setFilter(1)
    .setPartition(partition)
    .setCompanyPrefix(String(Number(upc.slice(0, 6))).padStart(12 - partition, '0'))
    .setItemReference(String(Number(upc.slice(6, 11))).padStart(partition + 1, '0'))
    .setSerial(Number(serial))
    .toHexString();
  if (ours !== theirs) disagree('encode', `P=${partition} ${upc} ${serial}`, ours, theirs);
}

// Decode: random EPCs with header 30, partitions 0 to 6, in both cases.
const epcs = [];
for (let i = 0; epcs.length < cases; i += 1) {
  const epc = '30' + hexDigits(22);
  const partition = Number((BigInt('0x' + epc) >> 82n) & 7n);
  if (partition === 7) continue;
  epcs.push(epc);
}
for (const text of [epcs, epcs.map((e) => e.toLowerCase())]) {
  const run = spawnSync(binary, ['decode'], { input: text.join('\n') + '\n', encoding: 'utf8' });
  if (run.status !== 0) {
    disagree('decode run', '(all)', `exit ${run.status}: ${run.stderr}`, 'exit 0');
    break;
  }
  const lines = run.stdout.trimEnd().split('\n');
  text.forEach((epc, k) => {
    const [header, filter, partition, company, item, serial, urn] = (lines[k] || '').split('\t');
    const d = tds.valueOf(epc);
    const ours = [parseInt(header, 16), parseInt(filter, 2), Number(partition), BigInt(company),
                  BigInt(item), BigInt(serial)].join(' ');
    const theirs = [0x30, d.getFilter(), d.getPartition(), BigInt(d.getCompanyPrefix()),
                    BigInt(d.getItemReference()), BigInt(d.getSerial())].join(' ');
    if (ours !== theirs) disagree('decode', epc, ours, theirs);
    if (urn !== `${company}.${item}.${serial}`) disagree('urn', epc, urn, 'company.item.serial');
  });
}

const total = encodeCount + 2 * epcs.length;
if (failures > 0) {
  console.error(`${failures} of ${total} comparisons disagree`);
  process.exit(1);
}
console.log(`${total} comparisons agree with epc-tds`);
