#!/usr/bin/python3
"""pyftpdlib serving one folder to one account, sending file data at a held
byte rate (receiving at full speed), so a download lasts long enough to be
interrupted. Logs every command as pyftpdlib does; prints "port N" once it
listens on 127.0.0.1."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

root, user, password, rate = sys.argv[1:5]
# Every command, as the tests read pyftpdlib's own log.
config_logging(level=logging.DEBUG)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
ThrottledDTPHandler.read_limit = 0
ThrottledDTPHandler.write_limit = int(rate)
FTPHandler.authorizer = authorizer
FTPHandler.dtp_handler = ThrottledDTPHandler
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print("port %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever()
