#!/usr/bin/python3
"""aiosmtpd on loopback whose replies the test chooses. Prints "port N" once
it listens; appends one line per event to the log (AUTH with the user and
password it got and whether TLS was up, the envelope, QUIT) and keeps each
mail's data as mail-N.eml beside the log.

  --mode ok | user-refused | pass-535 | pass-454 | pass-close | silent
  --refuse ADDR      RCPT of ADDR gets 550
  --tls CERT KEY     offer STARTTLS with this certificate
"""
import argparse
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, MISSING

args = None
count = 0


def log(line):
    with open(args.log, "a", encoding="utf-8") as f:
        f.write(line + "\n")


class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in args.refuse:
            return "550 5.1.1 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        with open(os.path.join(os.path.dirname(args.log), "mail-%d.eml" % count), "wb") as f:
            f.write(envelope.original_content)
        log("MAIL from=%s to=%s" % (envelope.mail_from, ",".join(envelope.rcpt_tos)))
        return "250 OK queued"


class Scripted(SMTP):
    async def auth_LOGIN(self, _, words):
        if len(words) != 1:
            await self.push("501 initial response not expected")
            return AuthResult(success=False, handled=True)
        login = await self.challenge_auth(self.AuthLoginUsernameChallenge)
        if login is MISSING:
            return AuthResult(success=False)
        if args.mode == "user-refused":
            await self.push("535 5.7.8 no such sender")
            return AuthResult(success=False, handled=True)
        password = await self.challenge_auth(self.AuthLoginPasswordChallenge)
        if password is MISSING:
            return AuthResult(success=False)
        tls = 1 if self._tls_protocol is not None else 0
        log("AUTH user=%s password=%s tls=%d" % (login.decode("latin-1"), password.decode("latin-1"), tls))
        if args.mode == "pass-535":
            await self.push("535 5.7.8 credentials invalid")
            return AuthResult(success=False, handled=True)
        if args.mode == "pass-454":
            await self.push("454 4.7.0 temporary authentication failure")
            return AuthResult(success=False, handled=True)
        if args.mode == "pass-close":
            self.transport.close()
            return AuthResult(success=False, handled=True)
        return AuthResult(success=True, auth_data=login)

    async def smtp_QUIT(self, arg):
        log("QUIT")
        await super().smtp_QUIT(arg)


class Silent(asyncio.Protocol):
    def connection_made(self, transport):
        self.transport = transport


async def main():
    global args
    p = argparse.ArgumentParser()
    p.add_argument("--mode", default="ok")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--tls", nargs=2)
    p.add_argument("--log", required=True)
    args = p.parse_args()
    loop = asyncio.get_running_loop()
    if args.mode == "silent":
        factory = Silent
    else:
        context = None
        if args.tls:
            context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            context.load_cert_chain(args.tls[0], args.tls[1])
        handler = Handler()

        def factory():
            return Scripted(handler, tls_context=context, auth_require_tls=False, hostname="mail.test")

    server = await loop.create_server(factory, "127.0.0.1", 0)
    print("port %d" % server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)
