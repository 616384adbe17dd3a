#!/usr/bin/python3
# A secret store that never answers, as a locked keyring whose unlock prompt
# nobody answers looks to its clients: it owns the Secret Service's bus name
# on the session bus and reads no message, so every call to it stays
# pending until this process ends (the bus then fails the calls).
# Prints "ready" once it owns the name.
import os
import signal
import sys

import dbus

NAME = "org.freedesktop.secrets"

bus = dbus.SessionBus()
reply = bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
if reply != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    print("cannot own %s" % NAME, file=sys.stderr)
    sys.exit(1)
print("ready", flush=True)
# Nothing reads the connection from here on: no call is ever answered.
signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
while True:
    signal.pause()
