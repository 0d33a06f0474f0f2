#!/usr/bin/env python3
"""Map disk images for the tests of the disk-image library, written with `struct` from the
byte layout alone (it shares no code with the library's own writer), and a reader of such
images.

Usage: make_dsk_fixtures.py OUTDIR                     the test images
       make_dsk_fixtures.py --seeds OUTDIR             the test images alone (fuzz seeds)
       make_dsk_fixtures.py --extract IMAGE OUTDIR [MASK]
                                                       every file of every partition of
                                                       IMAGE into OUTDIR/p<i>/<path>
       make_dsk_fixtures.py --bench OUTDIR MIB         bench.img of about MIB MiB of files
       make_dsk_fixtures.py --sparse IMAGE MIB         an image of MIB MiB whose partition
                                                       holds a few files (a sparse file)

Each test image IMAGE.img comes with IMAGE.expect/p<i>/<path>: the bytes every file of
partition i must read as. Images named bad-*.img are damaged and have no expectation.
"""
import os
import random
import shutil
import struct
import sys

SECTOR = 512
FIRST_DIR_SECTOR = 8
BLOCKS_PER_RECORD = 240


# ---------------------------------------------------------------- writing

def pack_part_number(text):
    """Twelve characters of six bits (code - 32) in nine bytes, filled from the last byte:
    bytes 8, 7, 6 (big-endian) hold characters 0-3, bytes 5, 4, 3 characters 4-7, bytes 2,
    1, 0 characters 8-11."""
    field = bytearray(9)
    for group in range(3):
        value = 0
        for k in range(4):
            value = (value << 6) | ((ord(text[4 * group + k]) - 32) & 0x3F)
        msb = 8 - 3 * group
        field[msb], field[msb - 1], field[msb - 2] = (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF
    return bytes(field)


def chs(number, sectors, heads):
    per_cylinder = (sectors * heads) & 0xFFFF
    cylinder = number // per_cylinder
    head = (number % per_cylinder) // sectors
    sector = (number % per_cylinder) % sectors + 1
    return bytes([head, ((cylinder >> 2) & 0xC0) | sector, cylinder & 0xFF])


def boot_record(label, sectors, heads, shift, block_count, tag=b"TALVEX"):
    text = label.encode("utf-8")[:50].ljust(50, b" ")
    return (struct.pack("<B", FIRST_DIR_SECTOR) + tag + b"\0\0" + text[:20]
            + struct.pack("<HHBBH", heads, sectors, 9, shift, block_count) + text[20:])


def descriptor(start, count, sectors, heads):
    if count == 0:
        return bytes(16)
    return (b"\0" + chs(start, sectors, heads) + b"\0" + chs(start + count - 1, sectors, heads)
            + struct.pack("<II", start, count))


def first_image_sector(geometry, boot, descriptors, version=305, flags=1, part_number="010-12345-00",
                       created=(2013, 3, 7, 9, 5, 7), signature=0xAA55):
    sectors, heads, cylinders = geometry
    year, month, day, hour, minute, second = created
    header = (bytes(8) + bytes([version // 100, version % 100, month, (year - 1900) & 0xFF]) + bytes(2)
              + bytes([flags, 0]) + b"DSKIMG" + struct.pack("<HHHH", SECTOR, sectors, heads, cylinders)
              + bytes(2) + bytes(16) + pack_part_number(part_number)
              + struct.pack("<HBBBBB", year, month, day, hour, minute, second))
    assert len(header) == 64
    table = b"".join(descriptor(s, c, sectors, heads) for s, c in descriptors)
    table = table.ljust(64, b"\0")
    sector = header + boot + bytes(315) + table + struct.pack("<H", signature)
    assert len(sector) == SECTOR
    return sector


def record(name, size, is_dir, read_only, part, blocks):
    base, _, ext = name.partition(".")
    attributes = (1 if is_dir else 0) | (2 if read_only else 0)
    body = (b"\x01" + base.encode("ascii").ljust(8, b" ") + ext.encode("ascii").ljust(3, b" ")
            + struct.pack("<IBB", size if part == 0 else 0, attributes if part == 0 else 0, part) + b"\xff" * 14
            + b"".join(struct.pack("<H", b) for b in blocks))
    return body.ljust(SECTOR, b"\xff")


FREE_RECORD = b"\0" + b"\xff" * 511


def records_of(name, size, is_dir, read_only, blocks):
    parts = max(1, (len(blocks) + BLOCKS_PER_RECORD - 1) // BLOCKS_PER_RECORD)
    return [record(name, size, is_dir, read_only, k, blocks[k * BLOCKS_PER_RECORD:(k + 1) * BLOCKS_PER_RECORD])
            for k in range(parts)]


class Partition:
    """A partition being laid out: a tree {name: bytes | dict}, its block shift, label."""

    def __init__(self, label, shift, tree, spare_blocks=8, root_blocks=None):
        self.label, self.shift, self.tree = label, shift, tree
        self.block_size = SECTOR << shift
        self.spare_blocks = spare_blocks
        self.root_blocks = root_blocks
        self.blocks = {}          # block number -> bytes
        self.next_block = 0

    def take(self, count):
        first = self.next_block
        self.next_block += count
        return list(range(first, first + count))

    def put(self, blocks, data):
        for i, b in enumerate(blocks):
            self.blocks[b] = data[i * self.block_size:(i + 1) * self.block_size].ljust(self.block_size, b"\0")

    def blocks_for(self, size):
        return (size + self.block_size - 1) // self.block_size

    def layout_directory(self, tree):
        """Records of the entries of a sub-directory tree, in name order; lays out the files."""
        out = []
        for name in sorted(tree):
            content = tree[name]
            if isinstance(content, dict):
                inner = self.layout_directory(content)
                data = b"".join(inner)
                blocks = self.take(self.blocks_for(len(data)))
                self.put(blocks, data)
                out += records_of(name, len(data), True, False, blocks)
            else:
                blocks = self.take(self.blocks_for(len(content)))
                self.put(blocks, content)
                out += records_of(name, len(content), False, False, blocks)
        return out

    def build(self, first_sector):
        """The partition's bytes (block count derived), given its first sector's bytes."""
        entry_records = sum(self.count_records(name, c) for name, c in self.tree.items())
        root_blocks = self.root_blocks
        if root_blocks is None:
            root_blocks = 1
            while root_blocks * self.block_size // SECTOR < FIRST_DIR_SECTOR + (
                    (root_blocks + 239) // 240) + entry_records:
                root_blocks += 1
        self.take(root_blocks)
        entries = self.layout_directory(self.tree)
        own_parts = (root_blocks + 239) // 240
        root_size = root_blocks * self.block_size
        own = records_of("", root_size, True, True, list(range(root_blocks)))
        slots = root_size // SECTOR - FIRST_DIR_SECTOR
        assert len(own) + len(entries) <= slots, "root directory too small"
        records_area = b"".join(own + entries).ljust(slots * SECTOR, b"\0")
        records_area = b"".join(records_area[i:i + SECTOR] if records_area[i] else FREE_RECORD
                                for i in range(0, len(records_area), SECTOR))
        root = first_sector + bytes(FIRST_DIR_SECTOR * SECTOR - SECTOR) + records_area
        self.put(list(range(root_blocks)), root)
        self.block_count = self.next_block + self.spare_blocks
        return self

    def count_records(self, name, content):
        if isinstance(content, dict):
            size = sum(self.count_records(n, c) for n, c in content.items()) * SECTOR
        else:
            size = len(content)
        return max(1, (self.blocks_for(size) + 239) // 240)

    def data(self, full=True):
        """The partition's bytes; without `full` only up to its last used block."""
        count = self.block_count if full else self.next_block
        out = bytearray(b"\xff" * (count * self.block_size))
        for b, content in self.blocks.items():
            out[b * self.block_size:(b + 1) * self.block_size] = content
        return bytes(out)


def image(partitions, mask=0, geometry_sectors=32, geometry_heads=16, full=True, **header):
    """The bytes of an image of the partitions (Partition objects, not yet built)."""
    # Block counts depend on the layout only, so a first pass with dummy first sectors finds them.
    sizes = []
    for p in partitions:
        probe = Partition(p.label, p.shift, p.tree, p.spare_blocks, p.root_blocks).build(bytes(SECTOR))
        sizes.append(probe.block_count << p.shift)
    # Cylinder numbers have ten bits: large images take more heads.
    while (sum(sizes) + geometry_sectors * geometry_heads - 1) // (geometry_sectors * geometry_heads) > 1024:
        geometry_heads *= 2
    per_cylinder = geometry_sectors * geometry_heads
    cylinders = max(1, (sum(sizes) + per_cylinder - 1) // per_cylinder)
    geometry = (geometry_sectors, geometry_heads, cylinders)
    starts, start = [], 0
    for s in sizes:
        starts.append(start)
        start += s
    blocks_of = [s >> p.shift for s, p in zip(sizes, partitions)]
    boots = [boot_record(p.label, geometry_sectors, geometry_heads, p.shift, n) for p, n in zip(partitions, blocks_of)]
    out = bytearray()
    for i, p in enumerate(partitions):
        if i == 0:
            first = first_image_sector(geometry, boots[0], list(zip(starts, sizes)), **header)
        else:
            first = bytes(64) + boots[i] + bytes(381)
        out += p.build(first).data(full or i + 1 < len(partitions))
    if not partitions:
        out += first_image_sector(geometry, boot_record("", geometry_sectors, geometry_heads, 0, 0), [], **header)
    if mask:
        out = bytearray(b ^ mask for b in out)
    return bytes(out)


def content(seed, size):
    rng = random.Random(seed)
    return bytes(rng.getrandbits(8) for _ in range(size))


def write_expectation(folder, index, tree, prefix=""):
    for name, c in tree.items():
        path = os.path.join(folder, f"p{index}", prefix, name)
        if isinstance(c, dict):
            os.makedirs(path, exist_ok=True)
            write_expectation(folder, index, c, os.path.join(prefix, name))
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(c)


def trees():
    one = {"README.TXT": content(1, 100), "DATA.BIN": content(2, 5000), "BIG.DAT": content(3, 130000),
           "NOEXT": content(4, 513), "a.b": content(5, 512)}
    maps = {"SUB": {"INNER": {"DEEP.TXT": content(6, 3000)}, "A.B": content(7, 1)}, "TOP.IMG": content(8, 2500)}
    user = {"USER.GPX": content(9, 700), "LOGS": {"DAY1.FIT": content(10, 1400)}}
    return one, maps, user


def save(folder, name, data, partitions_trees=None):
    with open(os.path.join(folder, name + ".img"), "wb") as f:
        f.write(data)
    if partitions_trees is not None:
        expect = os.path.join(folder, name + ".expect")
        os.makedirs(expect, exist_ok=True)
        for i, tree in enumerate(partitions_trees):
            os.makedirs(os.path.join(expect, f"p{i}"), exist_ok=True)
            write_expectation(expect, i, tree)


def fixtures(folder):
    os.makedirs(folder, exist_ok=True)
    one, maps, user = trees()
    one_img = image([Partition("ONE", 0, one)])
    save(folder, "one", one_img, [one])
    save(folder, "two", image([Partition("MAPS", 1, maps), Partition("USERDATA", 0, user)]), [maps, user])
    save(folder, "masked", image([Partition("ONE", 0, one)], mask=0x5A), [one])
    save(folder, "empty-table", image([]))
    save(folder, "preprogrammed", image([Partition("ONE", 0, one)], flags=0), [one])
    # Cut inside BIG.DAT: what lies beyond the end of the image reads as 0xFF.
    cut = 20000 + 300
    cut_one = dict(one)
    big_start = None
    # The layout is fixed: find BIG.DAT's bytes in the image to compute what survives.
    big = one["BIG.DAT"]
    big_start = one_img.find(big[:64])
    assert big_start > 0
    survived = max(0, min(len(big), cut - big_start))
    cut_one["BIG.DAT"] = big[:survived] + b"\xff" * (len(big) - survived)
    for name in ("DATA.BIN", "NOEXT", "README.TXT", "a.b"):
        start = one_img.find(one[name][:64])
        if start + len(one[name]) > cut:
            keep = max(0, cut - start)
            cut_one[name] = one[name][:keep] + b"\xff" * (len(one[name]) - keep)
    save(folder, "truncated", one_img[:cut], [cut_one])

    # Damaged images.
    save(folder, "bad-zeros", bytes(SECTOR))
    save(folder, "bad-short", one_img[:300])
    save(folder, "bad-signature", one_img[:510] + b"\x55\xab" + one_img[512:])
    save(folder, "bad-tag", one_img[:65] + b"TALVEY" + one_img[71:])
    # The directory records would start at sector 0, inside the first sector.
    save(folder, "bad-first-dir-sector", one_img[:64] + b"\x00" + one_img[65:])
    sector = bytearray(one_img[:SECTOR])
    start, count = struct.unpack_from("<II", sector, 446 + 8)
    sector[446:462] = descriptor(start + 2, count, 32, 16)      # does not start at sector 0
    save(folder, "bad-gap", bytes(sector) + one_img[SECTOR:])
    # The root's second record claims part 2.
    big_root = image([Partition("ONE", 0, one, root_blocks=300)])
    p = FIRST_DIR_SECTOR * SECTOR + SECTOR + 17
    save(folder, "bad-root-sequence", big_root[:p] + b"\x02" + big_root[p + 1:])
    # README.TXT (third entry after the root's record, BIG.DAT and DATA.BIN... found by name)
    at = one_img.find(b"\x01README  TXT")
    assert at > 0
    block_list = at + 32
    save(folder, "bad-block", one_img[:block_list] + struct.pack("<H", 0x7FFF) + one_img[block_list + 2:])
    # A sub-directory whose records list itself: its directory would loop.
    two = image([Partition("MAPS", 0, {"SUB": {"X.TXT": content(11, 10)}})])
    sub = two.find(b"\x01SUB        ")
    sub_block = struct.unpack_from("<H", two, sub + 32)[0]
    loop_record = record("SUB", SECTOR, True, False, 0, [sub_block])
    at = sub_block * SECTOR
    save(folder, "bad-loop", two[:at] + loop_record + two[at + SECTOR:])


# ---------------------------------------------------------------- reading

def parse_records(data, start):
    out = []
    for p in range(start, len(data) - SECTOR + 1, SECTOR):
        r = data[p:p + SECTOR]
        if r[0] == 0:
            continue
        name = r[1:9].split(b" ")[0].decode("latin-1")
        ext = r[9:12]
        if ext[:1] != b" ":
            name += "." + ext.split(b" ")[0].decode("latin-1")
        size, attributes, part = struct.unpack_from("<IBB", r, 12)
        blocks = []
        for i in range(BLOCKS_PER_RECORD):
            (b,) = struct.unpack_from("<H", r, 32 + 2 * i)
            if b == 0xFFFF:
                break
            blocks.append(b)
        if blocks:
            out.append((name, part, size, attributes, blocks))
    out.sort(key=lambda e: (e[0], e[1]))
    files = {}
    for name, part, size, attributes, blocks in out:
        if part == 0:
            files.setdefault(name, [size, attributes, []])
        if name in files:
            files[name][2] += blocks
    return files


def read_image(data, mask=0):
    if mask:
        data = bytes(b ^ mask for b in data)
    first = data[:SECTOR]
    assert struct.unpack_from("<H", first, 510)[0] == 0xAA55, "signature"
    partitions = []
    for i in range(4):
        start, count = struct.unpack_from("<II", first, 446 + 16 * i + 8)
        if count:
            partitions.append(start)
    result = []
    for start in partitions:
        base = start * SECTOR
        boot = data[base + 64:base + 131]
        assert boot[1:7] == b"TALVEX", "boot tag"
        first_dir = boot[0]
        shift = boot[34]
        block_size = SECTOR << shift

        def block(n):
            b = data[base + n * block_size:base + (n + 1) * block_size]
            return b + b"\xff" * (block_size - len(b))

        # The root's own records, by position: its blocks follow each other from block 0.
        root_blocks, root_size, p = [], 0, first_dir * SECTOR
        while True:
            r = block(p // block_size)[p % block_size:p % block_size + SECTOR]
            if r[0] == 0 or r[1:9] != b" " * 8:
                break
            if r[17] == 0:
                root_size = struct.unpack_from("<I", r, 12)[0]
            for i in range(BLOCKS_PER_RECORD):
                (b,) = struct.unpack_from("<H", r, 32 + 2 * i)
                if b == 0xFFFF:
                    break
                root_blocks.append(b)
            p += SECTOR

        def file_data(size, blocks):
            return b"".join(block(b) for b in blocks)[:size]

        tree = {}

        def walk(records, into):
            for name, (size, attributes, blocks) in records.items():
                if name == "":
                    continue
                if attributes & 1:
                    into[name] = {}
                    walk(parse_records(file_data(size, blocks), 0), into[name])
                else:
                    into[name] = file_data(size, blocks)

        walk(parse_records(file_data(root_size, root_blocks), first_dir * SECTOR), tree)
        result.append(tree)
    return result


def extract(image_path, folder, mask=0):
    with open(image_path, "rb") as f:
        data = f.read()
    for i, tree in enumerate(read_image(data, mask)):
        os.makedirs(os.path.join(folder, f"p{i}"), exist_ok=True)
        write_expectation(folder, i, tree)


# ---------------------------------------------------------------- benchmark images

def bench(folder, mib):
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(64)
    tree, total, n = {}, 0, 0
    while total < mib << 20:
        size = rng.randrange(64 << 10, 1 << 20)
        tree[f"F{n:07d}.BIN"] = os.urandom(size)
        total += size
        n += 1
    with open(os.path.join(folder, "bench.img"), "wb") as f:
        f.write(image([Partition("BENCH", 3, tree)]))


def sparse(path, mib):
    """A partition as large as the image (at most 65,535 blocks) holding three small files;
    only the used blocks are written, the file is extended to its size without writing."""
    total_sectors = mib << 11
    shift = 0
    while (total_sectors >> shift) > 65535:
        shift += 1
    tree = {"A.TXT": content(1, 100), "B.TXT": content(2, 2000), "C.TXT": content(3, 3000)}
    used = Partition("SPARSE", shift, tree).build(bytes(SECTOR)).next_block
    p = Partition("SPARSE", shift, tree, spare_blocks=(total_sectors >> shift) - used)
    data = image([p], full=False)
    with open(path, "wb") as f:
        f.write(data)
        f.truncate((total_sectors >> shift) << shift << 9)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and args[0] in ("-h", "--help"):
        sys.stdout.write(__doc__)
        sys.exit(0)
    if args and args[0].startswith("-") and args[0] not in ("--extract", "--seeds", "--bench", "--sparse"):
        sys.stderr.write("make_dsk_fixtures.py: unknown option %s\n%s" % (args[0], __doc__))
        sys.exit(2)
    if args and args[0] == "--extract":
        extract(args[1], args[2], int(args[3], 0) if len(args) > 3 else 0)
    elif args and args[0] == "--seeds":
        fixtures(args[1])
        for name in os.listdir(args[1]):
            if name.endswith(".expect"):
                shutil.rmtree(os.path.join(args[1], name))
    elif args and args[0] == "--bench":
        bench(args[1], int(args[2]))
    elif args and args[0] == "--sparse":
        sparse(args[1], int(args[2]))
    elif len(args) == 1:
        fixtures(args[0])
    else:
        sys.stderr.write(__doc__)
        sys.exit(2)
