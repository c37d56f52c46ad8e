// The epc command line against two independent libraries, in a few processes:
// - epc-tds: random EPCs of every partition row of every scheme it has go
//   through `epc decode --format json` as one mixed stream; each tag URI must
//   be epc-tds's (up to its known departures from TDS 1.13), and
//   `epc convert --to hex` must take each tag URI back to the same hex;
// - digital-link.js: every Digital Link epc writes, there and for the same
//   EPCs made into '+' schemes, is valid GS1 Digital Link URI syntax with a
//   right check digit.
// Usage: node epc_cli.js EPC TDS_DRIVER [CASES_PER_OPTION] [SEED]
'use strict';
const { spawnSync } = require('child_process');
const tds = require('epc-tds');
const { DigitalLink } = require('digital-link.js');
const { ask, knownSchemes, layouts, drawer, explain } = require('./epc_layouts');

const [epc, driver, casesArg = '20', seedArg = '20261215'] = process.argv.slice(2);
const draw = drawer(seedArg);

let processes = 0;
// epc over `lines`, in three processes when they are many; standard output's
// lines, refusals left out.
function run(args, lines) {
  const out = [];
  const chunk = lines.length > 1000 ? Math.ceil(lines.length / 3) : lines.length || 1;
  for (let i = 0; i < lines.length; i += chunk) {
    processes += 1;
    const r = spawnSync(epc, args, { input: lines.slice(i, i + chunk).join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 28 });
    if (r.status !== 0 && r.status !== 1) throw new Error(`epc ${args.join(' ')} failed: ${r.stderr}`);
    out.push(...r.stdout.split('\n').slice(0, -1));
  }
  return out;
}

let comparisons = 0;
let failures = 0;
const deviations = {};
function disagree(what, ...details) {
  failures += 1;
  if (failures <= 20) console.error(`DISAGREE ${what}\n  ${details.join('\n  ')}`);
}
function theirs(f) {
  try {
    return String(f());
  } catch (e) {
    return `! ${e.constructor.name}`;
  }
}

const known = knownSchemes(tds);
const cases = [];
for (const { scheme, tokens } of layouts(driver)) {
  if (!known.has(scheme)) continue;
  for (let n = 0; n < Number(casesArg); n += 1) {
    const hex = draw(tokens);
    if (hex) cases.push({ scheme, hex });
  }
}
// One mixed stream, as a reader's log would be.
for (let i = cases.length - 1; i > 0; i -= 1) {
  const j = (i * 7919) % (i + 1);
  [cases[i], cases[j]] = [cases[j], cases[i]];
}

const decoded = new Map(run(['decode', '--format', 'json'], cases.map((c) => c.hex)).map((l) => {
  const record = JSON.parse(l);
  return [record.input, record];
}));
for (const c of cases) {
  comparisons += 1;
  const record = decoded.get(c.hex);
  const other = theirs(() => tds.valueOf(c.hex).toTagURI());
  if (!record) {
    disagree(`${c.scheme}: epc refused a valid EPC`, c.hex, other);
    continue;
  }
  if (record.scheme !== c.scheme) disagree('scheme', c.hex, record.scheme, c.scheme);
  if (record.tag_uri === other) continue;
  const why = explain(record.tag_uri, other);
  if (why) why.forEach((w) => { deviations[w] = (deviations[w] || 0) + 1; });
  else disagree(`${c.scheme} hex to tag URI`, c.hex, record.tag_uri, other);
}

// Back to hex from the tag URIs epc wrote.
const records = cases.map((c) => decoded.get(c.hex)).filter(Boolean);
const hexes = run(['convert', '--to', 'hex'], records.map((r) => r.tag_uri));
records.forEach((r, i) => {
  comparisons += 1;
  if (hexes[i] !== r.input) disagree('tag URI back to hex', r.tag_uri, hexes[i], r.input);
});

// Every Digital Link written: from the numbered schemes, and the same EPCs as '+' schemes.
const PLUS = { 'SGTIN-96': 'SGTIN+', 'SGTIN-198': 'SGTIN+', 'SSCC-96': 'SSCC+', 'SGLN-96': 'SGLN+', 'SGLN-195': 'SGLN+',
  'GRAI-96': 'GRAI+', 'GRAI-170': 'GRAI+', 'GIAI-96': 'GIAI+', 'GIAI-202': 'GIAI+', 'GSRN-96': 'GSRN+',
  'GSRNP-96': 'GSRNP+', 'GDTI-96': 'GDTI+', 'GDTI-174': 'GDTI+', 'SGCN-96': 'SGCN+' };
const links = records.map((r) => r.digital_link).filter(Boolean);
for (const [numbered, plus] of Object.entries(PLUS)) {
  const inputs = records.filter((r) => r.scheme === numbered).map((r) => r.input);
  if (!inputs.length) continue;
  links.push(...run(['encode', '--scheme', plus, '--to', 'digital-link'], inputs));
}
const CHECKED_KEYS = ['01', '00', '414', '8003', '8018', '8017', '253', '255'];
let refusedQuotes = 0;
for (const link of links) {
  comparisons += 1;
  // digital-link.js's grammar refuses %22 ("), which GS1 AI set 82 has (known).
  if (link.includes('%22')) {
    refusedQuotes += 1;
    continue;
  }
  const dl = DigitalLink(link);
  const key = Object.keys(dl.getIdentifier())[0];
  if (!dl.getValidationTrace().success || (CHECKED_KEYS.includes(key) && !dl.isCheckDigitValid())) {
    disagree('digital-link.js finds epc\'s Digital Link invalid', link);
  }
}

console.log(`${comparisons} comparisons (${cases.length} EPCs of ${new Set(cases.map((c) => c.scheme)).size} schemes, ` +
  `${links.length} Digital Links) in ${processes} epc processes, ${failures} disagreements, ` +
  `${refusedQuotes} Digital Links with %22 that digital-link.js refuses`);
for (const [rule, count] of Object.entries(deviations)) console.log(`  epc-tds deviation: ${rule}: ${count}`);
process.exit(failures ? 1 : 0);
