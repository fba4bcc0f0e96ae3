"""A player on the real terminal client whose link to the server goes down, across a link with a round trip.

The server runs in a network of its own, joined to the test's by a link of the test's own (delay_link.py) that delays
every packet and can drop all of the player's. The player walks all the while, as somebody would who keeps playing
when the connection drops; a watcher on another address of the same link, which stays up, tells what the server makes
of it.
"""

import asyncio
import fcntl
import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from harness import BUILD_DIR, ProgramTest, Terminal, require_own_network, wait_until
from vanished_hosts_test import Watcher, join

PLAYER = "10.7.0.1"
SERVER = "10.7.0.2"
WATCHER = "10.7.0.3"
# The promise: a connection rides out an outage of 20 s, and ends within a minute once its peer has gone for good.
OUTAGE_SECONDS = 20
BOUND_SECONDS = 60
# So that the system has measured the round trip before the link goes down.
WARM_UP_SECONDS = 3
HERE = pathlib.Path(__file__).parent


def setUpModule():
    require_own_network("makes network devices")
    try:
        device = os.open("/dev/net/tun", os.O_RDWR)
        fcntl.ioctl(device, 0x400454CA, struct.pack("16sH", b"probe", 0x1001))
        os.close(device)
    except OSError as error:
        raise unittest.SkipTest(f"cannot run here: it needs TUN devices, which this system does not give ({error})")


def ip(*arguments, namespace_of=None):
    enter = ["nsenter", "-t", str(namespace_of), "-n"] if namespace_of else []
    subprocess.run([*enter, "ip", *arguments], check=True)


class LinkTest(ProgramTest):
    delay_ms = 0  # Each way.
    walks = True
    for_good = False

    def setUp(self):
        super().setUp()
        log, path = tempfile.mkstemp(dir=self.home, prefix="server", suffix=".log")
        self.server = subprocess.Popen(["unshare", "-n", BUILD_DIR / "bin" / "glyphwalk-server"], cwd=self.home,
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        os.close(log)
        self.addCleanup(self.server.wait)
        self.addCleanup(self.server.kill)
        self.server_output = lambda: pathlib.Path(path).read_text(errors="replace")

        self.link = subprocess.Popen([sys.executable, HERE / "delay_link.py", "near", "far", str(self.delay_ms),
                                      PLAYER], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.link.wait)
        self.addCleanup(self.link.stdin.close)
        self.assertEqual(self.link.stdout.readline(), "ready\n")
        for address in (PLAYER, WATCHER):
            ip("addr", "add", f"{address}/24", "dev", "near")
        ip("link", "set", "near", "up")
        ip("link", "set", "far", "netns", str(self.server.pid))
        ip("addr", "add", f"{SERVER}/24", "dev", "far", namespace_of=self.server.pid)
        ip("link", "set", "far", "up", namespace_of=self.server.pid)
        wait_until(lambda: "SERVER awaits" in self.server_output(), "the server to listen")

    def tell_link(self, command):
        self.link.stdin.write(command + "\n")
        self.link.stdin.flush()

    def test_the_player_plays_on(self):
        ann = Terminal(self, "-url", f"ann@{SERVER}/ws/y5/")
        ann.wait_for("ON LINE")
        asyncio.run(asyncio.wait_for(self.cut_off(ann), 3 * BOUND_SECONDS))

    async def play(self, ann, step, walks):
        """Lets ann's client run a moment, walking and turning if she `walks`."""
        if walks:
            ann.type("\033[A" if step % 4 else "\033[D")
        await asyncio.to_thread(ann.refresh)

    async def play_until(self, ann, condition, what, start, walks=True):
        for step in range(1_000_000):
            if condition():
                return time.monotonic() - start
            if time.monotonic() > start + BOUND_SECONDS:
                raise AssertionError(f"{what} did not come within {BOUND_SECONDS} s; the screen shows\n{ann.text()}")
            await self.play(ann, step, walks)

    async def cut_off(self, ann):
        watcher = Watcher(await join("watcher", WATCHER, server=SERVER))
        await watcher.wait_until(lambda: "ann" in watcher.ids, "ann's join")
        ann_id = watcher.ids["ann"]
        started = time.monotonic()
        await self.play_until(ann, lambda: time.monotonic() > started + WARM_UP_SECONDS, "the warm-up", started)

        self.tell_link("cut")
        cut_at = time.monotonic()
        if self.for_good:
            offline = await self.play_until(ann, lambda: "OFF LINE" in ann.text(), "OFF LINE", cut_at)
            await watcher.wait_until(lambda: ann_id in watcher.exits, "ann's exit")
            print(f"{self.delay_ms} ms each way, cut for good: OFF LINE after {offline:.1f} s, "
                  f"her exit told after {watcher.exits[ann_id] - cut_at:.1f} s")
            self.assertLess(watcher.exits[ann_id] - cut_at, BOUND_SECONDS)
            return

        await self.play_until(ann, lambda: time.monotonic() > cut_at + OUTAGE_SECONDS, "the outage's end", cut_at,
                              self.walks)
        self.tell_link("mend")
        mended_at = time.monotonic()
        moved = await self.play_until(ann, lambda: watcher.moved.get(ann_id, 0) > mended_at, "her next move", cut_at)
        print(f"{self.delay_ms} ms each way, walking {self.walks}: seen to move again {moved:.1f} s after the cut")
        self.assertIn("ON LINE", ann.text())
        self.assertNotIn(ann_id, watcher.exits)
        self.assertNotIn(f"DISCONNECTED ID: {ann_id}\n", self.server_output())


class Outage20ms(LinkTest):
    delay_ms = 20


class Outage200ms(LinkTest):
    delay_ms = 200


class Outage200msStandingStill(LinkTest):
    delay_ms = 200
    walks = False


class CutForGood200ms(LinkTest):
    delay_ms = 200
    for_good = True


del LinkTest  # Only its cases run.
