#!/usr/bin/env python3
"""Generates the FIT profile tables and the typed FIT messages from tools/fit/fit_profile.txt.

Usage: gen_fit_profile.py <fit_profile.txt> <output folder>

Writes, into the output folder:
  FIT_ProfileMesgIndex.h  the profile index enumeration (a message's position in the table)
  FIT_ProfileTable.cpp    the constant tables behind fit::Profile::mesgs
  FIT_Mesgs.h             one typed message class per profile message
  FIT_MesgListeners.h     one typed listener interface per profile message
  FIT_MesgList.inc        the profile messages as FIT_MESG(CamelName, name, global number) lines,
                          for code that does one thing per typed message (the broadcaster)
Files whose contents did not change are left untouched, so a re-run rebuilds nothing.
Standard library only.
"""

import os
import shlex
import sys

# Base type name -> (type byte, C++ value type, typed accessor suffix).
BASE_TYPES = {
    "enum": (0x00, "uint8_t", "ENUM"),
    "sint8": (0x01, "int8_t", "SINT8"),
    "uint8": (0x02, "uint8_t", "UINT8"),
    "sint16": (0x83, "int16_t", "SINT16"),
    "uint16": (0x84, "uint16_t", "UINT16"),
    "sint32": (0x85, "int32_t", "SINT32"),
    "uint32": (0x86, "uint32_t", "UINT32"),
    "string": (0x07, "std::wstring", "STRING"),
    "float32": (0x88, "float", "FLOAT32"),
    "float64": (0x89, "double", "FLOAT64"),
    "uint8z": (0x0A, "uint8_t", "UINT8Z"),
    "uint16z": (0x8B, "uint16_t", "UINT16Z"),
    "uint32z": (0x8C, "uint32_t", "UINT32Z"),
    "byte": (0x0D, "uint8_t", "BYTE"),
}

# Fields every message but pad ends with.
TRAILER = [(252, "checksum", "uint8"), (251, "pad", "byte")]

# Messages whose typed class also implements fit::MesgWithEvent, with the field numbers of
# timestamp, event, event type and event group.
EVENT_MESGS = {
    "event": (253, 0, 1, 4),
    "length": (253, 0, 1, 10),
    "lap": (253, 0, 1, 26),
    "session": (253, 0, 1, 27),
    "activity": (253, 3, 4, 6),
}

# Members of fit::Mesg that a generated accessor must not hide.
MESG_MEMBERS = {"GetName", "GetNum", "GetLocalNum", "SetLocalNum", "GetField", "SetField",
                "SetFields", "GetNumFields", "GetFieldByIndex", "AddField", "HasField", "Write",
                "IsValid", "GetFieldNumValues"}


class ProfileError(Exception):
    pass


def camel(name):
    return "".join(part[:1].upper() + part[1:] for part in name.split("_"))


def parse_number(text, where):
    try:
        value = float(text)
    except ValueError:
        raise ProfileError(f"{where}: not a number: {text}")
    return value


def parse_attributes(tokens, where, allowed):
    attrs = {"scale": 1.0, "offset": 0.0, "units": "", "accumulate": False}
    for tok in tokens:
        if tok == "accumulate" and "accumulate" in allowed:
            attrs["accumulate"] = True
            continue
        key, sep, value = tok.partition("=")
        if not sep or key not in allowed:
            raise ProfileError(f"{where}: unexpected '{tok}'")
        if key in ("scale", "offset"):
            attrs[key] = parse_number(value, where)
        elif key == "bits":
            attrs[key] = int(value)
        else:
            attrs[key] = value
    if attrs["scale"] == 0:
        raise ProfileError(f"{where}: scale 0")
    return attrs


def parse(path):
    mesgs = []
    field = None
    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            where = f"{path}:{lineno}"
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            tokens = shlex.split(line, comments=True)
            if tokens[0] == "mesg":
                if len(tokens) not in (3, 4) or (len(tokens) == 4 and tokens[3] != "accessors"):
                    raise ProfileError(f"{where}: bad message line")
                mesgs.append({"name": tokens[1], "num": int(tokens[2]), "fields": [],
                              "accessors": len(tokens) == 4, "where": where})
                field = None
            elif tokens[0] == "sub":
                if field is None:
                    raise ProfileError(f"{where}: sub-field outside a field")
                if "when" not in tokens:
                    raise ProfileError(f"{where}: sub-field without 'when'")
                w = tokens.index("when")
                name, btype = tokens[1], tokens[2]
                attrs = parse_attributes(tokens[3:w], where, {"scale", "offset", "units"})
                maps = []
                for cond in tokens[w + 1:]:
                    ref, sep, values = cond.partition("=")
                    if not sep or not values:
                        raise ProfileError(f"{where}: bad condition '{cond}'")
                    for v in values.split(","):
                        maps.append((ref, int(v)))
                field["subs"].append({"name": name, "type": btype, "maps": maps, "where": where, **attrs})
            elif tokens[0] == "comp":
                if field is None:
                    raise ProfileError(f"{where}: component outside a field")
                attrs = parse_attributes(tokens[2:], where, {"bits", "scale", "offset", "accumulate"})
                if "bits" not in attrs:
                    raise ProfileError(f"{where}: component without bits")
                field["comps"].append({"target": tokens[1], "where": where, **attrs})
            else:
                if not mesgs:
                    raise ProfileError(f"{where}: field outside a message")
                num = int(tokens[0])
                attrs = parse_attributes(tokens[3:], where, {"scale", "offset", "units"})
                field = {"num": num, "name": tokens[1], "type": tokens[2], "subs": [], "comps": [],
                         "where": where, **attrs}
                mesgs[-1]["fields"].append(field)
    for m in mesgs:
        if m["name"] != "pad":
            for num, name, btype in TRAILER:
                m["fields"].append({"num": num, "name": name, "type": btype, "subs": [], "comps": [],
                                    "where": m["where"], "scale": 1.0, "offset": 0.0, "units": "",
                                    "accumulate": False})
    return mesgs


def check(mesgs):
    seen_nums, seen_names = set(), set()
    for m in mesgs:
        where = m["where"]
        if m["num"] in seen_nums or m["name"] in seen_names:
            raise ProfileError(f"{where}: message number or name used twice")
        if not 0 <= m["num"] <= 0xFFFE:
            raise ProfileError(f"{where}: message number out of range")
        seen_nums.add(m["num"])
        seen_names.add(m["name"])
        by_name = {}
        names = set()
        for f in m["fields"]:
            if f["type"] not in BASE_TYPES:
                raise ProfileError(f"{f['where']}: unknown base type {f['type']}")
            if not 0 <= f["num"] <= 255:
                raise ProfileError(f"{f['where']}: field number out of range")
            if f["name"] in names or any(g["num"] == f["num"] for g in by_name.values()):
                raise ProfileError(f"{f['where']}: field name or number used twice in {m['name']}")
            names.add(f["name"])
            by_name[f["name"]] = f
        for f in m["fields"]:
            for s in f["subs"]:
                if s["type"] not in BASE_TYPES:
                    raise ProfileError(f"{s['where']}: unknown base type {s['type']}")
                if s["name"] in names:
                    raise ProfileError(f"{s['where']}: sub-field name {s['name']} used twice in {m['name']}")
                names.add(s["name"])
                if not 1 <= len(s["maps"]) <= 255:
                    raise ProfileError(f"{s['where']}: a sub-field needs 1 to 255 maps")
                for ref, _ in s["maps"]:
                    if ref not in by_name:
                        raise ProfileError(f"{s['where']}: unknown reference field {ref}")
            for c in f["comps"]:
                if c["target"] != "none" and c["target"] not in by_name:
                    raise ProfileError(f"{c['where']}: unknown component target {c['target']}")
                if not 0 < c["bits"] <= 32:
                    raise ProfileError(f"{c['where']}: component width must be 1 to 32 bits")


def cstr(text):
    out = []
    for ch in text:
        if ch in '\\"':
            out.append("\\" + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            for b in ch.encode("utf-8"):
                out.append(f"\\x{b:02x}")
    return '"' + "".join(out) + '"'


def cfloat(value):
    text = repr(float(value))
    if "e" not in text and "." not in text:
        text += ".0"
    return text + "f"


def gen_index(mesgs):
    lines = ["// Generated by tools/fit/gen_fit_profile.py from tools/fit/fit_profile.txt. Do not edit.",
             "#pragma once", "", "#include <cstdint>", "", "namespace fit::profile_mesg_index {", "",
             "// A message's position in fit::Profile::mesgs (not its global message number).",
             "enum Value : uint16_t {"]
    for i, m in enumerate(mesgs):
        lines.append(f"  MESG_{m['name'].upper()} = {i},")
    lines.append(f"  MESG_MESGS = {len(mesgs)},")
    lines += ["};", "", "}  // namespace fit::profile_mesg_index", ""]
    return "\n".join(lines)


def gen_table(mesgs):
    out = ["// Generated by tools/fit/gen_fit_profile.py from tools/fit/fit_profile.txt. Do not edit.",
           '#include "FIT_Profile.h"', "", "namespace fit {", "",
           "namespace fit_profile_table {", ""]
    field_lines = []
    for mi, m in enumerate(mesgs):
        by_name = {f["name"]: f for f in m["fields"]}
        for fi, f in enumerate(m["fields"]):
            if f["comps"]:
                out.append(f"constexpr Profile::FieldComponent comps_{mi}_{fi}[] = {{")
                for c in f["comps"]:
                    target = 255 if c["target"] == "none" else by_name[c["target"]]["num"]
                    out.append(f"  {{{cfloat(c['scale'])}, {cfloat(c['offset'])}, {target}, {c['bits']}, "
                               f"{1 if c['accumulate'] else 0}}},")
                out.append("};")
            if f["subs"]:
                for si, s in enumerate(f["subs"]):
                    out.append(f"constexpr Profile::SubFieldMap maps_{mi}_{fi}_{si}[] = {{")
                    for ref, value in s["maps"]:
                        out.append(f"  {{{value}, {by_name[ref]['num']}}},")
                    out.append("};")
                out.append(f"constexpr Profile::SubFieldEntry subs_{mi}_{fi}[] = {{")
                for si, s in enumerate(f["subs"]):
                    out.append(f"  {{maps_{mi}_{fi}_{si}, {cstr(s['name'])}, {cstr(s['units'])}, "
                               f"{cfloat(s['scale'])}, {cfloat(s['offset'])}, {len(s['maps'])}, "
                               f"0x{BASE_TYPES[s['type']][0]:02X}}},")
                out.append("};")
        if m["fields"]:
            out.append(f"constexpr Profile::FieldEntry fields_{mi}[] = {{")
            for fi, f in enumerate(m["fields"]):
                comps = f"comps_{mi}_{fi}" if f["comps"] else "nullptr"
                subs = f"subs_{mi}_{fi}" if f["subs"] else "nullptr"
                out.append(f"  {{{comps}, {subs}, {cstr(f['name'])}, {cstr(f['units'])}, "
                           f"{cfloat(f['scale'])}, {cfloat(f['offset'])}, {len(f['comps'])}, "
                           f"{len(f['subs'])}, {f['num']}, 0x{BASE_TYPES[f['type']][0]:02X}}},")
            out.append("};")
        out.append("")
    out += ["}  // namespace fit_profile_table", "",
            "// Constant-initialised: the table exists before any code runs and is never written.",
            f"constinit const Profile::MesgEntry Profile::mesgs[{len(mesgs)}] = {{"]
    for mi, m in enumerate(mesgs):
        fields = f"fit_profile_table::fields_{mi}" if m["fields"] else "nullptr"
        out.append(f"  {{{fields}, {cstr(m['name'])}, {m['num']}, {len(m['fields'])}}},")
    out += ["};", "", "}  // namespace fit", ""]
    return "\n".join(out)


def accessor_lines(m, f, name_prefix):
    btype = f["type"]
    scaled = f["scale"] != 1.0 or f["offset"] != 0.0
    if scaled:
        ctype, suffix = "float", "FLOAT32"
    else:
        _, ctype, suffix = BASE_TYPES[btype]
    name = camel(f["name"])
    if "Get" + name in MESG_MEMBERS or "Set" + name in MESG_MEMBERS:
        name = name_prefix + name
    arg = "const std::wstring& value" if ctype == "std::wstring" else f"{ctype} value"
    return [
        f"  // {f['name']} ({f['num']})" + (f", {f['units']}" if f["units"] else ""),
        f"  {ctype} Get{name}() const {{ return GetField{suffix}Value({f['num']}, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
        f"  void Set{name}({arg}) {{ SetField{suffix}Value({f['num']}, value, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
    ]


def gen_mesgs(mesgs):
    out = ["// Generated by tools/fit/gen_fit_profile.py from tools/fit/fit_profile.txt. Do not edit.",
           "// One typed message per profile message: a view over fit::Mesg that adds no data.",
           "#pragma once", "", "#include <cstdint>", "#include <string>", "",
           '#include "FIT_Mesg.h"', '#include "FIT_MesgWithEvent.h"', '#include "FIT_Profile.h"', "",
           "namespace fit {", ""]
    for m in mesgs:
        cls = camel(m["name"]) + "Mesg"
        event = EVENT_MESGS.get(m["name"])
        bases = "public Mesg, public MesgWithEvent" if event else "public Mesg"
        out.append(f"// {m['name']} (global number {m['num']})")
        out.append(f"class {cls} : {bases} {{")
        out.append(" public:")
        out.append(f"  {cls}() : Mesg(Profile::MESG_{m['name'].upper()}) {{}}")
        out.append(f"  {cls}(const Mesg& mesg) : Mesg(mesg) {{}}")
        skip = set()
        if event:
            ts, ev, et, eg = event
            skip = {ts, ev, et, eg}
            out += [
                f"  uint32_t GetTimestamp() const override {{ return GetFieldUINT32Value({ts}, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
                f"  void SetTimestamp(uint32_t value) override {{ SetFieldUINT32Value({ts}, value, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
                f"  uint8_t GetEvent() const override {{ return GetFieldENUMValue({ev}, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
                f"  void SetEvent(uint8_t value) override {{ SetFieldENUMValue({ev}, value, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
                f"  uint8_t GetEventType() const override {{ return GetFieldENUMValue({et}, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
                f"  void SetEventType(uint8_t value) override {{ SetFieldENUMValue({et}, value, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
                f"  uint8_t GetEventGroup() const override {{ return GetFieldUINT8Value({eg}, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
                f"  void SetEventGroup(uint8_t value) override {{ SetFieldUINT8Value({eg}, value, 0, SUBFIELD_INDEX_MAIN_FIELD); }}",
            ]
        if m["accessors"]:
            for f in m["fields"]:
                if f["num"] in skip or f["num"] in (251, 252):
                    continue
                out += accessor_lines(m, f, camel(m["name"]))
        out.append("};")
        out.append("")
    out += ["}  // namespace fit", ""]
    return "\n".join(out)


def gen_listeners(mesgs):
    out = ["// Generated by tools/fit/gen_fit_profile.py from tools/fit/fit_profile.txt. Do not edit.",
           "// One listener interface per profile message: it receives that message as its typed message.",
           "#pragma once", "", "namespace fit {", ""]
    for m in mesgs:
        out.append(f"class {camel(m['name'])}Mesg;")
    out.append("")
    for m in mesgs:
        cls = camel(m["name"]) + "MesgListener"
        out += [f"class {cls} {{",
                " public:",
                f"  virtual ~{cls}() = default;",
                f"  virtual void OnMesg({camel(m['name'])}Mesg& mesg) = 0;",
                "};", ""]
    out += ["}  // namespace fit", ""]
    return "\n".join(out)


def gen_list(mesgs):
    out = ["// Generated by tools/fit/gen_fit_profile.py from tools/fit/fit_profile.txt. Do not edit.",
           "// The profile messages in profile order: FIT_MESG(CamelName, name, global number).",
           "// Define FIT_MESG before including this file; it is meant to be included more than once."]
    for m in mesgs:
        out.append(f"FIT_MESG({camel(m['name'])}, {m['name']}, {m['num']})")
    out.append("")
    return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0
    for arg in argv[1:]:
        if arg.startswith("-"):
            print(f"gen_fit_profile: unknown option {arg} (see --help)", file=sys.stderr)
            return 2
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        mesgs = parse(argv[1])
        check(mesgs)
    except (ProfileError, ValueError) as e:
        print(f"gen_fit_profile: {e}", file=sys.stderr)
        return 1
    os.makedirs(argv[2], exist_ok=True)
    write_if_changed(os.path.join(argv[2], "FIT_ProfileMesgIndex.h"), gen_index(mesgs))
    write_if_changed(os.path.join(argv[2], "FIT_ProfileTable.cpp"), gen_table(mesgs))
    write_if_changed(os.path.join(argv[2], "FIT_Mesgs.h"), gen_mesgs(mesgs))
    write_if_changed(os.path.join(argv[2], "FIT_MesgListeners.h"), gen_listeners(mesgs))
    write_if_changed(os.path.join(argv[2], "FIT_MesgList.inc"), gen_list(mesgs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
