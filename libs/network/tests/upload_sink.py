#!/usr/bin/env python3
"""An HTTP sink for upload tests and benchmarks, on 127.0.0.1 with a free port.

Every PUT, POST or PATCH body (of a Content-Length, or chunked) is read in blocks of at
most 1 MiB, counted and hashed with MD5, and thrown away; the answer is "<bytes> <md5 hex>". Prints "PORT <n>" on its first
line once it listens. With --rate N it reads at most N bytes a second (a slow but steady
peer). With --json-id the answer is {"id":"<bytes>-<md5 hex>"} instead, as a video site
names a new video."""
import argparse
import hashlib
import http.server
import socket
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--json-id", action="store_true")
    args = parser.parse_args()

    class Sink(http.server.BaseHTTPRequestHandler):
        def log_message(self, *unused):
            pass

        def take(self, left, digest, block):
            count = 0
            while left > 0:
                data = self.rfile.read(min(block, left))
                if not data:
                    break
                digest.update(data)
                count += len(data)
                left -= len(data)
                if args.rate:
                    time.sleep(len(data) / args.rate)
            return count

        def take_body(self):
            digest = hashlib.md5()
            count = 0
            block = 1 << 20
            if args.rate:
                block = max(1, args.rate // 10)
            if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
                while True:
                    size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                    if size == 0:
                        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                            pass
                        break
                    count += self.take(size, digest, block)
                    self.rfile.readline()
            else:
                count = self.take(int(self.headers.get("Content-Length", "0")), digest, block)
            if args.json_id:
                answer = ('{"id":"%d-%s"}' % (count, digest.hexdigest())).encode()
            else:
                answer = ("%d %s" % (count, digest.hexdigest())).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(answer)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(answer)

        do_PUT = take_body
        do_POST = take_body
        do_PATCH = take_body

    class Server(http.server.ThreadingHTTPServer):
        def server_bind(self):
            # A slow peer keeps its receive buffer small (an eighth of a second of its
            # rate), as the kernel would otherwise let it grow to many seconds of bytes:
            # the sender would then finish writing long before the peer has read, and
            # wait on a silent connection for the peer to catch up. Accepted connections
            # take the listening socket's buffer size.
            if args.rate:
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, max(65536, args.rate // 8))
            super().server_bind()

    server = Server(("127.0.0.1", 0), Sink)
    sys.stdout.write("PORT %d\n" % server.server_address[1])
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
