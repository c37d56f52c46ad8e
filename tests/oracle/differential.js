// Differential test: sgtin96 against epc-tds, an independent implementation of
// the GS1 Tag Data Standard (TDS), and against the TDS rules stated here.
// Usage: node differential.js SGTIN96 [CASES] [SEED]
//
// Every direction runs in a few processes: all EPCs go through one
// `sgtin96 decode` on standard input, all URIs through one `encode --uri`
// per filter, and GTINs and UPC-As as `encode --count` batches.
//
// Where epc-tds accepts what TDS forbids, TDS wins and the case is counted
// as a known deviation of epc-tds, not as a disagreement:
// - it decodes a company prefix of 10^L or more (for example 13 digits under
//   partition 0) into a URI with too many digits and a 15-digit "GTIN";
// - it fails with a TypeError rather than a refusal on partition 7;
// - its fromTagURI reads the numbers with parseInt, so it takes a serial
//   with leading zeros, or trailing letters, that TDS does not allow.
'use strict';
const { spawnSync } = require('child_process');
const tds = require('epc-tds');

const [binary, casesArg = '3000', seedArg = '20261215'] = process.argv.slice(2);
const cases = Number(casesArg);
const { random, below, digits } = require('./seeded')(seedArg);
// A uniform BigInt below `limit`.
function bigBelow(limit) {
  let value = 0n;
  for (let i = 0; i < 4; i += 1) value = (value << 16n) | BigInt(below(65536));
  return value % limit;
}

let processes = 0;
function run(args, input = '') {
  processes += 1;
  const r = spawnSync(binary, args, { input, encoding: 'utf8', maxBuffer: 1 << 28 });
  return { status: r.status, out: r.stdout.split('\n').slice(0, -1), err: r.stderr.split('\n').slice(0, -1) };
}

let comparisons = 0;
let failures = 0;
const deviations = {};
function expectSame(what, input, ours, theirs) {
  comparisons += 1;
  if (String(ours) === String(theirs)) return;
  failures += 1;
  if (failures <= 20) {
    console.error(`DISAGREE ${what}\n  input:   ${input}\n  sgtin96: ${ours}\n  expected: ${theirs}`);
  }
}
function epcTdsDeviates(rule) {
  deviations[rule] = (deviations[rule] || 0) + 1;
}

// TDS SGTIN-96 partition table: company prefix bits and digits, item
// reference bits and digits.
const PARTITIONS = [
  [40, 12, 4, 1], [37, 11, 7, 2], [34, 10, 10, 3], [30, 9, 14, 4],
  [27, 8, 17, 5], [24, 7, 20, 6], [20, 6, 24, 7],
];
const SGTIN96 = 0x30;
const LAST_SERIAL = (1n << 38n) - 1n;

function hexOf({ header, filter, partition, company, item, serial }) {
  const [companyBits, , itemBits] = PARTITIONS[partition] || [44, 0, 0];
  let v = BigInt(header);
  v = (v << 3n) | BigInt(filter);
  v = (v << 3n) | BigInt(partition);
  v = (v << BigInt(companyBits)) | company;
  v = (v << BigInt(itemBits)) | item;
  v = (v << 38n) | serial;
  return v.toString(16).toUpperCase().padStart(24, '0');
}

// Why TDS refuses these fields, or null.
function tdsRefusal({ header, partition, company, item }) {
  if (header !== SGTIN96) return 'header';
  if (partition === 7) return 'partition';
  const [, l, , k] = PARTITIONS[partition];
  if (company >= 10n ** BigInt(l)) return 'company prefix';
  if (item >= 10n ** BigInt(k)) return 'item reference';
  return null;
}
const REASONS = {
  header: /header [0-9A-F]{2} (is |is not an EPC header)/,
  partition: /partition 7 has no row/,
  'company prefix': /company prefix \d+ is longer than the \d+ digits partition \d allows/,
  'item reference': /item reference \d+ is longer than the \d+ digits? partition \d allows/,
};

function validFields(partition = below(7), filter = below(8)) {
  const [companyBits, l, itemBits, k] = PARTITIONS[partition];
  void companyBits; void itemBits;
  return {
    header: SGTIN96, filter, partition,
    company: bigBelow(10n ** BigInt(l)), item: bigBelow(10n ** BigInt(k)), serial: bigBelow(LAST_SERIAL + 1n),
  };
}

// A field just past what TDS allows, still within its bits.
function invalidFields(kind) {
  const f = validFields();
  const [companyBits, l, itemBits, k] = PARTITIONS[f.partition];
  if (kind === 'header') {
    const others = [0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x2c, 0x3f, 0x00, 0xff, below(256)];
    f.header = others[below(others.length)];
    if (f.header === SGTIN96) f.header = 0x31;
  } else if (kind === 'partition') {
    f.partition = 7;
    f.company = bigBelow(1n << 44n);
    f.item = 0n;
  } else if (kind === 'company prefix') {
    const min = 10n ** BigInt(l);
    f.company = min + bigBelow((1n << BigInt(companyBits)) - min);
  } else {
    const min = 10n ** BigInt(k);
    f.item = min + bigBelow((1n << BigInt(itemBits)) - min);
  }
  return f;
}

// The standard forms, as epc-tds gives them.
function theirForms(hex) {
  const e = tds.valueOf(hex);
  return [e.getFilter(), e.getPartition(), e.toIdURI(), e.toTagURI(), e.getGtin()].join(' ');
}

// 1. Vectors published in the TDS standard (section numbers as in TDS 1.6
//    to 2.x), through both implementations.
const TDS_VECTORS = [
  { section: 'Appendix E.1/E.2, SGTIN-96 encoding and decoding', hex: '3074257BF7194E4000001A85',
    gtin: '80614141123458', l: 7, serial: 6789,
    id: 'urn:epc:id:sgtin:0614141.812345.6789', tag: 'urn:epc:tag:sgtin-96:3.0614141.812345.6789' },
  { section: 'section 7.1.2, GTIN to SGTIN', hex: '3034257BF4625F8000000002',
    gtin: '10614141007346', l: 7, serial: 2,
    id: 'urn:epc:id:sgtin:0614141.100734.2', tag: 'urn:epc:tag:sgtin-96:1.0614141.100734.2' },
  { section: 'section 6.3.1, SGTIN pure identity URI', hex: '3074257BF46DB64000000190',
    gtin: '10614141123459', l: 7, serial: 400,
    id: 'urn:epc:id:sgtin:0614141.112345.400', tag: 'urn:epc:tag:sgtin-96:3.0614141.112345.400' },
];
{
  const decoded = run(['decode', ...TDS_VECTORS.map((v) => v.hex)]);
  const tagged = run(['encode', '--uri', ...TDS_VECTORS.map((v) => v.tag)]);
  TDS_VECTORS.forEach((v, i) => {
    const c = (decoded.out[i] || '').split('\t');
    expectSame(`TDS ${v.section}`, v.hex, [c[7], c[8], c[9]].join(' '), [v.id, v.tag, v.gtin].join(' '));
    expectSame(`TDS ${v.section} (epc-tds)`, v.hex, theirForms(v.hex).split(' ').slice(2).join(' '),
               [v.id, v.tag, v.gtin].join(' '));
    expectSame(`TDS ${v.section} tag URI`, v.tag, tagged.out[i], v.hex);
    const filter = tds.fromTagURI(v.tag).getFilter();
    const fromGtin = run(['encode', '-g', v.gtin, '-c', String(v.l), '--filter', String(filter),
                          String(v.serial)]);
    expectSame(`TDS ${v.section} GTIN`, v.gtin, fromGtin.out[0], v.hex);
  });
}

// 2. Decode: random EPCs of all partitions and filters, and ones TDS refuses
//    (other headers, partition 7, company prefix or item reference too long),
//    all through one process, in mixed case.
const KINDS = ['header', 'partition', 'company prefix', 'item reference'];
const decodeCases = Array.from({ length: cases }, (_, i) => {
  const fields = i % 5 === 4 ? invalidFields(KINDS[(i / 5) % 4 | 0]) : validFields(i % 7, (i / 7 | 0) % 8);
  const hex = hexOf(fields);
  return { fields, hex, text: i % 2 ? hex.toLowerCase() : hex };
});
{
  const r = run(['decode'], decodeCases.map((c) => c.text).join('\n') + '\n');
  const records = new Map(r.out.map((line) => [line.split('\t')[0], line.split('\t')]));
  const reports = new Map(r.err.map((line) => [Number((line.match(/^sgtin96: line (\d+): /) || [])[1]), line]));
  expectSame('decode exit status', '(all)', r.status, decodeCases.some((c) => tdsRefusal(c.fields)) ? 1 : 0);
  decodeCases.forEach((c, i) => {
    const refusal = tdsRefusal(c.fields);
    const record = records.get(c.text);
    const report = reports.get(i + 1) || '';
    if (refusal) {
      expectSame('decode refuses', c.text, record ? 'printed' : REASONS[refusal].test(report) || report, true);
      if (refusal === 'header') {
        const scheme = (() => { try { return tds.valueOf(c.hex).getType(); } catch (e) { return null; } })();
        if (scheme) expectSame('scheme named', c.text, report.includes(` is ${scheme};`), true);
      }
      if (refusal === 'company prefix') epcTdsDeviates('decodes a company prefix of 10^L or more');
      if (refusal === 'partition') epcTdsDeviates('throws a TypeError on partition 7');
      return;
    }
    if (!record) return expectSame('decode accepts', c.text, report, 'a record');
    const [, header, filter, partition, company, item, serial, id, tag, gtin, body] = record;
    expectSame('decode forms', c.text, [filter, partition, id, tag, gtin].join(' '), theirForms(c.hex));
    const f = c.fields;
    expectSame('decode fields', c.text, [header, filter, partition, BigInt(company), BigInt(item), serial].join(' '),
               ['30', f.filter, f.partition, f.company, f.item, f.serial].join(' '));
    expectSame('urn body', c.text, body, `${f.company}.${f.item}.${f.serial}`);
  });
}

// 3. Raw decode: any header, split the way the window splits, one process.
{
  const rawCases = decodeCases.filter((c) => c.fields.partition !== 7).slice(0, Math.ceil(cases / 3));
  const r = run(['decode', '--raw'], rawCases.map((c) => c.hex).join('\n'));
  expectSame('raw exit status', '(all)', r.status, 0);
  rawCases.forEach((c, i) => {
    const e = new tds.Sgtin96(c.hex);  // the SGTIN-96 layout, whatever the header
    const [, header, filter, partition, company, item, serial] = (r.out[i] || '').split('\t');
    expectSame('raw decode', c.hex,
               [parseInt(header, 16), parseInt(filter, 2), partition, company, item, serial].join(' '),
               [c.fields.header, e.getFilter(), e.getPartition(), e.getCompanyPrefix(), e.getItemReference(),
                e.getSerial()].join(' '));
  });
}

// 4. Encode from URIs made by epc-tds: tag URIs in one process, pure identity
//    URIs in one process per filter.
const valid = decodeCases.filter((c) => !tdsRefusal(c.fields));
{
  const r = run(['encode', '--uri', ...valid.map((c) => tds.valueOf(c.hex).toTagURI())]);
  valid.forEach((c, i) => expectSame('encode tag URI', c.hex, r.out[i], c.hex));
  for (let filter = 0; filter < 8; filter += 1) {
    const group = valid.filter((c) => c.fields.filter === filter);
    const g = run(['encode', '--filter', String(filter), '--uri', ...group.map((c) => tds.valueOf(c.hex).toIdURI())]);
    group.forEach((c, i) => expectSame('encode pure identity URI', c.hex, g.out[i], c.hex));
  }
}

// URIs TDS refuses: each is reported by name and the rest still encoded.
{
  const good = 'urn:epc:id:sgtin:0614141.812345.6789';
  const bad = [
    ['urn:epc:id:sgtin:0614141.812345.06789', 'serial with a leading zero'],
    ['urn:epc:id:sgtin:0614141.812345.6789x', 'serial with a letter'],
    ['urn:epc:id:sgtin:0614141.812345.274877906944', 'serial past the last'],
    ['urn:epc:id:sgtin:06141411.812345.6789', 'company and item of 14 digits'],
    ['urn:epc:id:sgtin:06141.81234567.6789', 'company prefix of 5 digits'],
    ['urn:epc:tag:sgtin-96:8.0614141.812345.6789', 'filter 8'],
    ['urn:epc:tag:sgtin-198:3.0614141.812345.6789', 'another scheme'],
  ];
  const r = run(['encode', '--uri', good, ...bad.map(([u]) => u), good]);
  expectSame('refused URIs exit status', '(all)', r.status, 1);
  expectSame('refused URIs leave the rest', '(all)', r.out.join(' '), ['3034257BF7194E4000001A85', '3034257BF7194E4000001A85'].join(' '));
  bad.forEach(([uri, why], i) => {
    expectSame(`refused URI: ${why}`, uri, (r.err[i] || '').includes(`'${uri}'`), true);
    if (uri.startsWith('urn:epc:tag:sgtin-96:')) {
      let accepted = false;
      try { tds.fromTagURI(uri).toHexString(); accepted = true; } catch (e) { /* refused too */ }
      if (accepted) epcTdsDeviates(`takes the tag URI with ${why}`);
    }
  });
  for (const [uri, why] of [['urn:epc:tag:sgtin-96:3.0614141.812345.06789', 'a serial with a leading zero'],
                            ['urn:epc:tag:sgtin-96:3.0614141.812345.6789x', 'a serial with a letter']]) {
    let accepted = false;
    try { tds.fromTagURI(uri).toHexString(); accepted = true; } catch (e) { /* refused too */ }
    const ours = run(['encode', '--uri', uri]);
    expectSame(`tag URI with ${why}`, uri, ours.status, 1);
    if (accepted) epcTdsDeviates(`takes a tag URI with ${why}`);
  }
}

// 5. Encode from GTINs made by epc-tds, as --count batches.
const BATCH = 64;
for (let b = 0; b < Math.ceil(cases / (3 * BATCH)); b += 1) {
  const c = valid[b % valid.length];
  const e = tds.valueOf(c.hex);
  const count = 1 + below(BATCH);
  const serial = c.fields.serial > LAST_SERIAL - BigInt(count) ? 0n : c.fields.serial;
  const l = PARTITIONS[c.fields.partition][1];
  const r = run(['encode', '--gtin', e.getGtin(), '-c', String(l), '--filter', String(c.fields.filter),
                 '--count', String(count), String(serial)]);
  for (let k = 0; k < count; k += 1) {
    const theirs = new tds.Sgtin96().setFilter(c.fields.filter).setPartition(c.fields.partition)
      .setGtin(e.getGtin()).setSerial(Number(serial) + k).toHexString();
    expectSame('encode GTIN', `${e.getGtin()} L=${l} serial ${serial}+${k}`, r.out[k], theirs);
  }
}

// 6. The UPC-A form, as --count batches, partitions 0 to 6: the company
//    number is UPC digits 1-6 and the item number digits 7-11, padded by GS1
//    to L and K digits. Where the item number needs more than K digits, TDS
//    (and epc-tds) refuse it, and so must sgtin96.
for (let b = 0; b < Math.ceil(cases / (3 * BATCH)); b += 1) {
  const partition = b % 7;
  const [, l, , k] = PARTITIONS[partition];
  // Small partitions get item numbers that fit their K digits now and then.
  const upc = digits(6) + (b % 2 ? digits(5) : '0'.repeat(5 - Math.min(k, 5)) + digits(Math.min(k, 5))) + digits(1);
  const serial = 100000000 + below(800000000);
  const count = 1 + below(BATCH);
  const r = run(['encode', '-p', String(partition), '--count', String(count), upc, String(serial)]);
  for (let n = 0; n < count; n += 1) {
    let theirs;
    try {
      theirs = new tds.Sgtin96().setFilter(1).setPartition(partition)
        .setCompanyPrefix(String(Number(upc.slice(0, 6))).padStart(l, '0'))
        .setItemReference(String(Number(upc.slice(6, 11))).padStart(k, '0'))
        .setSerial(serial + n).toHexString();
    } catch (e) {
      theirs = 'refused';
    }
    const ours = r.status === 0 ? r.out[n] : 'refused';
    expectSame('encode UPC-A', `P=${partition} ${upc} ${serial}+${n}`, ours, theirs);
  }
}

const notes = Object.entries(deviations).map(([rule, n]) => `  epc-tds ${rule}: ${n} cases (TDS followed)`);
if (notes.length) console.log(notes.join('\n'));
if (failures > 0) {
  console.error(`${failures} of ${comparisons} comparisons disagree (${processes} processes)`);
  process.exit(1);
}
console.log(`${comparisons} comparisons agree with epc-tds and TDS (${processes} processes)`);
