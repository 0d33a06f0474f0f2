// The border source of the time-zone map's export steps: the npm package geo-tz installed
// in a folder (its node_modules), its data set "timezones-1970" (a quadtree index and the
// geobuf features of its leaves), its own lookup, and a leaf's features decoded.
'use strict';
const fs = require('fs');
const path = require('path');

module.exports = function open(folder) {
  const root = path.resolve(folder);
  const req = (m) => require(path.join(root, 'node_modules', m));
  const geobuf = req('geobuf');
  const Pbf = req('pbf');
  const data = path.join(root, 'node_modules', 'geo-tz', 'data');
  const fd = fs.openSync(path.join(data, 'timezones-1970.geojson.geo.dat'), 'r');
  return {
    find: req('geo-tz/dist/find-1970.js').find,
    index: JSON.parse(fs.readFileSync(path.join(data, 'timezones-1970.geojson.index.json'))),
    version: JSON.parse(fs.readFileSync(path.join(root, 'node_modules', 'geo-tz', 'package.json'))).version,
    features(leaf) {
      const bytes = Buffer.alloc(leaf.len);
      fs.readSync(fd, bytes, 0, leaf.len, leaf.pos);
      return geobuf.decode(new Pbf(bytes)).features;
    },
  };
};
