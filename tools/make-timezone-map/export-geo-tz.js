// The border export step of the time-zone map generator. Reads the zone-border data set
// that the npm package geo-tz ships (a quadtree over the world whose leaves are either one
// zone, geobuf features clipped to the leaf, or open sea) and writes, into the output folder:
//   leaves.bin    every leaf in tree order: kind, bounds, and for feature leaves the zone
//                 and the rings of each feature, coordinates as 32-bit semicircles
//   interior.txt  places well inside a zone (centres of whole-zone leaves and of open-sea
//                 leaves away from the sea bands' edges): lat lon zone
//   border.txt    random places in leaves that zone borders or coasts cross, with geo-tz's
//                 own answer: lat lon zone
// Run by the generator's build step only (never by the normal build): node export-geo-tz.js
// <folder holding node_modules/geo-tz> <output folder>.
'use strict';
const fs = require('fs');
const path = require('path');
const source = require('./geo-tz-data.js')(process.argv[2]);
const out = path.resolve(process.argv[3]);
const index = source.index;
const geoTz = { find: source.find };

const semi = (deg) => Math.round((deg * 2147483648) / 180);
// One growing buffer: the data set has millions of coordinates.
let buffer = Buffer.alloc(1 << 24), used = 0;
const room = (n) => {
  if (used + n <= buffer.length) return;
  const bigger = Buffer.alloc(Math.max(buffer.length * 2, used + n));
  buffer.copy(bigger, 0, 0, used);
  buffer = bigger;
};
const u8 = (v) => { room(1); buffer.writeUInt8(v, used); used += 1; };
const u16 = (v) => { room(2); buffer.writeUInt16LE(v, used); used += 2; };
const u32 = (v) => { room(4); buffer.writeUInt32LE(v, used); used += 4; };
const i32 = (v) => { room(4); buffer.writeInt32LE(Math.max(-2147483648, Math.min(2147483647, v)), used); used += 4; };
const text = (t) => { const b = Buffer.from(t); room(b.length); b.copy(buffer, used); used += b.length; };

const names = index.timezones.slice();
for (let h = -12; h <= 12; ++h) names.push(h === 0 ? 'Etc/GMT' : 'Etc/GMT' + (h > 0 ? '-' : '+') + Math.abs(h));
const zoneOf = new Map(names.map((n, i) => [n, i]));

text('TZL1');
u32(names.length);
for (const n of names) { u8(n.length); text(n); }

// A small deterministic generator, so the same data gives the same samples.
let seed = 12345;
const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };

const interior = [];
const border = [];
let leafCount = 0, overlapping = 0;
const fmt = (x) => x.toFixed(6);

function leaf(kind, b) {
  ++leafCount;
  u8(kind);
  i32(semi(b.bottom)); i32(semi(b.left)); i32(semi(b.top)); i32(semi(b.right));
}

function walk(node, b, key) {
  for (const k of ['a', 'b', 'c', 'd']) {
    const q = { top: b.top, bottom: b.bottom, left: b.left, right: b.right };
    const midLat = (b.top + b.bottom) / 2, midLon = (b.left + b.right) / 2;
    if (k === 'a') { q.bottom = midLat; q.left = midLon; }
    if (k === 'b') { q.bottom = midLat; q.right = midLon; }
    if (k === 'c') { q.top = midLat; q.right = midLon; }
    if (k === 'd') { q.top = midLat; q.left = midLon; }
    const c = node[k];
    const cLat = (q.top + q.bottom) / 2, cLon = (q.left + q.right) / 2;
    if (c === undefined) {
      leaf(2, q);
      // Open sea: the band of its longitude, when the centre is away from the band edges.
      const band = Math.abs(((cLon + 7.5) % 15 + 15) % 15 - 7.5);
      if (band < 6.5 && Math.abs(cLat) < 85) {
        const z = geoTz.find(cLat, cLon);
        if (z.length === 1) interior.push([cLat, cLon, z[0], q.top - q.bottom]);
      }
    } else if (Array.isArray(c)) {
      leaf(0, q);
      if (c.length > 1) ++overlapping;
      u16(zoneOf.get(index.timezones[c[0]]));
      if (c.length === 1) interior.push([cLat, cLon, index.timezones[c[0]], q.top - q.bottom]);
    } else if (c.pos >= 0 && c.len) {
      leaf(1, q);
      const features = source.features(c);
      u32(features.length);
      for (const f of features) {
        u16(zoneOf.get(f.properties.tzid));
        const polygons = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
        const rings = [];
        for (const p of polygons) for (let r = 0; r < p.length; ++r) rings.push(p[r]);
        u32(rings.length);
        for (const r of rings) {
          u32(r.length);
          for (const [lon, lat] of r) { i32(semi(lat)); i32(semi(lon)); }
        }
      }
      for (let s = 0; s < 2; ++s) {
        const lat = q.bottom + (q.top - q.bottom) * random(), lon = q.left + (q.right - q.left) * random();
        const z = geoTz.find(lat, lon);
        if (z.length === 1) border.push([lat, lon, z[0]]);
      }
    } else {
      walk(c, q, key + k);
    }
  }
}

walk(index.lookup, { top: 89.9999, bottom: -89.9999, left: -179.9999, right: 179.9999 }, '');
fs.mkdirSync(out, { recursive: true });
fs.writeFileSync(path.join(out, 'leaves.bin'), buffer.subarray(0, used));
// Up to three places per zone, from its largest whole-zone leaves.
interior.sort((x, y) => (x[2] < y[2] ? -1 : x[2] > y[2] ? 1 : y[3] - x[3] || x[0] - y[0] || x[1] - y[1]));
const kept = [];
const per = new Map();
for (const p of interior) {
  const n = per.get(p[2]) || 0;
  if (n < 3) { kept.push(p); per.set(p[2], n + 1); }
}
fs.writeFileSync(path.join(out, 'interior.txt'), kept.map((p) => `${fmt(p[0])} ${fmt(p[1])} ${p[2]}`).join('\n') + '\n');
fs.writeFileSync(path.join(out, 'border.txt'), border.map((p) => `${fmt(p[0])} ${fmt(p[1])} ${p[2]}`).join('\n') + '\n');
fs.writeFileSync(path.join(out, 'source.txt'), `geo-tz ${source.version} timezones-1970\n`);
const missing = index.timezones.filter((z) => !per.has(z));
console.log(`leaves ${leafCount}, overlapping leaves ${overlapping}, interior ${kept.length}, border ${border.length}, zones without interior place: ${missing.length} ${missing.join(' ')}`);
