// Reads a compiled Windows resource file (.res) and checks the executable's
// resources: version block, icon group of seven PNG images, manifest.
// Usage: node check_resources.mjs <file.res>
import { readFileSync } from 'node:fs';
import assert from 'node:assert/strict';

const RT_ICON = 3, RT_GROUP_ICON = 14, RT_VERSION = 16, RT_MANIFEST = 24;
const EN_US = 0x0409;

function parseRes(buf) {
  const entries = [];
  let off = 0;
  const readId = (pos) => {
    if (buf.readUInt16LE(pos) === 0xffff) return { id: buf.readUInt16LE(pos + 2), next: pos + 4 };
    let end = pos;
    while (buf.readUInt16LE(end) !== 0) end += 2;
    return { id: buf.toString('utf16le', pos, end), next: end + 2 };
  };
  while (off + 8 <= buf.length) {
    const dataSize = buf.readUInt32LE(off);
    const headerSize = buf.readUInt32LE(off + 4);
    const type = readId(off + 8);
    const name = readId(type.next);
    let pos = (name.next + 3) & ~3;
    pos += 4; // data version
    pos += 2; // memory flags
    const language = buf.readUInt16LE(pos);
    const data = buf.subarray(off + headerSize, off + headerSize + dataSize);
    if (!(dataSize === 0 && type.id === 0)) entries.push({ type: type.id, name: name.id, language, data });
    off = (off + headerSize + dataSize + 3) & ~3;
  }
  return entries;
}

const entries = parseRes(readFileSync(process.argv[2]));
const find = (type, name) => entries.filter((e) => e.type === type && (name === undefined || e.name === name));

for (const e of entries) assert.equal(e.language, EN_US, `resource ${e.type}/${e.name} is filed under English (US)`);

// Icon group 32512: seven square 32-bit PNG images, smallest first.
const groups = find(RT_GROUP_ICON);
assert.equal(groups.length, 1, 'one icon group');
assert.equal(groups[0].name, 32512, 'icon group id');
const g = groups[0].data;
assert.equal(g.readUInt16LE(2), 1, 'icon group type');
const count = g.readUInt16LE(4);
assert.equal(count, 7, 'seven icon images');
const sizes = [];
for (let i = 0; i < count; i += 1) {
  const at = 6 + i * 14;
  const width = g[at] || 256;
  const height = g[at + 1] || 256;
  assert.equal(width, height, 'square image');
  assert.equal(g.readUInt16LE(at + 6), 32, '32 bits per pixel');
  const iconId = g.readUInt16LE(at + 12);
  const [icon] = find(RT_ICON, iconId);
  assert.ok(icon, `icon image ${iconId} present`);
  const png = icon.data;
  assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'image is a PNG');
  assert.equal(png.readUInt32BE(16), width, 'PNG width matches');
  assert.equal(png.readUInt32BE(20), height, 'PNG height matches');
  assert.equal(png[24], 8, 'PNG bit depth 8');
  assert.equal(png[25], 6, 'PNG colour type RGBA');
  sizes.push(width);
}
assert.deepEqual(sizes, [16, 24, 32, 48, 64, 128, 256]);

// Version block.
const versions = find(RT_VERSION);
assert.equal(versions.length, 1, 'one version block');
const v = versions[0].data;
const sigAt = v.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe]));
assert.ok(sigAt > 0, 'fixed file info present');
const fixed = (i) => v.readUInt32LE(sigAt + 4 * i);
assert.equal(fixed(2), 0x00010001, 'file version 1.1');
assert.equal(fixed(3), 0x00000000, 'file version .0.0');
assert.equal(fixed(4), 0x00010001, 'product version 1.1');
assert.equal(fixed(5), 0x00000000, 'product version .0.0');
assert.equal(fixed(7), 0, 'no file flags');
assert.equal(fixed(8), 0x00040004, 'VOS_NT_WINDOWS32');
assert.equal(fixed(9), 1, 'VFT_APP');
const text = v.toString('utf16le');
assert.ok(text.includes('StringFileInfo') && text.includes('000004b0'), 'string table 000004b0');
for (const [key, value] of [
  ['CompanyName', 'tarkelo'],
  ['FileDescription', 'VELORANE'],
  ['FileVersion', '1.1.0'],
  ['ProductName', 'VELORANE'],
  ['ProductVersion', '1.1.0'],
]) {
  const re = new RegExp(`${key}\\0+${value.replace(/\./g, '\\.')}\\0`);
  assert.match(text, re, `${key} = ${value}`);
}
const translationAt = v.indexOf(Buffer.from('Translation\0', 'utf16le'));
assert.ok(translationAt > 0, 'translation entry');
const valueAt = (translationAt + Buffer.byteLength('Translation\0', 'utf16le') + 3) & ~3;
assert.equal(v.readUInt16LE(valueAt), 0, 'translation language 0');
assert.equal(v.readUInt16LE(valueAt + 2), 1200, 'translation code page 1200');

// Manifest 1: only the Common Controls 6 dependency.
const manifests = find(RT_MANIFEST);
assert.equal(manifests.length, 1, 'one manifest');
assert.equal(manifests[0].name, 1, 'manifest id');
const manifest = manifests[0].data.toString('utf8');
assert.match(manifest, /name="Microsoft\.Windows\.Common-Controls"/);
assert.match(manifest, /version="6\.0\.0\.0"/);
assert.match(manifest, /publicKeyToken="6595b64144ccf1df"/);
assert.match(manifest, /processorArchitecture="\*"/);
assert.match(manifest, /language="\*"/);
for (const absent of ['requestedExecutionLevel', 'dpiAware', 'supportedOS', 'trustInfo']) {
  assert.ok(!manifest.includes(absent), `manifest declares no ${absent}`);
}
assert.equal((manifest.match(/<dependentAssembly>/g) || []).length, 1, 'a single dependency');

console.log('resources: 1 passed, 0 failed');
