"""A link with a round trip, between two TUN devices: every packet that one takes comes out of the other a fixed time
later, as over a long path with room enough for everything; and the packets to and from some addresses can be dropped,
as when the path is down.

    python3 delay_link.py <near device> <far device> <milliseconds each way> <address>...

makes both devices, prints "ready" and relays until its standard input ends. A line "cut" on its input drops every
packet to or from the addresses named, and a line "mend" ends that. It must run where it may make devices: in the
namespaces of the test's own. The devices go when it ends.
"""

import collections
import fcntl
import os
import selectors
import socket
import struct
import sys
import time

TUNSETIFF = 0x400454CA
IFF_TUN = 0x0001
IFF_NO_PI = 0x1000
# More than any packet of a link with an MTU of 1500.
READ_SIZE = 65536


def open_tun(name):
    device = os.open("/dev/net/tun", os.O_RDWR | os.O_NONBLOCK)
    fcntl.ioctl(device, TUNSETIFF, struct.pack("16sH", name.encode(), IFF_TUN | IFF_NO_PI))
    return device


def addresses_of(packet):
    """The source and the destination of an IPv4 packet."""
    return packet[12:16], packet[16:20]


def main():
    near_name, far_name, delay_ms, *named = sys.argv[1:]
    delay = int(delay_ms) / 1000
    cut_off = {socket.inet_aton(address) for address in named}
    near, far = open_tun(near_name), open_tun(far_name)
    # By device taken from: the packets on their way, with the time at which each comes out of the other device.
    on_the_way = {near: collections.deque(), far: collections.deque()}
    other = {near: far, far: near}
    is_cut = False

    selector = selectors.DefaultSelector()
    selector.register(near, selectors.EVENT_READ)
    selector.register(far, selectors.EVENT_READ)
    selector.register(sys.stdin, selectors.EVENT_READ)
    print("ready", flush=True)
    while True:
        due = [queue[0][0] for queue in on_the_way.values() if queue]
        timeout = max(0, min(due) - time.monotonic()) if due else None
        for key, _ in selector.select(timeout):
            if key.fileobj is sys.stdin:
                line = sys.stdin.readline()
                if not line:
                    return
                is_cut = line.strip() == "cut"
                continue
            while True:
                try:
                    packet = os.read(key.fileobj, READ_SIZE)
                except BlockingIOError:
                    break
                if is_cut and cut_off & set(addresses_of(packet)):
                    continue
                on_the_way[key.fileobj].append((time.monotonic() + delay, packet))
        now = time.monotonic()
        for device, queue in on_the_way.items():
            while queue and queue[0][0] <= now:
                try:
                    os.write(other[device], queue.popleft()[1])
                except OSError:  # A device that is not up yet takes nothing, as a cable not plugged in.
                    pass


if __name__ == "__main__":
    main()
