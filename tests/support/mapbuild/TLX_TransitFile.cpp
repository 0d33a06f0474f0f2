/*
 * Turns a File_t model into the bytes of a transit file and supplies sample models for it. Build
 * encodes the records section by section, so that the label, line, strand and schedule offsets
 * which later records refer to are already in the shared Layout_t. Segment lists are encoded
 * before the stops because a stop record holds the index of its list, and the map table follows
 * because it needs the record sizes. The header is filled last, from the section sizes, and its
 * placement order has to match the order in which the sections are appended. SampleTimetable makes
 * one model, which SampleFiles encodes with two sets of field widths.
 */
#include "TLX_TransitFile.h"

#include <algorithm>
#include <cstring>

namespace tlx::mapbuild::transit {

namespace tlx_transit_file {

// Writes the low width bytes of v, lowest byte first, over bytes that already exist. The caller
// must have sized b to at least at + width; higher bits of v are dropped.
void PutAt(Bytes& b, std::size_t at, uint64_t v, unsigned width) {
  for (unsigned i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Grows the buffer first, then fills the new tail: 0x1234 with width 2 appends 34 12.
void Le(Bytes& b, uint64_t v, unsigned width) {
  b.resize(b.size() + width);
  PutAt(b, b.size() - width, v, width);
}
// A layout word stores each width as two bits holding the width minus one, so the result is 1 to
// 4. For example, 0x5 gives 2 bytes at shift 0 and 2 at shift 2.
unsigned W(uint32_t layout, unsigned shift) { return ((layout >> shift) & 3u) + 1; }

// The engine's variable-size length field.
void VarSize(Bytes& b, uint32_t v) {
  // The lowest set bit of the first byte tells a reader the length: bit 0 means one byte, bit 1
  // two, bit 2 three. For 200 the first byte is (200 & 0x3F) << 2 | 2 = 0x22 and the second is 200
  // >> 6 = 3; 8 + 3 * 64 gives 200 again.
  if (v < 0x80u) {
    b.push_back(static_cast<uint8_t>(v << 1 | 1));
  } else if (v < 0x4000u) {
    b.push_back(static_cast<uint8_t>((v & 0x3Fu) << 2 | 2));
    Le(b, v >> 6, 1);
  } else if (v < 0x200000u) {
    b.push_back(static_cast<uint8_t>((v & 0x1Fu) << 3 | 4));
    Le(b, v >> 5, 2);
  } else {
    // All three low bits clear marks the four-byte form. It holds 5 + 24 = 29 bits of the value,
    // and bits above that are lost.
    b.push_back(static_cast<uint8_t>((v & 0x1Fu) << 3));
    Le(b, v >> 5, 3);
  }
}

// An index past the end, kNone included, yields 0 instead of reading outside the vector.
uint32_t At(std::vector<uint32_t> const& refs, uint32_t index) { return index < refs.size() ? refs[index] : 0; }

void Names(Bytes& b, std::vector<Name_t> const& names, unsigned width, std::vector<uint32_t> const& labels) {
  // The size field counts bytes, not names: three names with 2-byte label offsets give 3 * (2 + 1)
  // = 9.
  VarSize(b, static_cast<uint32_t>(names.size() * (width + 1)));
  for (Name_t const& n : names) {
    b.push_back(n.language);
    Le(b, At(labels, n.label), width);
  }
}

// Appends records to a section, recording each one's offset.
template <typename T, typename F>
Bytes Section(std::vector<T> const& items, std::vector<uint32_t>* offsets, F&& write) {
  Bytes out;
  offsets->clear();
  for (T const& item : items) {
    // Taken before the record is written, so it is the record's start; offset i belongs to item i,
    // and the first is 0.
    offsets->push_back(static_cast<uint32_t>(out.size()));
    write(out, item);
  }
  return out;
}

Bytes ScheduleRecord(Schedule_t const& s) {
  Bytes b;
  // Bit 0 announces intervals and bit 1 groups. A kind that is absent gets no count byte below, so
  // the flags must agree with the two tests that follow.
  b.push_back(static_cast<uint8_t>((s.intervals.empty() ? 0 : 1) | (s.groups.empty() ? 0 : 2)));
  b.push_back(s.days);
  if (!s.intervals.empty()) b.push_back(static_cast<uint8_t>(s.intervals.size()));
  if (!s.groups.empty()) b.push_back(static_cast<uint8_t>(s.groups.size()));
  for (Interval_t const& iv : s.intervals) {
    b.push_back(iv.days);
    // Packs start into bits 0-10, count into bits 11-21 and period from bit 22 up, which leaves 10
    // bits for the period. Start 360, count 12, period 10 becomes 0x02806168, written as 68 61 80
    // 02.
    Le(b, uint32_t{iv.start & 0x7FFu} | uint32_t{iv.count & 0x7FFu} << 11 | uint32_t{iv.period} << 22, 4);
  }
  if (s.groups.empty()) return b;
  // The groups go into their own buffer because their total byte size has to be written in front
  // of them.
  Bytes g;
  for (Group_t const& group : s.groups) {
    g.push_back(group.days);
    g.push_back(static_cast<uint8_t>(group.times.size()));
    std::size_t k = 0;
    for (; k + 1 < group.times.size(); k += 2) {
      uint32_t const a = group.times[k], c = group.times[k + 1];
      // Two times share three bytes, 12 bits each, high bits first: 365 (0x16D) and 380 (0x17C)
      // become 16 D1 7C.
      g.push_back(static_cast<uint8_t>(a >> 4));
      g.push_back(static_cast<uint8_t>((a & 0xFu) << 4 | (c >> 8 & 0xFu)));
      g.push_back(static_cast<uint8_t>(c));
    }
    // With an odd number of times the last one stands alone in two bytes, low byte first, unlike
    // the pairs: 425 becomes A9 01.
    if (k < group.times.size()) Le(g, group.times[k], 2);
  }
  VarSize(b, static_cast<uint32_t>(g.size()));
  b.insert(b.end(), g.begin(), g.end());
  return b;
}

// A segment list, aligned to the unit; the list's index (offset / unit + 1), 0 for none.
uint32_t SegmentList(Bytes& section, std::vector<Segment_t> const& list, bool empty_list, File_t const& f, uint16_t unit,
                     std::vector<uint32_t> const& strands, std::vector<uint32_t> const& schedules) {
  // A stop without segments normally gets no list at all; empty_list asks for a real list that
  // holds just a terminating record.
  if (list.empty() && !empty_list) return 0;
  unit = std::max<uint16_t>(unit, 1);
  while (section.size() % unit != 0) section.push_back(0);
  // Adding 1 keeps 0 free for "no list". With unit 4 and 9 bytes present, padding brings the
  // section to 12 and the index is 12 / 4 + 1 = 4.
  uint32_t const index = static_cast<uint32_t>(section.size() / unit + 1);
  uint32_t const L = f.segmentLayout;
  auto const record = [&](Segment_t const& s, bool last) {
    // Bit 3 marks the end of a list. It is cleared from the caller's flags first, so that a stray
    // bit in the model cannot cut a list short.
    section.push_back(static_cast<uint8_t>((s.flags & ~8u) | (last ? 8u : 0u)));
    // Targets are stored one higher than the model's index, since 0 stands for no target.
    Le(section, s.target == kNone ? 0 : s.target + 1, W(L, 0));
    Le(section, s.strand == kNone ? 0 : At(strands, s.strand), W(L, 7));
    section.push_back(s.mode);
    Le(section, s.value, W(L, 2));
    Le(section, s.schedule == kNone ? 0 : At(schedules, s.schedule), W(L, 5));
  };
  if (empty_list) {
    // Here the contents of list are ignored: kNone makes the target 0, and the same record carries
    // the end bit.
    Segment_t end;
    end.target = kNone;
    record(end, true);
    return index;
  }
  for (std::size_t i = 0; i < list.size(); ++i) record(list[i], i + 1 == list.size());
  return index;
}

}  // namespace tlx_transit_file

namespace ttf = tlx_transit_file;

Bytes Build(File_t const& f, Layout_t* layout) {
  Layout_t own;
  // Callers that don't want the layout still need one here, because the record writers read
  // offsets back from it. Resetting it drops anything left from an earlier build.
  Layout_t& lay = layout != nullptr ? *layout : own;
  lay = Layout_t();
  unsigned const nameW = ttf::W(f.nameLayout, 0);
  // Labels, systems, companies, lines and strands, each after what it refers to. A system's
  // record size does not depend on its values: the first pass gives the offsets.
  Bytes labels = ttf::Section(f.labels, &lay.labelRefs, [&](Bytes& b, std::string const& text) {
    // The length counts the text bytes and is written unmasked; just the characters are combined
    // with labelMask.
    ttf::Le(b, text.size(), ttf::W(f.nameLayout, 2));
    for (char c : text) b.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) ^ f.labelMask));
  });
  auto const system = [&](Bytes& b, System_t const& s) {
    b.push_back(s.extra != kNone ? 1 : 0);
    ttf::Names(b, s.names, nameW, lay.labelRefs);
    if (s.extra != kNone) ttf::Le(b, ttf::At(lay.systemRefs, s.extra), ttf::W(f.systemRefLayout, 0));
  };
  ttf::Section(f.systems, &lay.systemRefs, system);
  Bytes systems = ttf::Section(f.systems, &lay.systemRefs, system);
  Bytes companies = ttf::Section(f.companies, &lay.companyRefs, [&](Bytes& b, Company_t const& c) {
    b.push_back(c.hasMore ? 1 : 0);
    ttf::Names(b, c.names, nameW, lay.labelRefs);
    if (c.hasMore) ttf::Names(b, c.more, nameW, lay.labelRefs);
  });
  Bytes lines = ttf::Section(f.lines, &lay.lineIds, [&](Bytes& b, Line_t const& l) {
    // The flag bits tell a reader which optional fields follow the names, so the tests below must
    // use the same conditions and keep this order: short name, colour, system, company.
    uint8_t const flags = static_cast<uint8_t>((l.hasShortName ? 1 : 0) | (l.hasColour ? 2 : 0) |
                                               (l.system != kNone ? 4 : 0) | (l.company != kNone ? 8 : 0));
    b.push_back(flags);
    b.push_back(l.type);
    ttf::Names(b, l.names, nameW, lay.labelRefs);
    if (l.hasShortName) {
      b.push_back(l.shortName.language);
      ttf::Le(b, ttf::At(lay.labelRefs, l.shortName.label), nameW);
    }
    if (l.hasColour) b.insert(b.end(), l.colour, l.colour + 3);
    if (l.system != kNone) ttf::Le(b, ttf::At(lay.systemRefs, l.system), ttf::W(f.systemRefLayout, 0));
    if (l.company != kNone) ttf::Le(b, ttf::At(lay.companyRefs, l.company), ttf::W(f.companyRefLayout, 0));
  });
  Bytes strands = ttf::Section(f.strands, &lay.strandIds, [&](Bytes& b, Strand_t const& s) {
    b.push_back(0);
    ttf::Le(b, ttf::At(lay.lineIds, s.line), ttf::W(f.strandLayout, 0));
    unsigned const w = ttf::W(f.strandLayout, 2);
    // As with names, the size is in bytes. Stops 0 to 3 at one byte each give size 4 and the
    // values 1 2 3 4, with stop numbers raised by one.
    ttf::VarSize(b, static_cast<uint32_t>(s.stops.size() * w));
    for (uint32_t stop : s.stops) ttf::Le(b, stop + 1, w);
  });
  Bytes schedules = ttf::Section(f.schedules, &lay.scheduleRefs,
                                 [&](Bytes& b, Schedule_t const& s) {
                                   Bytes r = ttf::ScheduleRecord(s);
                                   b.insert(b.end(), r.begin(), r.end());
                                 });
  // Segment lists, then the stops that point at them.
  Bytes fwd, rev;
  std::vector<std::pair<uint32_t, uint32_t>> lists;
  for (Stop_t const& s : f.stops) {
    // Runs through the stops in model order, so lists[i] belongs to stop i when the stop records
    // are written below.
    uint32_t const a =
        ttf::SegmentList(fwd, s.forward, s.emptyForward, f, f.fwdSegmentUnit, lay.strandIds, lay.scheduleRefs);
    uint32_t const b = f.reverseLists
                           ? ttf::SegmentList(rev, s.reverse, false, f, f.revSegmentUnit, lay.strandIds, lay.scheduleRefs)
                           : 0;
    lists.emplace_back(a, b);
  }
  Bytes stops;
  unsigned const indexW = ttf::W(f.stopLayout, 0);
  for (std::size_t i = 0; i < f.stops.size(); ++i) {
    Stop_t const& s = f.stops[i];
    // Keeps the upper 24 bits of the coordinate. The cast to unsigned makes the shift well defined
    // for negative values, whose sign survives as the top bit of the three bytes.
    ttf::Le(stops, static_cast<uint32_t>(s.lat) >> 8, 3);
    ttf::Le(stops, static_cast<uint32_t>(s.lon) >> 8, 3);
    ttf::Le(stops, lists[i].first, indexW);
    ttf::Le(stops, s.poiKey, ttf::W(f.stopLayout, 2));
    // Bit 4 of stopLayout decides whether the record has a reverse index at all. If it is set
    // while reverseLists is off, the field is present and holds 0.
    if (f.stopLayout & 0x10u) ttf::Le(stops, lists[i].second, indexW);
  }
  // Without stops there is nothing to divide, so the size is summed from the layout. Both ways
  // agree: layout 0x10 gives 6 + 1 + 1 + 1 = 9.
  lay.stopRecordSize = f.stops.empty() ? 6 + indexW + ttf::W(f.stopLayout, 2) + ((f.stopLayout & 0x10u) ? indexW : 0)
                                       : static_cast<uint32_t>(stops.size() / f.stops.size());
  Bytes accesses;
  for (Access_t const& a : f.accesses) {
    ttf::Le(accesses, a.flags, 2);
    ttf::Le(accesses, a.stop == kNone ? 0 : a.stop + 1, ttf::W(f.accessLayout, 0));
    ttf::Le(accesses, a.cost, ttf::W(f.accessLayout, 2));
    ttf::Le(accesses, a.extra, ttf::W(f.accessLayout, 4));
    ttf::Le(accesses, static_cast<uint32_t>(a.lat) >> 8, 3);
    ttf::Le(accesses, static_cast<uint32_t>(a.lon) >> 8, 3);
  }
  // The 8 fixed bytes are 2 for the flags and 6 for the coordinates; layout 0x15 adds three 2-byte
  // fields and gives 14.
  lay.accessRecordSize = 8 + ttf::W(f.accessLayout, 0) + ttf::W(f.accessLayout, 2) + ttf::W(f.accessLayout, 4);
  Bytes maps;
  for (std::size_t m = 0; m < f.maps.size(); ++m) {
    // The five fields below need 20 bytes, so the buffer is at least that long while they are
    // filled. The resize afterwards cuts or zero-extends the record to the size the model asks
    // for.
    Bytes r(std::max<uint16_t>(f.mapTableRecordSize, 20), 0);
    uint32_t first = kNone, n = 0, afirst = kNone, an = 0;
    for (std::size_t i = 0; i < f.stops.size(); ++i) {
      if (f.stops[i].map != m) continue;
      if (first == kNone) first = static_cast<uint32_t>(i);
      ++n;
    }
    for (std::size_t i = 0; i < f.accesses.size(); ++i) {
      if (f.accesses[i].map != m) continue;
      if (afirst == kNone) afirst = static_cast<uint32_t>(i);
      ++an;
    }
    ttf::PutAt(r, 0, f.maps[m], 4);
    // A map's stops are described as one byte range: stops 2 to 4 with 9-byte records give offset
    // 18 and size 27. A map without stops gets 0 and 0.
    ttf::PutAt(r, 4, first == kNone ? 0 : first * lay.stopRecordSize, 4);
    ttf::PutAt(r, 8, n * lay.stopRecordSize, 4);
    ttf::PutAt(r, 12, afirst == kNone ? 0 : afirst * lay.accessRecordSize, 4);
    ttf::PutAt(r, 16, an * lay.accessRecordSize, 4);
    r.resize(f.mapTableRecordSize);
    maps.insert(maps.end(), r.begin(), r.end());
  }

  // Filled at full length whatever headerLength says, so the fixed positions below are valid for
  // short headers too.
  Bytes header(182, 0);
  ttf::PutAt(header, 0, f.headerLength, 2);
  std::memcpy(header.data() + 2, "TALVEX MMR", 10);
  ttf::PutAt(header, 12, f.version, 2);
  ttf::PutAt(header, 14, 2026, 2);
  header[16] = 12, header[17] = 20, header[18] = 6, header[19] = 30, header[20] = 15;
  std::memcpy(header.data() + 21, "010-12345-00", 12);
  header[33] = 7, header[34] = 9;
  header[35] = f.labelMask;
  for (int i = 0; i < 4; ++i) ttf::PutAt(header, 40 + 4 * i, static_cast<uint32_t>(f.bounds[i]), 4);
  std::size_t at = std::max<std::size_t>(f.headerLength, 2);
  // Each call writes one section's file offset and size and then moves the running position past
  // it. The calls must therefore follow the order of the sections in the output loop at the end.
  auto const place = [&](Bytes const& section, unsigned offset_at, unsigned size_at) {
    // Empty companies (164) and systems (174) get offset 0; other empty sections keep the current
    // position with size 0.
    ttf::PutAt(header, offset_at, section.empty() && (offset_at == 164 || offset_at == 174) ? 0 : at, 4);
    ttf::PutAt(header, size_at, section.size(), 4);
    uint32_t const where = static_cast<uint32_t>(at);
    at += section.size();
    return where;
  };
  place(maps, 128, 132);
  ttf::PutAt(header, 136, f.mapTableRecordSize, 2);
  ttf::PutAt(header, 74, f.stopLayout, 2);
  lay.stopOffset = place(stops, 76, 80);
  ttf::PutAt(header, 84, lay.stopRecordSize, 2);
  ttf::PutAt(header, 86, f.accessLayout, 2);
  place(accesses, 88, 92);
  ttf::PutAt(header, 96, lay.accessRecordSize, 2);
  ttf::PutAt(header, 98, f.strandLayout, 2);
  place(strands, 100, 104);
  place(lines, 66, 70);
  ttf::PutAt(header, 162, f.systemRefLayout, 2);
  ttf::PutAt(header, 172, f.companyRefLayout, 2);
  place(systems, 174, 178);
  place(companies, 164, 168);
  ttf::PutAt(header, 138, f.nameLayout, 2);
  place(labels, 142, 146);
  lay.scheduleOffset = place(schedules, 108, 112);
  ttf::PutAt(header, 116, f.segmentLayout, 2);
  lay.fwdSegmentOffset = place(fwd, 118, 122);
  ttf::PutAt(header, 126, f.fwdSegmentUnit, 2);
  place(rev, 152, 156);
  ttf::PutAt(header, 160, f.revSegmentUnit, 2);
  if (!f.reverseLists) ttf::PutAt(header, 156, 0, 4);

  // A shorter headerLength cuts off the last descriptors, a longer one is zero-filled by the
  // resize. At least the 2 bytes of the length field remain, matching the start value of at.
  Bytes out(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                 std::max<std::size_t>(f.headerLength, 2), header.size())));
  out.resize(std::max<std::size_t>(f.headerLength, 2), 0);
  for (Bytes const* s : {&maps, &stops, &accesses, &strands, &lines, &systems, &companies, &labels, &schedules, &fwd,
                         &rev}) {
    out.insert(out.end(), s->begin(), s->end());
  }
  return out;
}

File_t SampleTimetable() {
  File_t f;
  f.segmentLayout = 0x04;  // 2-byte times and lengths
  f.maps = {0x00A1B2C3};
  // Stops along a west-east street about 600 m apart, stop 4 to the north of stop 2.
  int32_t const lat0 = 560000000, lon0 = 120000000;
  int32_t const step = 25600;  // about 300 m of latitude, a multiple of 256
  // The offsets are whole steps from the base point, and both are multiples of 256, so dropping
  // the low 8 bits loses nothing.
  auto const stop = [&](int32_t dy, int32_t dx, uint32_t poi) {
    Stop_t s;
    s.lat = lat0 + dy * step, s.lon = lon0 + dx * step, s.poiKey = poi;
    return s;
  };
  f.stops = {stop(0, 0, 10), stop(0, 2, 20), stop(0, 4, 30), stop(0, 6, 40), stop(4, 4, 50), stop(-4, 4, 60)};
  // The names below refer to these by position, for example {1, 3} is language 1 with "City
  // Transit".
  f.labels = {"Line A", "A", "Line B", "City Transit", "Metro Co"};
  f.systems = {System_t{{{1, 3}}, kNone}};
  f.companies = {Company_t{{{1, 4}}, false, {}}};
  Line_t a;
  a.type = 3, a.names = {{1, 0}}, a.hasShortName = true, a.shortName = {1, 1}, a.hasColour = true;
  a.colour[0] = 0xFF, a.colour[1] = 0x80, a.colour[2] = 0;
  a.system = 0, a.company = 0;
  Line_t b;
  b.type = 3, b.names = {{1, 2}}, b.system = 0, b.company = 0;
  f.lines = {a, b};
  f.strands = {Strand_t{0, {0, 1, 2, 3}}, Strand_t{1, {4, 2, 5}}};
  // Line A every 10 minutes 06:00-07:50 on all days; line B at fixed times on weekdays.
  Schedule_t every10;
  every10.intervals = {Interval_t{0x7F, 360, 12, 10}};
  Schedule_t weekdays;
  // Bits 1 to 5 set, which is Day(2) to Day(6), Monday to Friday.
  weekdays.days = 0x3E;
  weekdays.groups = {Group_t{0x3E, {365, 380, 395, 410, 425}}};
  Schedule_t late = every10;
  // Start times shift by the 2-minute ride between stops: line A leaves stop 0 at 360, stop 1 at
  // 362 and stop 2 at 364.
  late.intervals[0].start = 362;
  Schedule_t late2 = every10;
  late2.intervals[0].start = 364;
  f.schedules = {every10, late, late2, weekdays};
  auto const ride = [](uint32_t to, uint32_t strand, uint32_t minutes, uint32_t schedule) {
    Segment_t s;
    s.flags = kSegSchedule, s.target = to, s.strand = strand, s.mode = 2, s.value = minutes, s.schedule = schedule;
    return s;
  };
  auto const walk = [](uint32_t to, uint32_t metres) {
    Segment_t s;
    s.flags = kSegWalk, s.target = to, s.mode = 1, s.value = metres;
    return s;
  };
  f.stops[0].forward = {ride(1, 0, 2, 0)};
  f.stops[1].forward = {ride(2, 0, 2, 1)};
  f.stops[2].forward = {ride(3, 0, 2, 2), ride(5, 1, 3, 3)};
  f.stops[3].forward = {walk(5, 900)};
  f.stops[4].forward = {ride(2, 1, 3, 3)};
  f.stops[5].forward = {walk(3, 900)};
  // A reverse ride names the stop it comes from, with the schedule of the departure there: stop 1
  // is reached from stop 0 on schedule 0.
  f.stops[1].reverse = {ride(0, 0, 2, 0)};
  f.stops[3].reverse = {ride(2, 0, 2, 2), walk(5, 900)};
  f.stops[5].reverse = {ride(2, 1, 3, 3), walk(3, 900)};
  Access_t e0;
  e0.flags = 0x21, e0.stop = 0, e0.cost = 45, e0.lat = lat0 + 512, e0.lon = lon0 - 512;
  Access_t e5;
  e5.flags = 0x02, e5.stop = 5, e5.cost = 60, e5.lat = f.stops[5].lat - 512, e5.lon = f.stops[5].lon;
  f.accesses = {e0, e5};
  return f;
}

std::vector<Bytes> SampleFiles() {
  File_t f = SampleTimetable();
  std::vector<Bytes> files{Build(f)};
  // Wider fields, a short header, no reverse lists, a masked label text.
  f.stopLayout = 0x05, f.accessLayout = 0x15, f.strandLayout = 0x5, f.segmentLayout = 0x1A5, f.nameLayout = 0x5;
  // The segment layout 0x1A5 set above gives 2 bytes for target, value and schedule and 4 for the
  // strand, so a record is 12 bytes. The lists thus stay aligned to this unit of 4 without
  // padding.
  f.systemRefLayout = 1, f.companyRefLayout = 2, f.fwdSegmentUnit = 4, f.headerLength = 150, f.labelMask = 0x5A;
  f.reverseLists = false;
  // A header of 150 bytes ends right after the label descriptor; the descriptors from 152 on are
  // cut, though the system and company bytes are still appended.
  files.push_back(Build(f));
  return files;
}

}  // namespace tlx::mapbuild::transit
