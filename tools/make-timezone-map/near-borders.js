// The border error of the shipped map, measured at generation time: places at a given
// distance from the border source's own zone borders (beside random border vertices, on
// both sides), with the zone geo-tz itself gives there. The generator's oracle test then
// looks them up on the map (TZM_BORDER_FILE). node near-borders.js <geo-tz folder>
// <distance in metres> <output file>
'use strict';
const fs = require('fs');
const source = require('./geo-tz-data.js')(process.argv[2]);
const metres = Number(process.argv[3]);

let seed = 777;
const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
const out = [];
function walk(node) {
  for (const k of ['a', 'b', 'c', 'd']) {
    const c = node[k];
    if (c === undefined || Array.isArray(c)) continue;
    if (c.pos >= 0 && c.len) {
      for (const f of source.features(c)) {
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
            const z = source.find(lat, lon);
            if (z.length === 1) out.push(`${lat.toFixed(6)} ${lon.toFixed(6)} ${z[0]}`);
          }
        }
      }
    } else {
      walk(c);
    }
  }
}
walk(source.index.lookup);
fs.writeFileSync(process.argv[4], out.join('\n') + '\n');
console.log(`${out.length} places at ${metres} m`);
