// The binary layouts of the EPC schemes epc-tds has, and random valid EPCs drawn from them: the
// one layout drawer of the oracle tests (schemes.js, epc_cli.js) and the benchmark against
// epc-tds; and epc-tds's known departures from TDS 1.13.
//
// The layouts are those the driver (tds_driver.cpp) prints from the generated tables, one option
// (partition row) a line: literal bits, integers within their range, numeric strings, 7-bit strings.
'use strict';
const { spawnSync } = require('child_process');
const seeded = require('./seeded');

// GS1 AI encodable character set 82 (TDS 1.13 Table A-1), which 7-bit fields take.
const CHARS82 = "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// The driver run once on `lines`; its output lines.
function ask(driver, lines) {
  const r = spawnSync(driver, [], { input: lines.join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 28 });
  if (r.status !== 0) throw new Error(`driver failed: ${r.stderr}`);
  return r.stdout.split('\n').slice(0, -1);
}

// The schemes epc-tds has, from the classes it exports (Sgtin96 is SGTIN-96).
function knownSchemes(tds) {
  return new Set(Object.keys(tds).filter((k) => /^[A-Z][a-z]+\d+$/.test(k))
    .map((k) => k.replace(/^([A-Za-z]+)(\d+)$/, (_, a, d) => `${a.toUpperCase()}-${d}`)));
}

// Every binary option of every scheme: { scheme, key, tokens }.
function layouts(driver) {
  return ask(driver, ['layouts']).filter((l) => l !== 'end').map((l) => {
    const [scheme, key, ...tokens] = l.split(' ');
    return { scheme, key, tokens };
  });
}

// draw(tokens): the hex of a random valid EPC of one layout (whole 16-bit words), or null for a
// layout of 6- or 8-bit strings, which no scheme of epc-tds has.
function drawer(seed) {
  const { below } = seeded(seed);
  function bigBetween(lo, hi) {
    // Ends of the range a quarter of the time: that is where partition faults live.
    const r = below(8);
    if (r === 0) return lo;
    if (r === 1) return hi;
    let v = 0n;
    for (let i = 0; i < 5; i += 1) v = (v << 16n) | BigInt(below(65536));
    return lo + (v % (hi - lo + 1n));
  }
  return function draw(tokens) {
    let bits = '';
    for (const t of tokens) {
      const [head, ...rest] = t.slice(1).split(':');
      if (t[0] === 'L') {
        bits += t.slice(1);
      } else if (t[0] === 'I') {
        bits += bigBetween(BigInt(rest[0]), BigInt(rest[1])).toString(2).padStart(Number(head), '0');
      } else if (t[0] === 'N') {
        // A numeric string: "1" and its digits, leading zeros kept.
        const most = rest[1].length - 1;
        let digits = '';
        const n = 1 + below(most);
        for (let i = 0; i < n; i += 1) digits += String(below(10));
        let v = BigInt('1' + digits);
        if (v > BigInt(rest[1])) v = BigInt('1' + digits.slice(1));
        bits += v.toString(2).padStart(Number(head), '0');
      } else if (t[0] === 'S') {
        const n = 1 + below(Number(rest[0]));
        let s = '';
        for (let i = 0; i < n; i += 1) s += CHARS82[below(CHARS82.length)].charCodeAt(0).toString(2).padStart(7, '0');
        bits += s.padEnd(Number(head), '0');
      } else {
        return null;
      }
    }
    bits = bits.padEnd(Math.ceil(bits.length / 16) * 16, '0');
    let hex = '';
    for (let i = 0; i < bits.length; i += 4) hex += parseInt(bits.slice(i, i + 4), 2).toString(16).toUpperCase();
    return hex;
  };
}

// epc-tds's departures from TDS 1.13, each as the change that turns our text into its text.
const DEPARTURES = [
  // Section 14.4.3: a reference of no digits (partition 0 of GDTI, GRAI, SGLN, ...) is empty.
  ['a reference of no digits written as 0', (uri) => uri.replace('..', '.0.')],
  // Table A-1: " % & / < > ? are written %22 %25 %26 %2F %3C %3E %3F in a URI.
  ['string characters written without their URI escapes', (uri) => unescape(uri)],
  // The GSRN coding tables: the service reference keeps its 17 - L digits, leading zeros too.
  ['GSRN service reference without its leading zeros',
    (uri) => uri.replace(/^(urn:epc:tag:gsrnp?-96:\d\.\d+\.)0+(\d)/, '$1$2')],
];
// The departures that explain why epc-tds's `theirs` differs from `ours`, or null.
function explain(ours, other, write = (t) => t) {
  for (let mask = 1; mask < 1 << DEPARTURES.length; mask += 1) {
    const used = DEPARTURES.filter((_, i) => mask & (1 << i));
    const changed = used.reduce((t, [, change]) => change(t), ours);
    if (changed !== ours && write(changed) === other) return used.map(([name]) => name);
  }
  return null;
}

// `perScheme` random EPCs of every scheme epc-tds has, spread over its partition rows and
// shuffled together as a reader's log would mix them: [{ scheme, hex }].
function mixedStream(tds, driver, perScheme, seed) {
  const known = knownSchemes(tds);
  const draw = drawer(seed);
  const rows = {};
  for (const { scheme, tokens } of layouts(driver)) {
    if (known.has(scheme)) (rows[scheme] = rows[scheme] || []).push(tokens);
  }
  const stream = [];
  for (const [scheme, options] of Object.entries(rows)) {
    for (let n = 0; n < perScheme; n += 1) {
      const hex = draw(options[n % options.length]);
      if (hex) stream.push({ scheme, hex });
    }
  }
  const { below } = seeded(Number(seed) ^ 0x5eed);
  for (let i = stream.length - 1; i > 0; i -= 1) {
    const j = below(i + 1);
    [stream[i], stream[j]] = [stream[j], stream[i]];
  }
  return stream;
}

module.exports = { ask, knownSchemes, layouts, drawer, explain, mixedStream };
