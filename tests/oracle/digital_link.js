// Oracle test: the GS1 Digital Link URIs the codec writes against
// digital-link.js, an independent implementation of GS1 Digital Link URI
// Syntax 1.x. For a table of AI lists and random ones:
// - digital-link.js finds each URI the codec writes valid, and reads from it
//   the primary key, key qualifiers and attributes of the list;
// - the codec reads the same list back from its URI, and from the URI
//   digital-link.js writes for the list;
// - the list as a '++' EPC (TDS 2.3) on a host of its own writes the Digital Link that
//   digital-link.js writes for that host, which it finds valid.
// Usage: node digital_link.js DRIVER [CASES] [SEED]
'use strict';
const { spawnSync } = require('child_process');
const { DigitalLink } = require('digital-link.js');

const [driver, casesArg = '400', seedArg = '20261215'] = process.argv.slice(2);
const { below, digits } = require('./seeded')(seedArg);
const pick = (a) => a[below(a.length)];
function withCheckDigit(body) {
  let sum = 0;
  for (let i = 0; i < body.length; i += 1) sum += Number(body[i]) * ((body.length - i) % 2 ? 3 : 1);
  return body + ((10 - (sum % 10)) % 10);
}
// GS1 AI encodable character set 82.
const SET82 = '!"%&\'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz';
const text = (max, alphabet = SET82) =>
  Array.from({ length: 1 + below(max) }, () => alphabet[below(alphabet.length)]).join('');
const date = () => `${digits(2)}${String(1 + below(12)).padStart(2, '0')}${String(1 + below(28)).padStart(2, '0')}`;

// Primary keys with their qualifiers in path order.
const KEYS = {
  '01': { value: () => withCheckDigit(digits(13)), qualifiers: { 22: () => text(20), 10: () => text(20), 21: () => text(20) } },
  '00': { value: () => withCheckDigit(digits(17)), qualifiers: {} },
  414: { value: () => withCheckDigit(digits(12)), qualifiers: { 254: () => text(20) } },
  8003: { value: () => `0${withCheckDigit(digits(12))}${below(2) ? text(16) : ''}`, qualifiers: {} },
  8004: { value: () => digits(7) + text(10), qualifiers: {} },
  253: { value: () => withCheckDigit(digits(12)) + text(17), qualifiers: {} },
  8018: { value: () => withCheckDigit(digits(17)), qualifiers: { 8019: () => digits(1 + below(10)) } },
  8017: { value: () => withCheckDigit(digits(17)), qualifiers: { 8019: () => digits(1 + below(10)) } },
  255: { value: () => withCheckDigit(digits(12)) + digits(below(13)), qualifiers: {} },
  8010: { value: () => digits(7) + text(10, '#-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'), qualifiers: { 8011: () => digits(1 + below(12)) } },
  8006: { value: () => withCheckDigit(digits(13)) + '0102', qualifiers: { 22: () => text(20), 10: () => text(20), 21: () => text(20) } },
};
const ATTRIBUTES = { 17: date, 11: date, 3103: () => digits(6), 7003: () => `${date()}1230`, 4307: () => 'FR', 90: () => text(30) };

const table = [
  [['01', '09506000134352'], ['21', '6789']],
  [['01', '09506000134352'], ['22', '2A'], ['10', 'L&T/1'], ['21', 'S(1)'], ['17', '250101'], ['3103', '001250']],
  [['00', '106141411234567897'], ['90', 'PO"1!+']],
  [['414', '9521141000014'], ['254', 'A.b_c-']],
  [['8003', '09521141000014A'], ['4307', 'FR']],
  [['8010', '0614141#A/1'], ['8011', '12']],
  [['8018', '106141411234567897'], ['8019', '7']],
];
const lists = [...table];
for (let i = 0; i < Number(casesArg); i += 1) {
  const key = pick(Object.keys(KEYS));
  const list = [[key, KEYS[key].value()]];
  for (const [q, make] of Object.entries(KEYS[key].qualifiers)) if (below(2)) list.push([q, make()]);
  for (const [a, make] of Object.entries(ATTRIBUTES)) if (below(3) === 0) list.push([a, make()]);
  lists.push(list);
}

const elementString = (list) => list.map(([ai, v]) => `(${ai})${v.replace(/\(/g, '\\(')}`).join('');
function run(mode, lines) {
  const r = spawnSync(driver, [mode], { input: lines.join('\n') + '\n', encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(`${driver} ${mode} failed: ${r.stderr}`);
  return r.stdout.split('\n').slice(0, -1);
}
const asObject = (list) => Object.fromEntries(list);
// Percent-encodes all but A-Z a-z 0-9 - . _ ~, as GS1 Digital Link needs.
const encode = (v) => encodeURIComponent(v).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
const decodeAll = (o) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, decodeURIComponent(v)]));
const same = (a, b) => JSON.stringify(Object.entries(a).sort()) === JSON.stringify(Object.entries(b).sort());

let failures = 0;
let deviations = 0;
// The primary keys whose check digit digital-link.js verifies.
const CHECKED_KEYS = ['01', '00', '414', '8003', '8018', '253', '255'];
function fail(what, ...details) {
  failures += 1;
  if (failures <= 20) console.error(`DISAGREE ${what}\n  ${details.join('\n  ')}`);
}

const ours = run('write', lists.map(elementString));
const oursParsed = run('parse', ours);
const theirs = lists.map((list) => {
  const [[key, value], ...rest] = list;
  const qualifiers = Object.keys(KEYS[key].qualifiers);
  return DigitalLink({
    domain: 'https://id.gs1.org',
    identifier: { [key]: encode(value) },
    keyQualifiers: asObject(rest.filter(([ai]) => qualifiers.includes(ai)).map(([ai, v]) => [ai, encode(v)])),
    attributes: asObject(rest.filter(([ai]) => !qualifiers.includes(ai)).map(([ai, v]) => [ai, encode(v)])),
    sortKeyQualifiers: true,
  }).toWebUriString();
});
const theirsParsed = run('parse', theirs);

lists.forEach((list, i) => {
  const expected = asObject(list);
  if (ours[i].startsWith('REFUSED')) {
    fail('codec refused a valid list', elementString(list), ours[i]);
    return;
  }
  const dl = DigitalLink(ours[i]);
  if (ours[i] !== theirs[i]) fail('the URIs differ', ours[i], theirs[i]);
  // Known: its grammar refuses %22 ("), which GS1 AI set 82 has and RFC 3986
  // requires encoded; its isValid() is false for every primary key without a
  // check digit (8004, 8006, 8010, 8017 ...), so the grammar and the check
  // digit are asked apart.
  const key = list[0][0];
  if (ours[i].includes('%22')) {
    deviations += 1;
  } else if (!dl.getValidationTrace().success || (CHECKED_KEYS.includes(key) && !dl.isCheckDigitValid())) {
    fail('digital-link.js finds our URI invalid', ours[i]);
  }
  const read = decodeAll({ ...dl.getIdentifier(), ...dl.getKeyQualifiers(), ...dl.getAttributes() });
  if (!same(read, expected)) fail('digital-link.js reads our URI otherwise', ours[i], JSON.stringify(read), JSON.stringify(expected));
  for (const [what, parsed] of [['our URI', oursParsed[i]], [`their URI ${theirs[i]}`, theirsParsed[i]]]) {
    if (parsed.startsWith('REFUSED') || !same(JSON.parse(parsed), expected)) {
      fail(`codec reads ${what} otherwise`, ours[i], parsed, JSON.stringify(expected));
    }
  }
});
// The same lists as '++' EPCs, each on one of these hosts (7-bit with Table A and B pieces, and
// URN Code 40's upper case). A '++' EPC holds no more than an EPC bank's 512 bits, and a GRAI,
// GDTI or GCN only with its serial: the lists it refuses are counted, and must be few.
const HOSTED = { '01': 'SGTIN++', '00': 'SSCC++', 414: 'SGLN++', 8003: 'GRAI++', 8004: 'GIAI++',
  253: 'GDTI++', 8018: 'GSRN++', 8017: 'GSRNP++', 255: 'SGCN++', 8010: 'CPI++', 8006: 'ITIP++' };
const HOSTS = ['id.example.com', 'www.brand.co.uk', 'SHOP.EXAMPLE.DE', 'a-b.example.org:8443'];
const hostOf = (i) => HOSTS[i % HOSTS.length];
const hosted = run('hosted', lists.map((list, i) => `${HOSTED[list[0][0]]} ${hostOf(i)} ${elementString(list)}`));
let refusedHosted = 0;
lists.forEach((list, i) => {
  if (hosted[i].startsWith('REFUSED')) {
    refusedHosted += 1;
    return;
  }
  const [[key, value], ...rest] = list;
  const qualifiers = Object.keys(KEYS[key].qualifiers);
  const theirs = DigitalLink({
    domain: `https://${hostOf(i)}`,
    identifier: { [key]: encode(value) },
    keyQualifiers: asObject(rest.filter(([ai]) => qualifiers.includes(ai)).map(([ai, v]) => [ai, encode(v)])),
    attributes: asObject(rest.filter(([ai]) => !qualifiers.includes(ai)).map(([ai, v]) => [ai, encode(v)])),
    sortKeyQualifiers: true,
  }).toWebUriString();
  if (hosted[i] !== theirs) fail(`the '++' URIs differ`, hosted[i], theirs);
  if (!hosted[i].includes('%22') && !DigitalLink(hosted[i]).getValidationTrace().success) {
    fail(`digital-link.js finds our '++' URI invalid`, hosted[i]);
  }
});
if (refusedHosted * 2 > lists.length) fail(`${refusedHosted} of ${lists.length} lists refused as '++' EPCs`);
console.log(`${lists.length} lists, ${failures} disagreements, ${deviations} URIs with %22 that digital-link.js refuses, ${refusedHosted} lists too long or without a serial for a '++' EPC`);
process.exit(failures === 0 ? 0 : 1);
