#!/usr/bin/env python3
"""Floods the BOOTP server port with hostile broadcasts, from the device's side
of the test network, which holds no address: random bytes of random lengths (0 to 1500), well-formed
requests from other Ethernet addresses, the device's own requests cut to 299
bytes or grown to 513, and requests whose option 43 runs off the vendor area.
Bounded: --count datagrams (at most 100,000) or --seconds, whichever ends first."""
import argparse
import random
import socket
import time

parser = argparse.ArgumentParser()
parser.add_argument("--link", required=True, help="the device's side of the link")
parser.add_argument("--device", required=True, help="the configured device's Ethernet address")
parser.add_argument("--count", type=int, default=100000)
parser.add_argument("--seconds", type=float, default=60)
parser.add_argument("--seed", type=int, default=9)
args = parser.parse_args()
count = min(args.count, 100000)
device = bytes.fromhex(args.device.replace(":", ""))
rng = random.Random(args.seed)


def request(mac, size=300):
    message = bytearray(rng.randbytes(size))
    message[0:3] = bytes([1, 1, 6])
    message[28:34] = mac
    message[236:240] = bytes([99, 130, 83, 99])
    return message


def stranger():
    while True:
        mac = bytes([0x02, 0xc4, 0x5b]) + rng.randbytes(3)
        if mac != device:
            return mac


def stored_request():
    message = request(stranger(), rng.choice([300, 301, 512]))
    message[240:250] = bytes([43, 6, 4, 4]) + rng.randbytes(4) + bytes([255, 0])
    return message


# An option 43 late in the area, behind a code-0 option that skips there,
# whose length and whose sub-options' lengths reach past byte 300 and up to
# the end of a 512-byte buffer.
def runaway_request():
    message = request(stranger(), rng.choice([300, 512]))
    p = rng.choice([4] + list(range(6, 64)))
    if p > 4:
        message[240:242] = bytes([0, p - 6])
    message[236 + p:238 + p] = bytes([43, rng.randrange(200, 256)])
    for sub in range(238 + p, len(message) - 1, 2):
        message[sub] = rng.choice([4, 4, 1, 255])
    return message


KINDS = [
    lambda: rng.randbytes(rng.randrange(0, 1501)),
    stored_request,
    lambda: request(device, 299),
    lambda: request(device, 513),
    runaway_request,
]

sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_BINDTODEVICE, args.link.encode())
start = time.monotonic()
sent = 0
while sent < count and time.monotonic() < start + args.seconds:
    sock.sendto(bytes(KINDS[sent % len(KINDS)]()), ("255.255.255.255", 67))
    sent += 1
print(f"sent={sent} seconds={time.monotonic() - start:.2f}", flush=True)
