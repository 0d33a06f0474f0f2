#!/usr/bin/env python3
"""An HTTP sink for upload tests and benchmarks, on 127.0.0.1 with a free port.

Every PUT, POST or PATCH body is read in blocks of at most 1 MiB, counted and hashed with
MD5, and thrown away; the answer is "<bytes> <md5 hex>". Prints "PORT <n>" on its first
line once it listens. With --rate N it reads at most N bytes a second (a slow but steady
peer)."""
import argparse
import hashlib
import http.server
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rate", type=int, default=0)
    args = parser.parse_args()

    class Sink(http.server.BaseHTTPRequestHandler):
        def log_message(self, *unused):
            pass

        def take_body(self):
            left = int(self.headers.get("Content-Length", "0"))
            digest = hashlib.md5()
            count = 0
            block = 1 << 20
            if args.rate:
                block = max(1, args.rate // 10)
            while left > 0:
                data = self.rfile.read(min(block, left))
                if not data:
                    break
                digest.update(data)
                count += len(data)
                left -= len(data)
                if args.rate:
                    time.sleep(len(data) / args.rate)
            answer = ("%d %s" % (count, digest.hexdigest())).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(answer)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(answer)

        do_PUT = take_body
        do_POST = take_body
        do_PATCH = take_body

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Sink)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
