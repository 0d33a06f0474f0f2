// The border error of the shipped map, measured at generation time: places at a given
// distance from the border source's own zone borders (beside random border vertices, on
// both sides), with the zone geo-tz itself gives there. The generator's oracle test then
// looks them up on the map (TZM_BORDER_FILE). node near-borders.js <geo-tz folder>
// <distance in metres> <output file>
'use strict';
const fs = require('fs');
const path = require('path');
const root = path.resolve(process.argv[2]);
const metres = Number(process.argv[3]);
const req = (m) => require(path.join(root, 'node_modules', m));
const geobuf = req('geobuf');
const Pbf = req('pbf');
const geoTz = req('geo-tz/dist/find-1970.js');
const data = path.join(root, 'node_modules', 'geo-tz', 'data');
const index = JSON.parse(fs.readFileSync(path.join(data, 'timezones-1970.geojson.index.json')));
const fd = fs.openSync(path.join(data, 'timezones-1970.geojson.geo.dat'), 'r');
let seed = 777;
const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
const out = [];
function walk(node) {
  for (const k of ['a', 'b', 'c', 'd']) {
    const c = node[k];
    if (c === undefined || Array.isArray(c)) continue;
    if (c.pos >= 0 && c.len) {
      const bytes = Buffer.alloc(c.len);
      fs.readSync(fd, bytes, 0, c.len, c.pos);
      for (const f of geobuf.decode(new Pbf(bytes)).features) {
        const polygons = f.geometry.type === 'Polygon' ? [f.geometry.coordinates] : f.geometry.coordinates;
        for (const p of polygons) for (const r of p) {
          if (r.length < 3 || random() > 0.05) continue;
          const i = Math.floor(random() * (r.length - 1));
          const [x0, y0] = r[i], [x1, y1] = r[i + 1];
          const len = Math.hypot(x1 - x0, y1 - y0);
          if (len === 0) continue;
          const d = metres / 111320;
          const nx = -(y1 - y0) / len, ny = (x1 - x0) / len;
          const cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
          for (const s of [1, -1]) {
            const lon = cx + s * nx * d / Math.max(0.2, Math.cos(cy * Math.PI / 180)), lat = cy + s * ny * d;
            if (Math.abs(lat) > 89 || Math.abs(lon) > 179.9) continue;
            const z = geoTz.find(lat, lon);
            if (z.length === 1) out.push(`${lat.toFixed(6)} ${lon.toFixed(6)} ${z[0]}`);
          }
        }
      }
    } else {
      walk(c);
    }
  }
}
walk(index.lookup);
fs.writeFileSync(process.argv[4], out.join('\n') + '\n');
console.log(`${out.length} places at ${metres} m`);
