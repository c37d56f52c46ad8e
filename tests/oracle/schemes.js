// Differential test of the EPC schemes (codec/tds/epc.h) against epc-tds, an independent
// implementation of the GS1 Tag Data Standard, for the schemes it has.
// Usage: node schemes.js TDS_DRIVER [CASES_PER_OPTION] [SEED]
//
// Random binary EPCs are drawn from every partition row of every scheme (the layouts the driver
// prints from the generated tables: literal bits, integers within their range, numeric strings,
// 7-bit strings), then both sides decode each to a tag URI and encode each tag URI back to hex.
// Where epc-tds departs from TDS 1.13, TDS wins and the case is counted as its deviation.
'use strict';
const tds = require('epc-tds');
const { ask: askDriver, knownSchemes, layouts: readLayouts, drawer, explain } = require('./epc_layouts');

const [driver, casesArg = '40', seedArg = '20191101'] = process.argv.slice(2);
const cases = Number(casesArg);
const draw = drawer(seedArg);

let processes = 0;
function ask(lines) {
  processes += 1;
  return askDriver(driver, lines);
}
// A few processes rather than one per case.
function askAll(lines) {
  const out = [];
  const chunk = Math.ceil(lines.length / 3) || 1;
  for (let i = 0; i < lines.length; i += chunk) out.push(...ask(lines.slice(i, i + chunk)));
  return out;
}

const known = knownSchemes(tds);
processes += 1;
const layouts = readLayouts(driver);

let comparisons = 0;
let failures = 0;
const deviations = {};
function disagree(what, input, ours, theirs) {
  failures += 1;
  if (failures <= 20) console.error(`DISAGREE ${what}\n  input:    ${input}\n  ours:     ${ours}\n  epc-tds:  ${theirs}`);
}
function deviates(rule) {
  deviations[rule] = (deviations[rule] || 0) + 1;
}
function theirs(f) {
  try {
    return String(f());
  } catch (e) {
    return `! ${e.constructor.name}`;
  }
}

const cases_ = [];
for (const { scheme, tokens } of layouts) {
  if (!known.has(scheme)) continue;
  for (let n = 0; n < cases; n += 1) {
    const hex = draw(tokens);
    if (hex) cases_.push({ scheme, hex, tokens });
  }
}

// Binary to tag URI.
const uris = askAll(cases_.map((c) => `hex ${c.hex}`));
cases_.forEach((c, i) => {
  comparisons += 1;
  const ours = uris[i];
  const other = theirs(() => tds.valueOf(c.hex).toTagURI());
  if (ours === other) return;
  const why = explain(ours, other);
  if (why) return why.forEach(deviates);
  disagree(`${c.scheme} hex to tag URI`, c.hex, ours, other);
});

// Tag URI to binary.
const good = cases_.map((c, i) => ({ ...c, uri: uris[i] })).filter((c) => !c.uri.startsWith('!'));
const hexes = askAll(good.map((c) => `tag ${c.uri}`));
good.forEach((c, i) => {
  comparisons += 1;
  if (hexes[i] !== c.hex) disagree(`${c.scheme} our own round trip`, c.uri, hexes[i], c.hex);
  // epc-tds writes ceil(bits / 4) digits; tags store whole 16-bit words.
  const words = (h) => (h.startsWith('!') ? h : h.padEnd(Math.ceil(h.length / 4) * 4, '0'));
  const read = (t) => theirs(() => words(tds.fromTagURI(t).toHexString().toUpperCase()));
  const other = read(c.uri);
  if (other === hexes[i]) return;
  // TDS 1.13 Table A-1 lets '.' and ':' stand unescaped in a string; epc-tds splits the URI
  // there. The string follows as many dots as the layout has integers before it.
  const before = c.tokens.slice(0, c.tokens.findIndex((t) => t[0] === 'S')).filter((t) => t[0] === 'I');
  const string = c.tokens.some((t) => t[0] === 'S') ? c.uri.split('.').slice(before.length).join('.') : '';
  if (/[.:]/.test(string)) return deviates("a '.' or ':' in a string taken for a separator (read)");
  // Section 14.3.6: an SGCN serial keeps its leading zeros behind a prepended 1; epc-tds reads
  // the serial as a number first.
  if (/^urn:epc:tag:sgcn-96:.*\.0\d*$/.test(c.uri)) return deviates('SGCN serial without its leading zeros (read)');
  // Reading: epc-tds takes its own writing of the URI.
  const why = explain(c.uri, hexes[i], read);
  if (why) return why.forEach((w) => deviates(`${w} (read)`));
  disagree(`${c.scheme} tag URI to hex`, c.uri, hexes[i], other);
});

// Odd-length hex, which epc-tds reads as if it had another digit, and partition 7.
for (const hex of ['3074257BF7194E4000001A8', '307C257BF7194E4000001A85']) {
  comparisons += 1;
  const ours = askAll([`hex ${hex}`])[0];
  const other = theirs(() => tds.valueOf(hex).toTagURI());
  if (!ours.startsWith('!')) disagree('a hex TDS refuses', hex, ours, other);
  else if (!other.startsWith('!')) deviates(hex.length % 2 ? 'odd-length hex accepted' : 'partition 7 accepted');
}

console.log(`${comparisons} comparisons over ${new Set(cases_.map((c) => c.scheme)).size} schemes in ${processes} driver processes, ${failures} disagreements`);
for (const [rule, count] of Object.entries(deviations)) console.log(`  epc-tds deviation: ${rule}: ${count}`);
process.exit(failures ? 1 : 0);
