#!/usr/bin/python3
"""An FTP server for tests: pyftpdlib on a given port, serving one folder.

Options make it misbehave the way a broken or hostile control might:
  --hostile        every LIST also offers entries that point out of the
                   listed folder ("..", "../../x", "/", absolute names)
  --stall NAME     commands whose argument contains NAME get no reply
  --rate BYTES     files are sent at about BYTES per second (a slow link)
  --stall-when F   while the file F exists, no command gets a reply (a control
                   that stopped answering); each swallowed command's name is
                   appended to F, a line each
A test can also see what it served, and who asked:
  --transfer-log F every file sent completely is appended to F, a line each,
                   as its path below the served folder
  --login-log F    the user name of every login tried (USER) is appended to
                   F, a line each
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--pasv", default="")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--hostile", action="store_true")
    parser.add_argument("--stall", default="")
    parser.add_argument("--transfer-log", default="")
    parser.add_argument("--banner", default="")
    parser.add_argument("--rate", type=int, default=0)
    parser.add_argument("--stall-when", default="")
    parser.add_argument("--login-log", default="")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    else:
        authorizer.add_anonymous(args.root, perm="elradfmwMT")

    hostile_lines = [
        "drwxr-xr-x   2 root     root         4096 Jan 01  2020 ..",
        "drwxr-xr-x   2 root     root         4096 Jan 01  2020 .",
        "-rw-r--r--   1 root     root           10 Jan 01  2020 ../../x",
        "drwxr-xr-x   2 root     root         4096 Jan 01  2020 /",
        "-rw-r--r--   1 root     root           10 Jan 01  2020 /etc/evil",
        "-rw-r--r--   1 root     root           10 Jan 01  2020 a/../../b",
    ]

    class HostileFS(AbstractedFS):
        def format_list(self, basedir, listing, ignore_err=True):
            for line in AbstractedFS.format_list(self, basedir, listing, ignore_err):
                yield line
            if args.hostile and len(listing) != 1:
                for line in hostile_lines:
                    yield (line + "\r\n").encode("utf8")

    class Handler(FTPHandler):
        abstracted_fs = HostileFS

        def pre_process_command(self, line, cmd, arg):
            if args.login_log and cmd == "USER":
                with open(args.login_log, "a") as log:
                    log.write((arg or "") + "\n")
            if args.stall and arg and args.stall in arg:
                return  # swallow the command: the client waits for ever
            if args.stall_when and os.path.exists(args.stall_when):
                with open(args.stall_when, "a") as seen:
                    seen.write(cmd + "\n")
                return
            return FTPHandler.pre_process_command(self, line, cmd, arg)

        def on_file_sent(self, file):
            if args.transfer_log:
                root = os.path.realpath(args.root)
                with open(args.transfer_log, "a") as log:
                    log.write("/" + os.path.relpath(os.path.realpath(file), root) + "\n")

    Handler.authorizer = authorizer
    if args.rate > 0:
        class SlowDTP(ThrottledDTPHandler):
            write_limit = args.rate
        Handler.dtp_handler = SlowDTP
    if args.banner:
        Handler.banner = args.banner
    Handler.permit_foreign_addresses = True
    # pyftpdlib answers a refused login only after 3 s, which the tests of
    # wrong credentials would spend waiting; the refusal itself is the same.
    Handler.auth_failed_timeout = 0.1
    if args.pasv:
        low, high = args.pasv.split("-")
        Handler.passive_ports = range(int(low), int(high) + 1)
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer((args.address, args.port), Handler)
    server.max_cons = 256
    sys.stdout.write("ready\n")
    sys.stdout.flush()
    server.serve_forever()


if __name__ == "__main__":
    main()
