#!/usr/bin/python3
"""An FTP server that says what real ones do not: multi-line replies, a PASV
naming another host, a refused EPSV, a refused completion, silence. Every
command line received goes to the log file as it arrived. Prints "port N"
once it listens on 127.0.0.1."""
import argparse
import socket
import socketserver
import sys
import threading

ap = argparse.ArgumentParser()
ap.add_argument("--log", required=True)
ap.add_argument("--multiline", action="store_true")
ap.add_argument("--refuse-epsv", action="store_true")
ap.add_argument("--pasv-host", default="127,0,0,1")
ap.add_argument("--store-reply", default="226 Transfer complete")
ap.add_argument("--silent", action="store_true", help="never greet")
ap.add_argument("--listing", help="a file whose bytes LIST sends")
ap.add_argument("--refuse-list", action="store_true")
ap.add_argument("--list-reply", default="226 listed", help="the reply after the listing's data")
ap.add_argument("--file", action="append", default=[], help="name=size, or name=size:reported")
args = ap.parse_args()

log_lock = threading.Lock()
files = {}
reported = {}
for spec in args.file:
    name, size = spec.split("=", 1)
    if ":" in size:
        size, rep = size.split(":")
        reported[name] = int(rep)
    files[name] = bytes((i * 7 + 3) % 251 for i in range(int(size)))


def log(line):
    with log_lock, open(args.log, "a") as f:
        f.write(line + "\n")


class Handler(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write(text.encode() + b"\r\n")
        self.wfile.flush()

    def open_data(self):
        if self.passive is None:
            return None
        conn, _ = self.passive.accept()
        self.passive.close()
        self.passive = None
        return conn

    def handle(self):
        if args.silent:
            self.request.recv(1)
            return
        self.passive = None
        rest = 0
        self.reply("220 scripted server")
        while True:
            raw = self.rfile.readline()
            if not raw:
                return
            line = raw.decode("latin-1").rstrip("\r\n")
            log(line)
            verb, _, arg = line.partition(" ")
            verb = verb.upper()
            if verb == "USER":
                self.reply("331 password please")
            elif verb == "PASS":
                if args.multiline:
                    self.reply("230-Welcome\r\n230-still welcome\r\n 230 indented text\r\n230 Logged in")
                else:
                    self.reply("230 Logged in")
            elif verb == "PWD":
                self.reply('257 "/" is the folder')
            elif verb in ("TYPE", "NOOP", "MODE", "STRU"):
                self.reply("200 ok")
            elif verb in ("CWD", "DELE", "MKD", "RMD"):
                self.reply("250 ok")
            elif verb == "SIZE":
                if arg in reported:
                    self.reply("213 %d" % reported[arg])
                elif arg in files:
                    self.reply("213 %d" % len(files[arg]))
                else:
                    self.reply("550 no such file")
            elif verb == "REST":
                rest = int(arg)
                self.reply("350 restarting at %d" % rest)
            elif verb in ("EPSV", "PASV"):
                if verb == "EPSV" and args.refuse_epsv:
                    self.reply("500 EPSV not understood")
                    continue
                self.passive = socket.socket()
                self.passive.bind(("127.0.0.1", 0))
                self.passive.listen(1)
                port = self.passive.getsockname()[1]
                if verb == "EPSV":
                    self.reply("229 Entering Extended Passive Mode (|||%d|)" % port)
                else:
                    self.reply("227 Entering Passive Mode (%s,%d,%d)" % (args.pasv_host, port >> 8, port & 255))
            elif verb == "RETR":
                if arg not in files:
                    self.reply("550 no such file")
                    continue
                self.reply("150 sending")
                conn = self.open_data()
                conn.sendall(files[arg][rest:])
                conn.close()
                rest = 0
                self.reply("226 Transfer complete")
            elif verb in ("LIST", "NLST"):
                if args.refuse_list:
                    self.reply("550 no listing today")
                    continue
                self.reply("150 listing")
                conn = self.open_data()
                if args.listing:
                    with open(args.listing, "rb") as f:
                        conn.sendall(f.read())
                conn.close()
                self.reply(args.list_reply)
            elif verb in ("RNFR",):
                self.reply("350 ready for RNTO")
            elif verb in ("RNTO",):
                self.reply("250 renamed")
            elif verb in ("STOR", "APPE"):
                self.reply("150 go ahead")
                conn = self.open_data()
                data = b""
                while True:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    data += chunk
                conn.close()
                files[arg] = (files.get(arg, b"") if verb == "APPE" else b"") + data
                log("STORED %s %d" % (arg, len(data)))
                self.reply(args.store_reply)
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not implemented")


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
