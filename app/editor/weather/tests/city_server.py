#!/usr/bin/env python3
"""A city-list service on loopback for the tests: /ig/cities?country=XX
answers <folder>/XX.xml; XX.drop closes the connection unanswered, XX.stall
answers nothing for a minute. Each request's path and User-Agent are
appended to <folder>/requests.log."""
import http.server
import os
import sys
import time
import urllib.parse

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a", encoding="utf-8") as log:
            log.write(f"{self.path}\t{self.headers.get('User-Agent', '')}\n")
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        base = os.path.join(folder, query.get("country", [""])[0])
        if os.path.exists(base + ".drop"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if os.path.exists(base + ".stall"):
            time.sleep(60)
            return
        try:
            with open(base + ".xml", "rb") as f:
                body = f.read()
        except OSError:
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(f"port {server.server_address[1]}", flush=True)
server.serve_forever()
