"""Independent reference for the URI and URL parameter escaping tests (of GLO and NET):
Python's urllib.parse.

usage: uri_oracle.py MODE IN OUT -- IN holds one UTF-8 text per line; OUT gets the
results, one per line, in the same order.
"""
import sys
import urllib.parse

URI_SAFE = "/:?@[]#"  # letters, digits and "_.-~" are always kept by quote()


def encode_uri(text):
    cut = text.find("://")
    if cut >= 0:
        return text[:cut + 3] + urllib.parse.quote(text[cut + 3:], safe=URI_SAFE)
    return urllib.parse.quote(text, safe=URI_SAFE)


def decode_uri(text):
    decoded = urllib.parse.unquote(text, errors="strict")
    return decoded[7:] if decoded.startswith("file://") else decoded


MODES = {
    "encode-uri": encode_uri,
    "decode-uri": decode_uri,
    "encode-param": lambda text: urllib.parse.quote(text, safe=""),
    "decode-param": lambda text: urllib.parse.unquote_plus(text, errors="strict"),
}


def main():
    mode, source, target = sys.argv[1:4]
    with open(source, encoding="utf-8", newline="\n") as f:
        lines = f.read().split("\n")[:-1]
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(MODES[mode](line) + "\n" for line in lines))


if __name__ == "__main__":
    main()
