#!/usr/bin/env python3
"""Makes the FIT files that the tests and benchmarks of libs/FIT decode.

Usage:
  make_fit_fixtures.py OUTDIR [NAME...]   writes OUTDIR/<NAME>.fit for each name (no name: every
                                          fixture of the small set)
  make_fit_fixtures.py --list             prints the names of the small set
  make_fit_fixtures.py --crc TEXT         prints the CRC-16 of the bytes of TEXT as 4 hex digits

Beside the small set, "activity_<N>" makes an activity of N one-second records (the benchmark
uses activity_36000), from FIT time 1000000000 (2021-09-08 00:00:00 UTC); "activity_<N>_<T>"
makes the same activity from FIT time T.

The files are written from the FIT file layout alone: a header (size, protocol version, profile
version, data size, ".FIT", optional header CRC), records (definition messages with their field
definitions, data messages, compressed-timestamp data messages), and the CRC-16 of everything
before it, low byte first. Damaged files are made by changing good ones afterwards.
Standard library only.
"""

import os
import struct
import sys

# Base types: name -> (base type byte, struct code, size, invalid value).
BASE_TYPES = {
    "enum": (0x00, "B", 1, 0xFF),
    "sint8": (0x01, "b", 1, 0x7F),
    "uint8": (0x02, "B", 1, 0xFF),
    "sint16": (0x83, "h", 2, 0x7FFF),
    "uint16": (0x84, "H", 2, 0xFFFF),
    "sint32": (0x85, "i", 4, 0x7FFFFFFF),
    "uint32": (0x86, "I", 4, 0xFFFFFFFF),
    "string": (0x07, None, 1, 0),
    "float32": (0x88, "f", 4, None),
    "float64": (0x89, "d", 8, None),
    "uint8z": (0x0A, "B", 1, 0),
    "uint16z": (0x8B, "H", 2, 0),
    "uint32z": (0x8C, "I", 4, 0),
    "byte": (0x0D, "B", 1, 0xFF),
}

# Global message numbers and field numbers used below.
FILE_ID, SESSION, LAP, RECORD, EVENT, ACTIVITY, DEBUG_SAMPLE = 0, 18, 19, 20, 21, 34, 46
TIMESTAMP = 253


def crc16(data, crc=0):
    """CRC-16 with the reflected polynomial 0xA001, initial value 0, no final inversion, one bit
    at a time."""
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


assert crc16(b"123456789") == 0xBB3D


class Field:
    """One field of a definition: number, base type name and element count, or a raw field
    definition (number, size, base type byte) whose values are given as bytes."""

    def __init__(self, num, type_name=None, count=1, size=None, type_byte=None):
        self.num = num
        self.type_name = type_name
        if type_name is not None:
            type_byte_, _, elem, _ = BASE_TYPES[type_name]
            self.type_byte = type_byte_ if type_byte is None else type_byte
            self.size = elem * count if size is None else size
        else:
            self.type_byte = type_byte
            self.size = size

    def encode(self, value, big_endian):
        if value is None and self.type_name is not None:
            value = [BASE_TYPES[self.type_name][3]] * (self.size // BASE_TYPES[self.type_name][2])
        if isinstance(value, (bytes, bytearray)):
            raw = bytes(value)
            if self.type_name == "string":
                raw = raw + b"\0" * (self.size - len(raw))
            assert len(raw) == self.size, (self.num, len(raw), self.size)
            return raw
        if isinstance(value, str):
            return self.encode(value.encode("utf-8"), big_endian)
        if self.type_name is None:
            raise ValueError(f"field {self.num}: raw fields take bytes")
        code = BASE_TYPES[self.type_name][1]
        values = value if isinstance(value, (list, tuple)) else [value]
        order = ">" if big_endian else "<"
        raw = b"".join(struct.pack(order + code, v) for v in values)
        assert len(raw) == self.size, (self.num, len(raw), self.size)
        return raw


class FitWriter:
    """Collects records; `file` wraps them in a header and the file CRC."""

    def __init__(self):
        self.records = bytearray()
        self.definitions = {}

    def definition(self, local, global_num, fields, architecture=0, reserved=0):
        self.definitions[local] = (fields, architecture == 1)
        order = ">" if architecture == 1 else "<"
        self.records.append(0x40 | local)
        self.records += bytes([reserved, architecture])
        self.records += struct.pack(order + "H", global_num)
        self.records.append(len(fields))
        for f in fields:
            self.records += bytes([f.num, f.size, f.type_byte])

    def definition_raw(self, local, architecture, number_bytes, fields):
        """A definition whose global number bytes are given as they stand in the file."""
        self.definitions[local] = (fields, architecture == 1)
        self.records += bytes([0x40 | local, 0, architecture]) + bytes(number_bytes) + bytes([len(fields)])
        for f in fields:
            self.records += bytes([f.num, f.size, f.type_byte])

    def _values(self, local, values):
        fields, big_endian = self.definitions[local]
        assert len(values) == len(fields), (local, len(values), len(fields))
        return b"".join(f.encode(v, big_endian) for f, v in zip(fields, values))

    def data(self, local, *values):
        self.records.append(local & 0x0F)
        self.records += self._values(local, values)

    def compressed(self, local, time_offset, *values):
        self.records.append(0x80 | ((local & 0x03) << 5) | (time_offset & 0x1F))
        self.records += self._values(local, values)

    def raw(self, data):
        self.records += bytes(data)

    def file(self, header_size=14, protocol=0x10, profile=2132, data_size=None, signature=b".FIT",
             header_crc=True):
        return make_file(bytes(self.records), header_size, protocol, profile, data_size, signature, header_crc)


def make_file(records, header_size=14, protocol=0x10, profile=2132, data_size=None, signature=b".FIT",
              header_crc=True):
    size = len(records) if data_size is None else data_size
    header = bytearray(struct.pack("<BBHI", header_size, protocol, profile, size) + signature)
    if header_size >= 14:
        header += struct.pack("<H", crc16(header) if header_crc else 0)
        header += b"\0" * (header_size - 14)
    body = bytes(header) + records
    return body + struct.pack("<H", crc16(body))


# ---------------------------------------------------------------------------------------------
# Building blocks

def file_id_records(w, local=0):
    w.definition(local, FILE_ID, [Field(0, "enum"), Field(1, "uint16"), Field(2, "uint16"),
                                  Field(3, "uint32z"), Field(4, "uint32")])
    w.data(local, 4, 1, 1234, 987654, 1000000000)


def record_fields():
    return [Field(TIMESTAMP, "uint32"), Field(0, "sint32"), Field(1, "sint32"), Field(2, "uint16"),
            Field(3, "uint8"), Field(4, "uint8"), Field(5, "uint32"), Field(6, "uint16"),
            Field(7, "uint16"), Field(13, "sint8")]


def activity(records=60, start=1000000000):
    """An outdoor ride: file_id, a start event, `records` one-second records, a lap every 20
    records, a stop event, a session and the activity message."""
    w = FitWriter()
    file_id_records(w)
    w.definition(1, EVENT, [Field(TIMESTAMP, "uint32"), Field(0, "enum"), Field(1, "enum"),
                            Field(3, "uint32")])
    w.data(1, start, 0, 0, 0)  # timer start
    w.definition(2, RECORD, record_fields())
    w.definition(3, LAP, [Field(TIMESTAMP, "uint32"), Field(0, "enum"), Field(1, "enum"),
                          Field(2, "uint32"), Field(7, "uint32"), Field(9, "uint32")])
    lat0, lon0 = 567890123, 123456789
    lap_start = start
    distance = 0
    for i in range(records):
        t = start + i
        distance += 500 + (i % 7) * 10  # centimetres
        w.data(2, t, lat0 + i * 1000, lon0 - i * 700, 2500 + (i % 50) * 5, 120 + i % 40,
               80 + i % 20, distance, 5000 + (i % 11) * 100, 150 + i % 90, -5 + i % 30)
        if (i + 1) % 20 == 0:
            w.data(3, t, 9, 1, lap_start, (t - lap_start) * 1000, distance)
            lap_start = t
    end = start + records
    w.data(1, end, 0, 4, 0)  # timer stop all
    w.definition(4, SESSION, [Field(TIMESTAMP, "uint32"), Field(0, "enum"), Field(1, "enum"),
                              Field(2, "uint32"), Field(7, "uint32"), Field(9, "uint32")])
    w.data(4, end, 8, 1, start, records * 1000, distance)
    w.definition(5, ACTIVITY, [Field(TIMESTAMP, "uint32"), Field(1, "uint16"), Field(2, "enum"),
                               Field(3, "enum"), Field(4, "enum")])
    w.data(5, end, 1, 0, 26, 1)
    return w.file()


def fx_activity_meridian():
    # An activity crossing the 180th meridian eastwards: four one-second records at one
    # latitude whose longitudes run 2147483000, 2147483547, -2147483549, -2147483000.
    w = FitWriter()
    file_id_records(w)
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(0, "sint32"), Field(1, "sint32")])
    for i, lon in enumerate([2147483000, 2147483547, -2147483549, -2147483000]):
        w.data(1, 1000000000 + i, 100000000, lon)
    return w.file()


def small_file(header_size=14, protocol=0x10):
    """file_id and three records."""
    w = FitWriter()
    file_id_records(w)
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8"), Field(7, "uint16")])
    for i in range(3):
        w.data(1, 1000 + i, 100 + i, 200 + i)
    return w.file(header_size=header_size, protocol=protocol)


# ---------------------------------------------------------------------------------------------
# The fixtures

def fx_compressed_timestamps():
    # A timestamp of 1000 (low five bits 8), then compressed headers with offsets 10, 20, 3.
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8")])
    w.definition(1, RECORD, [Field(3, "uint8")])
    w.data(0, 1000, 90)
    w.compressed(1, 10, 91)
    w.compressed(1, 20, 92)
    w.compressed(1, 3, 93)
    return w.file()


def fx_compressed_before_timestamp():
    # Compressed headers before any timestamp field, then a timestamp, then another one.
    w = FitWriter()
    w.definition(1, RECORD, [Field(3, "uint8")])
    w.compressed(1, 5, 70)
    w.compressed(1, 9, 71)
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8")])
    w.data(0, 2000, 72)   # low five bits 16
    w.compressed(1, 18, 73)
    return w.file()


def fx_big_endian():
    # Architecture 1: global number bytes 0x00 0x14 (record); uint16 power bytes 0x01 0x02; a
    # uint32 timestamp; a uint16 field without the endian flag is not swapped.
    w = FitWriter()
    w.definition_raw(0, 1, [0x00, 0x14], [Field(TIMESTAMP, "uint32"), Field(7, "uint16"),
                                          Field(6, "uint16", type_byte=0x04), Field(0, "sint32")])
    w.raw([0x00, 0x3B, 0x9A, 0xCA, 0x00, 0x01, 0x02, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFE])
    # The same record as little-endian for comparison.
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(7, "uint16"), Field(0, "sint32")])
    w.data(1, 1000000000, 0x0102, -2)
    return w.file()


def fx_base_type_14():
    # Heart rate with base type number 14 (none such) is skipped; cadence after it decodes.
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, size=1, type_byte=0x0E),
                             Field(4, "uint8")])
    w.raw([0x00])
    w.raw(struct.pack("<I", 1000) + bytes([150, 85]))
    return w.file()


def fx_size_zero_field():
    # Field definitions of size 0: no bytes in the data message, the next field decodes
    # normally; a definition of nothing but size-0 fields gives complete messages at once.
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, size=0, type_byte=0x02),
                             Field(4, "uint8"), Field(7, size=0, type_byte=0x84)])
    w.data(0, 1000, b"", 85, b"")
    w.definition(1, RECORD, [Field(3, size=0, type_byte=0x02), Field(5, size=0, type_byte=0x86)])
    w.data(1, b"", b"")
    w.data(1, b"", b"")
    w.data(0, 1001, b"", 86, b"")
    return w.file()


def fx_speed_distance():
    # compressed_speed_distance (record field 8, three bytes): speed in the low 12 bits (1/100
    # m/s), distance in the high 12 bits (1/16 m, rolling over at 4096).
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(8, "byte", count=3)])
    for i, (speed, distance) in enumerate([(250, 4000), (500, 4095), (1000, 5), (4000, 100)]):
        packed = speed | (distance << 12)
        w.data(0, 1000 + i, list(packed.to_bytes(3, "little")))
    return w.file()


def fx_cycles():
    # record field 18 (cycles, uint8) accumulates into total_cycles (19) across its 8-bit rollover.
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(18, "uint8")])
    for i, cycles in enumerate([250, 254, 3, 10]):
        w.data(0, 1000 + i, cycles)
    return w.file()


def fx_signed_components():
    # debug_sample field 5: three 16-bit raw values, then 4-bit signed differences into field 3
    # (sint16); the bytes run out after four differences.
    w = FitWriter()
    w.definition(0, DEBUG_SAMPLE, [Field(5, "byte", count=8)])
    packed = 1 | (2 << 16) | (3 << 32) | (0x7 << 48) | (0x8 << 52) | (0xF << 56) | (0x1 << 60)
    w.data(0, list(packed.to_bytes(8, "little")))
    return w.file()


def fx_buffered_record():
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8")])
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(7, "uint16")])
    w.data(0, 1000, 140)
    w.data(1, 1001, 250)
    return w.file()


def fx_unknown_mesgs():
    # Global numbers the profile lacks (25 and 0xFF00), one with a compressed timestamp, and a
    # definition without fields.
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32")])
    w.data(0, 3000)
    w.definition(1, 25, [Field(0, "uint8"), Field(253, "uint32")])
    w.data(1, 7, 3001)
    w.definition(2, 0xFF00, [Field(1, "uint16")])
    w.compressed(2, 26, 9)
    w.definition(3, LAP, [])
    w.data(3)
    return w.file()


def fx_invalid_values():
    # Invalid values are dropped: heart rate 0xFF, position 0x7FFFFFFF; cadence stays.
    w = FitWriter()
    w.definition(0, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8"), Field(0, "sint32"),
                             Field(4, "uint8")])
    w.data(0, 1000, None, None, 77)
    return w.file()


def fx_missing_definition():
    w = FitWriter()
    file_id_records(w)
    w.raw([0x05, 0x01, 0x02])  # data record of local 5, never defined
    return w.file()


def fx_architecture_2():
    w = FitWriter()
    w.raw([0x40, 0x00, 0x02, 0x14, 0x00, 0x01, 253, 4, 0x86])
    w.raw([0x00, 0xE8, 0x03, 0x00, 0x00])
    return w.file()


def fx_data_size_mid_message():
    # The data size ends two bytes into the last record's values.
    w = FitWriter()
    file_id_records(w)
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8")])
    w.data(1, 1000, 120)
    w.raw([0x01, 0xE9, 0x03])
    return make_file(bytes(w.records))


def fx_header_size_0():
    return bytes([0x00, 0x10, 0x00, 0x00, 0x00, 0x00])


def fx_truncated_by_one():
    return small_file()[:-1]


def fx_crc_flipped():
    data = bytearray(small_file())
    data[-4] ^= 0x01  # the low byte of the last record's power
    return bytes(data)


def fx_trailing_bytes():
    return small_file() + small_file()[:6] + b"junk"


def fx_empty_data():
    return make_file(b"")


# ---------------------------------------------------------------------------------------------
# Activities read into telemetry channels

def fx_indoor():
    # A trainer session: timed records with heart rate, cadence and power but no position, and
    # one lap.
    w = FitWriter()
    file_id_records(w)
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8"), Field(4, "uint8"),
                             Field(7, "uint16")])
    for i in range(30):
        w.data(1, 1000000000 + i, 100 + i, 70 + i % 10, 180 + i)
    w.definition(2, LAP, [Field(TIMESTAMP, "uint32"), Field(2, "uint32")])
    w.data(2, 1000000029, 1000000000)
    return w.file()


def fx_telemetry_edges():
    # Records: all seven values at 1000000000 with a latitude below -2^30; a latitude without
    # longitude; two records at one time with different speeds; unusable timestamps (0,
    # 0x7FFFFFFF, 0x80000000, absent); a latitude above 2^30; a record of nothing but a timestamp.
    # Laps: a good one, one starting out of range, one ending out of range, one without a start.
    w = FitWriter()
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(0, "sint32"), Field(1, "sint32"),
                             Field(2, "uint16"), Field(3, "uint8"), Field(4, "uint8"),
                             Field(6, "uint16"), Field(7, "uint16"), Field(13, "sint8")])
    t = 1000000000
    w.data(1, t, -(1 << 30) - 5, 123, 2500, 100, 60, 1000, 200, -40)
    w.data(1, t + 1, 555, None, None, None, None, 2000, None, 127)
    w.data(1, t + 1, None, None, 3000, None, None, 3000, None, None)
    for bad in (0, 0x7FFFFFFF, 0x80000000, None):
        w.data(1, bad, 1, 2, 2600, 150, 90, 4000, 300, 20)
    w.data(1, t + 2, (1 << 30) + 1, -7, None, None, None, None, None, None)
    w.data(1, t + 3, None, None, None, None, None, None, None, None)
    w.definition(2, LAP, [Field(TIMESTAMP, "uint32"), Field(2, "uint32")])
    w.data(2, t, t - 60)
    w.data(2, t + 10, 0x80000001)
    w.data(2, 0x90000000, t)
    w.data(2, t + 20, None)
    return w.file()


def fx_laps_only():
    w = FitWriter()
    file_id_records(w)
    w.definition(1, LAP, [Field(TIMESTAMP, "uint32"), Field(2, "uint32")])
    w.data(1, 1000000020, 1000000000)
    w.data(1, 1000000040, 1000000020)
    return w.file()


def fx_no_usable_time():
    # Records whose timestamps are all unusable, and no lap.
    w = FitWriter()
    file_id_records(w)
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(3, "uint8")])
    for bad in (0, 0x7FFFFFFF, 0x80000000, None):
        w.data(1, bad, 120)
    return w.file()


def fx_developer_fields():
    # Heart-rate records whose definition carries one developer field (flag 0x20 in the
    # definition header, then the developer field count and a three-byte developer field
    # definition), after the developer_data_id (207) and field_description (206) messages.
    w = FitWriter()
    file_id_records(w)
    w.definition(1, 207, [Field(1, "byte", count=16), Field(3, "uint8")])
    w.data(1, list(range(16)), 0)
    w.definition(2, 206, [Field(0, "uint8"), Field(1, "uint8"), Field(2, "uint8"), Field(3, "string", count=8)])
    w.data(2, 0, 0, 0x84, "watts")
    fields = [Field(TIMESTAMP, "uint32"), Field(3, "uint8")]
    w.definitions[3] = (fields, False)
    w.raw([0x60 | 3, 0, 0] + list(struct.pack("<H", RECORD)) + [len(fields)])
    for f in fields:
        w.raw([f.num, f.size, f.type_byte])
    w.raw([1, 0, 2, 0])  # one developer field: number 0, 2 bytes, developer data index 0
    for i in range(5):
        w.raw([3] + list(struct.pack("<IBH", 1000000000 + i, 110 + i, 250 + i)))
    return w.file()


def fx_activity_cut():
    # The outdoor ride cut off in the middle of its records (the header still counts them all).
    data = activity(60)
    return data[:len(data) // 2]


# ---------------------------------------------------------------------------------------------
# Activities, locations and courses read into geodata

LOCATION, COURSE = 29, 31


def fx_geodata_edges():
    # Records: latitude 2^30 (kept) and 2^30 + 1 (skipped); a positioned record stamped 0 before
    # the first timed one; altitude raw 0xFFFF (none) and 2500 (0 m); temperature -5 and 127
    # (none); a record without longitude (skipped).
    # Laps: a good one, one without start_time (dropped silently), one starting at 0x80000001
    # (start warning), one starting at 0xFFFFFFFF (dropped silently), one ending at 0x90000000
    # (end warning).
    w = FitWriter()
    file_id_records(w)
    w.definition(1, RECORD, [Field(TIMESTAMP, "uint32"), Field(0, "sint32"), Field(1, "sint32"),
                             Field(2, "uint16"), Field(13, "sint8")])
    t = 1000000000
    w.data(1, 0, 1000, 2000, 2500, -5)
    w.data(1, t + 1, 1 << 30, 3000, None, 127)
    w.data(1, t + 2, (1 << 30) + 1, 4000, 2600, 10)
    w.data(1, t + 3, 5000, None, 2600, 10)
    w.data(1, t + 4, -(1 << 30), -5000, 3000, None)
    w.definition(2, LAP, [Field(TIMESTAMP, "uint32"), Field(2, "uint32")])
    w.data(2, t + 4, t)
    w.data(2, t + 4, None)
    w.data(2, t + 4, 0x80000001)
    w.data(2, t + 4, 0xFFFFFFFF)
    w.data(2, 0x90000000, t)
    return w.file()


def fx_untimed_track():
    # Positioned records without any timestamp field.
    w = FitWriter()
    file_id_records(w)
    w.definition(1, RECORD, [Field(0, "sint32"), Field(1, "sint32"), Field(3, "uint8")])
    for i in range(5):
        w.data(1, 1000 + i, 2000 + i, 100 + i)
    return w.file()


def fx_locations():
    # Location messages: symbols 0 (first table entry), 31, 83, 107, 136 (last entry) and 200
    # (beyond the table); two named "Summit"; one without a name field; one without a position;
    # one at latitude 2^30 + 1; a name and comment beyond U+FFFF; a comment with trailing blanks;
    # timestamps 1000000000, absent and 0x80000000.
    w = FitWriter()
    w.definition(0, FILE_ID, [Field(0, "enum")])
    w.data(0, 8)  # locations file
    fields = [Field(TIMESTAMP, "uint32"), Field(0, "string", count=16), Field(1, "sint32"), Field(2, "sint32"),
              Field(3, "uint16"), Field(4, "uint16"), Field(6, "string", count=24)]
    w.definition(1, LOCATION, fields)
    t = 1000000000
    w.data(1, t, "Summit", 100, 200, 0, 3000, "first one  ")
    w.data(1, t + 1, "Summit", 101, 201, 31, None, "")
    w.data(1, None, "Hut", 102, 202, 83, 2500, "Gipfel \U0001F3D4")
    w.data(1, 0x80000000, "Flag 107", 103, 203, 107, None, "")
    w.data(1, t + 4, "Last entry", 104, 204, 136, None, "")
    w.data(1, t + 5, "Beyond", 105, 205, 200, None, "")
    w.data(1, t + 6, "No position", None, 206, 0, None, "")
    w.data(1, t + 7, "Too far north", (1 << 30) + 1, 207, 0, None, "")
    w.data(1, t + 8, "Berg \U0001F3D4", 108, 208, None, None, "")
    # A location without a name field at all.
    w.definition(2, LOCATION, [Field(TIMESTAMP, "uint32"), Field(1, "sint32"), Field(2, "sint32")])
    w.data(2, t + 9, 109, 209)
    return w.file()


def course(name):
    # A course file: file_id (type course), a course message carrying the name (none when
    # name is None), and ten positioned one-second records.
    w = FitWriter()
    w.definition(0, FILE_ID, [Field(0, "enum")])
    w.data(0, 6)
    if name is not None:
        w.definition(1, COURSE, [Field(4, "enum"), Field(5, "string", count=16)])
        w.data(1, 2, name)
    w.definition(2, RECORD, [Field(TIMESTAMP, "uint32"), Field(0, "sint32"), Field(1, "sint32"),
                             Field(2, "uint16")])
    for i in range(10):
        w.data(2, 1000000000 + i, 400000000 + i * 500, 100000000 + i * 300, 3000 + i)
    return w.file()


FIXTURES = {
    "small_h12": lambda: small_file(header_size=12),
    "small_h14": lambda: small_file(header_size=14),
    "small_h16": lambda: small_file(header_size=16),
    "protocol_10": lambda: small_file(protocol=0x10),
    "protocol_1f": lambda: small_file(protocol=0x1F),
    "protocol_20": lambda: small_file(protocol=0x20),
    "protocol_ab": lambda: small_file(protocol=0xAB),
    "bad_signature": lambda: make_file(b"", signature=b".FIX"),
    "empty_data": fx_empty_data,
    "header_size_0": fx_header_size_0,
    "missing_definition": fx_missing_definition,
    "architecture_2": fx_architecture_2,
    "data_size_mid_message": fx_data_size_mid_message,
    "crc_flipped": fx_crc_flipped,
    "truncated_by_one": fx_truncated_by_one,
    "trailing_bytes": fx_trailing_bytes,
    "compressed_timestamps": fx_compressed_timestamps,
    "compressed_before_timestamp": fx_compressed_before_timestamp,
    "big_endian": fx_big_endian,
    "base_type_14": fx_base_type_14,
    "size_zero_field": fx_size_zero_field,
    "speed_distance": fx_speed_distance,
    "cycles": fx_cycles,
    "signed_components": fx_signed_components,
    "buffered_record": fx_buffered_record,
    "unknown_mesgs": fx_unknown_mesgs,
    "invalid_values": fx_invalid_values,
    "activity": lambda: activity(60),
    "activity_meridian": fx_activity_meridian,
    "indoor": fx_indoor,
    "telemetry_edges": fx_telemetry_edges,
    "laps_only": fx_laps_only,
    "no_usable_time": fx_no_usable_time,
    "developer_fields": fx_developer_fields,
    "activity_cut": fx_activity_cut,
    "geodata_edges": fx_geodata_edges,
    "untimed_track": fx_untimed_track,
    "locations": fx_locations,
    "course_loop": lambda: course("Loop"),
    "course_unnamed": lambda: course(""),
    "course_without_course_mesg": lambda: course(None),
}


def make(name):
    if name in FIXTURES:
        return FIXTURES[name]()
    if name.startswith("activity_"):
        parts = name[9:].split("_")
        if len(parts) in (1, 2) and all(p.isdigit() for p in parts):
            start = int(parts[1]) if len(parts) == 2 else 1000000000
            # The last record's time must still fit the 32-bit time field.
            if start + int(parts[0]) < 0xFFFFFFFF:
                return activity(int(parts[0]), start)
    raise KeyError(name)


def main(argv):
    if len(argv) == 2 and argv[1] == "--list":
        print("\n".join(FIXTURES))
        return 0
    if len(argv) == 3 and argv[1] == "--crc":
        print(f"{crc16(os.fsencode(argv[2])):04X}")
        return 0
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0
    for arg in argv[1:]:
        if arg.startswith("-"):
            print(f"make_fit_fixtures: unknown option {arg} (see --help)", file=sys.stderr)
            return 2
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    names = argv[2:] or list(FIXTURES)
    # Every name is made before anything is written: a wrong name leaves no files behind.
    files = {}
    for name in names:
        try:
            files[name] = make(name)
        except KeyError:
            print(f"make_fit_fixtures: no fixture named {name}", file=sys.stderr)
            return 1
    os.makedirs(out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, name + ".fit"), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
