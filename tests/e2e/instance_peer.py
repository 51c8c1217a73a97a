#!/usr/bin/env python3
"""Another process at a program's single-instance socket, as a stranger or
a stuck program would be there:
  ask PATH LINE           connects, sends LINE, prints "answer TEXT", "closed"
                          (no answer) or "refused ERROR" (no connection)
  squat PATH SECONDS MODE [OWNER]
                          listens at PATH for SECONDS, answering "1" to every
                          line (MODE answer) or nothing (MODE mute), its
                          socket file open to all and given to OWNER; prints
                          "listening", then "request LINE" for each line it gets
  stale PATH              leaves a socket file at PATH that nobody listens on
  silent PATH SECONDS N   for SECONDS, keeps N connections that say nothing
                          and one that sends a byte every 190 ms, opening
                          them again whenever they are closed"""
import os
import pwd
import socket
import sys
import time


def ask(path, line):
    s = socket.socket(socket.AF_UNIX)
    s.settimeout(3)
    try:
        s.connect(path)
    except OSError as e:
        print("refused", type(e).__name__)
        return
    try:
        s.sendall(line.encode() + b"\n")
        answer = s.recv(100)
    except OSError:
        answer = b""
    print("answer " + answer.decode(errors="replace").strip() if answer else "closed")


def squat(path, seconds, mode, owner):
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    os.chmod(path, 0o777)  # open to whoever it hopes to catch
    if owner:
        os.chown(path, pwd.getpwnam(owner).pw_uid, -1)
    s.listen(16)
    s.settimeout(0.1)
    print("listening", flush=True)
    held = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            c, _ = s.accept()
        except socket.timeout:
            continue
        if mode == "answer":
            c.settimeout(1)
            try:
                line = c.recv(100)
                if line:
                    print("request", line.decode(errors="replace").strip(), flush=True)
                    c.sendall(b"1\n")
            except OSError:
                pass
            c.close()
        else:
            held.append(c)


def stale(path):
    s = socket.socket(socket.AF_UNIX)
    s.bind(path)
    s.close()


def connect(path):
    s = socket.socket(socket.AF_UNIX)
    s.setblocking(False)
    try:
        s.connect(path)
    except OSError:
        s.close()
        return None
    return s


def closed(s):
    try:
        return s.recv(1) == b""
    except BlockingIOError:
        return False
    except OSError:
        return True


def silent(path, seconds, count):
    quiet = [None] * count
    dribbler = None
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        quiet = [s if s and not closed(s) else connect(path) for s in quiet]
        if dribbler is None or closed(dribbler):
            dribbler = connect(path)
        try:
            if dribbler:
                dribbler.send(b"x")
        except OSError:
            dribbler = None
        time.sleep(0.19)


command = sys.argv[1]
if command == "ask":
    ask(sys.argv[2], sys.argv[3])
elif command == "squat":
    squat(sys.argv[2], float(sys.argv[3]), sys.argv[4], sys.argv[5] if len(sys.argv) > 5 else None)
elif command == "stale":
    stale(sys.argv[2])
elif command == "silent":
    silent(sys.argv[2], float(sys.argv[3]), int(sys.argv[4]))
else:
    sys.exit("unknown command " + command)
