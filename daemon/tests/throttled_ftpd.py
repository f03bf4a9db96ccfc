#!/usr/bin/python3
"""pyftpdlib serving one folder to one account with every data connection
held to a byte rate, so a transfer lasts long enough to be interrupted.
Prints "port N" once it listens on 127.0.0.1."""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, rate = sys.argv[1:5]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
ThrottledDTPHandler.read_limit = int(rate)
ThrottledDTPHandler.write_limit = int(rate)
FTPHandler.authorizer = authorizer
FTPHandler.dtp_handler = ThrottledDTPHandler
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print("port %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
