#!/usr/bin/env python3
"""The weather services on loopback for the weather tests, or a proxy.

server: serves /data/ (the signed service: each request's signature is
checked with hmac against the application id and key given), /ig/api (the
XML service) and /search.php (the portal). Answers are the files of the
folder: <type>.json, ig.xml, portal.html; a missing file answers 404. Every
request is appended to log.jsonl as one JSON object.

proxy: an HTTP proxy that forwards only requests carrying the given Basic
credentials (407 otherwise) and appends each request to proxy.jsonl.

Both bind 127.0.0.1 on a free port and print "port N".
"""
import argparse
import base64
import hashlib
import hmac
import http.client
import http.server
import json
import os
import threading
import urllib.parse

LOCK = threading.Lock()


def log(folder, name, entry):
    with LOCK, open(os.path.join(folder, name), "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def url_encode(data):
    keep = b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.~"
    out = []
    for c in data:
        if c in keep:
            out.append(chr(c))
        elif c == 0x20:
            out.append("+")
        else:
            out.append("%%%02X" % c)
    return "".join(out)


def raw_query(query):
    params = {}
    for part in query.split("&"):
        name, _, value = part.partition("=")
        params[name] = value
    return params


class Server(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def file(self, name):
        path = os.path.join(self.server.folder, name)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        path, _, query = self.path.partition("?")
        params = raw_query(query)
        entry = {"path": path, "query": query, "agent": self.headers.get("User-Agent", "")}
        body = None
        if path == "/data/":
            base = "http://" + self.headers.get("Host", "")
            public = "%s/data/?areaid=%s&type=%s&date=%s&appid=%s" % (
                base, params.get("areaid", ""), params.get("type", ""), params.get("date", ""),
                url_encode(self.server.appid.encode()))
            digest = hmac.new(self.server.key.encode(), public.encode(), hashlib.sha1).digest()
            expected = url_encode(base64.b64encode(digest))
            entry["type"] = params.get("type", "")
            entry["date"] = params.get("date", "")
            entry["appid"] = params.get("appid", "")
            entry["signed"] = (params.get("key") == expected and
                               params.get("appid") == self.server.appid[:6])
            if entry["signed"]:
                body = self.file(entry["type"] + ".json")
            else:
                log(self.server.folder, "log.jsonl", entry)
                return self.answer(403, b"")
        elif path == "/ig/api":
            entry["hl"] = urllib.parse.unquote_plus(params.get("hl", ""))
            entry["weather"] = params.get("weather", "")
            body = self.file("ig.xml")
        elif path == "/search.php":
            entry["c"] = params.get("c", "")
            entry["city"] = urllib.parse.unquote_to_bytes(
                params.get("city", "").replace("+", " ")).decode("gbk", "replace")
            body = self.file("portal.html")
        log(self.server.folder, "log.jsonl", entry)
        if body is None:
            return self.answer(404, b"")
        self.answer(200, body)


class Proxy(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        wanted = "Basic " + base64.b64encode(
            (self.server.user + ":" + self.server.password).encode()).decode()
        given = self.headers.get("Proxy-Authorization")
        entry = {"url": self.path, "credentials": given is not None, "ok": given == wanted}
        log(self.server.folder, "proxy.jsonl", entry)
        if given != wanted:
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="weather"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        target = urllib.parse.urlsplit(self.path)
        conn = http.client.HTTPConnection(target.hostname, target.port or 80, timeout=10)
        headers = {k: v for k, v in self.headers.items()
                   if not k.lower().startswith("proxy-") and k.lower() != "connection"}
        conn.request("GET", target.path + ("?" + target.query if target.query else ""), headers=headers)
        reply = conn.getresponse()
        body = reply.read()
        self.send_response(reply.status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        conn.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("mode", choices=["server", "proxy"])
    p.add_argument("--folder", required=True)
    p.add_argument("--appid", default="")
    p.add_argument("--key", default="")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    a = p.parse_args()
    handler = Server if a.mode == "server" else Proxy
    httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    httpd.folder, httpd.appid, httpd.key = a.folder, a.appid, a.key
    httpd.user, httpd.password = a.user, a.password
    print("port %d" % httpd.server_address[1], flush=True)
    httpd.serve_forever()


if __name__ == "__main__":
    main()
