#!/usr/bin/env python3
"""A game server that fails on purpose, for comparing the command line's words
on Linux and Windows. The first part of the path says how it fails:

  /cut      a page cut short: 10 of 1000 announced bytes, then the connection closes
  /large    a page announced as 100 MB
  /ftp      a redirect to an ftp address
  /status   HTTP status 503
  /notweb   an answer that is not HTTP
  /gzipbad  a gzipped page with garbage after its end
  /gzipbig  a gzipped page that decodes to 65 MB, past the limit of a page
  /coding   a page in a coding not asked for (br)
  /stall    the answer never comes (held for 90 s)
  /data, /javascript, /fileslash   redirects to data:, javascript: and file:/x
  /nul      a redirect whose Location holds a NUL
  /longlocation   a redirect to an address of 95 kB
  /longline a header line of 200 kB
  /lengths  two Content-Lengths that differ
  /status0  status 000
  /bidi     a reason phrase holding U+202E
  /interim  "100 Continue" and "103 Early Hints" before the page
  /headers  header lines without end
  anything else (a TLS handshake too): status 400

Prints "listening on PORT" once ready; serves until killed.
"""
import gzip
import socketserver
import sys
import time


def compressed_answer(coding, body):
    return (b"HTTP/1.1 200 OK\r\nContent-Encoding: " + coding + b"\r\nContent-Length: "
            + str(len(body)).encode() + b"\r\n\r\n" + body)


def redirect(location):
    return b"HTTP/1.1 302 Found\r\nLocation: " + location + b"\r\nContent-Length: 0\r\n\r\n"


ANSWERS = {
    b"/cut": b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789",
    b"/large": b"HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n",
    b"/ftp": b"HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/week.txt\r\n"
             b"Content-Length: 0\r\n\r\n",
    b"/status": b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n",
    b"/notweb": b"SSH-2.0-OpenSSH_9.2\r\n\r\n",
    b"/gzipbad": compressed_answer(b"gzip", gzip.compress(b"601,Derby\r\n") + b"garbage!"),
    b"/gzipbig": compressed_answer(b"gzip", gzip.compress(b" " * (65 * 1024 * 1024), 6)),
    b"/coding": compressed_answer(b"br", b"\x0b\x02\x80page\x03"),
    b"/data": redirect(b"data:text/plain,601"),
    b"/javascript": redirect(b"javascript:alert(1)"),
    b"/fileslash": redirect(b"file:/x"),
    b"/nul": redirect(b"/week.asp?week=601\x00.txt"),
    b"/longlocation": redirect(b"http://127.0.0.1/" + b"a" * (95 * 1024)),
    b"/longline": b"HTTP/1.1 200 OK\r\nX-Padding: " + b"x" * (200 * 1024)
                  + b"\r\nContent-Length: 0\r\n\r\n",
    b"/lengths": b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n601,x",
    b"/status0": b"HTTP/1.1 000 Zero\r\nContent-Length: 0\r\n\r\n",
    b"/bidi": "HTTP/1.1 404 Not \u202eFound\r\nContent-Length: 0\r\n\r\n".encode(),
    b"/interim": b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                 b"HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n",
}


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        request = self.request.recv(65536)
        parts = request.split(b" ")
        path = parts[1] if len(parts) > 1 else b""
        kind = b"/" + path.split(b"/")[1] if path.startswith(b"/") and b"/" in path[1:] else path
        if kind == b"/stall":
            time.sleep(90)
            return
        if kind == b"/headers":
            # Until the client goes.
            self.request.sendall(b"HTTP/1.1 200 OK\r\n")
            try:
                while True:
                    self.request.sendall(b"X-A: b\r\n" * 1024)
            except OSError:
                return
        self.request.sendall(ANSWERS.get(kind, b"HTTP/1.1 400 Bad Request\r\n"
                                               b"Content-Length: 0\r\nConnection: close\r\n\r\n"))


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


if __name__ == "__main__":
    with Server(("127.0.0.1", 0), Handler) as server:
        print("listening on", server.server_address[1], flush=True)
        server.serve_forever()
