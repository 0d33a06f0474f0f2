#!/usr/bin/env python3
"""An https server on 127.0.0.1 for the Youku page's tests: it serves the stand-in of the
hosted upload page at the hosted page's path and at one other path, answers 404 elsewhere,
and writes its port to a file once it listens. Usage: CERT KEY PAGE PORTFILE."""
import http.server
import os
import ssl
import sys

CERT, KEY, PAGE, PORTFILE = sys.argv[1:5]
PATHS = {"/apps/Kavo/video_upload/youku/v1/uploadTalvex.html", "/elsewhere/page.html"}


class Handler(http.server.BaseHTTPRequestHandler):
    timeout = 20

    def do_GET(self):
        path = self.path.split("?")[0]
        if path in PATHS:
            with open(PAGE, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
        else:
            body = b"not here"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
# The handshake happens on each connection's own thread, at its first read: a client that
# opens a connection and says nothing (a browser's spare connection) holds up no other.
server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
with open(PORTFILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORTFILE + ".tmp", PORTFILE)
server.serve_forever()
