"""Players whose hosts vanish without a word, beside players whose hosts answer, on the real server and clients.

A host vanishes when every packet to and from its address is dropped, as on a network whose far end was switched off:
nothing tells either end, so only the timers of the connections can end them.
"""

import asyncio
import dataclasses
import os
import shutil
import signal
import subprocess
import time
import unittest

import websockets

from harness import (BOUND_SECONDS, PATIENCE_SECONDS, ProgramTest, Terminal, Watcher, join, pose, require_own_network,
                     wait_until)

# Every party has an address of its own. The server listens on all of 127.0.0.0/8, and one client dials it at an
# address of its own, so that the server can vanish for that client alone.
SERVER = "127.0.0.1"
SERVER_FOR_DAN = "127.0.0.3"
WATCHER = "127.0.0.2"
# Long enough for the acknowledgement of what a player received to reach the server.
SETTLE_SECONDS = 0.2
NFT = shutil.which("nft", path=os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"]))


def setUpModule():
    require_own_network("drops packets")
    if not NFT:
        raise unittest.SkipTest("cannot run here: it drops packets with nft, of Debian's package nftables")


def nft(*commands):
    subprocess.run([NFT, "-f", "-"], input="\n".join(commands), text=True, check=True)


def table(address):
    return "cut_" + address.replace(".", "_")


def drop(address, *fields):
    """Drops the packets whose `fields` (saddr, daddr) hold `address`, until `restore`."""
    chain = f"ip {table(address)} arriving"
    nft(f"add table ip {table(address)}", f"add chain {chain} {{ type filter hook input priority 0; }}",
        *(f"add rule {chain} ip {field} {address} drop" for field in fields))


def restore(address):
    nft(f"delete table ip {table(address)}")


@dataclasses.dataclass
class Case:
    what: str
    address: str
    players: int
    data_on_its_way: bool  # The server has sent them what they have not acknowledged.
    seconds_away: float | None  # None for good.


CASES = [
    # 15 from one address, and another 15 back once they are gone, are more than its 25 places.
    Case("vanished", "127.0.1.1", 15, False, None),
    Case("vanished with data on its way", "127.0.1.2", 15, True, None),
    Case("back after a brief outage", "127.0.1.3", 1, False, 12),
    Case("back after a brief outage with data on its way", "127.0.1.4", 1, True, 8),
]


class VanishedHosts(ProgramTest):
    def test_players_whose_hosts_vanish_leave_and_give_back_their_places(self):
        server = self.start_logged("glyphwalk-server")
        wait_until(lambda: "SERVER awaits" in server.output(), "the server to listen")
        cat = self.play("cat", SERVER)
        dan = self.play("dan", SERVER_FOR_DAN, also=[cat])
        asyncio.run(asyncio.wait_for(self.vanish_beside_others(cat, dan), 3 * PATIENCE_SECONDS))

    def play(self, name, address, also=()):
        terminal = Terminal(self, "-url", f"{name}@{address}/ws/y5/")
        self.addCleanup(os.kill, terminal.process.pid, signal.SIGCONT)
        terminal.wait_for("ON LINE", also)
        return terminal

    async def vanish_beside_others(self, cat, dan):
        watcher = Watcher(await join("watcher", WATCHER))
        parties = {case.what: [await join(f"p{i}", case.address) for i in range(case.players)] for case in CASES}
        await watcher.wait_until(lambda: {"cat", "dan"} <= watcher.ids.keys(), "cat and dan")

        os.kill(cat.process.pid, signal.SIGSTOP)  # Its host still answers for it.
        paused_at = time.monotonic()
        cut_at = {case.what: await self.cut_off(case, parties[case.what], watcher) for case in CASES}
        drop(SERVER_FOR_DAN, "saddr", "daddr")
        dan_cut_at = time.monotonic()
        dan_offline_after = await self.play_until_offline(dan, dan_cut_at)
        gone = [watcher.ids["dan"], *(p.id for case in CASES if case.seconds_away is None for p in parties[case.what])]
        await watcher.wait_until(lambda: watcher.exits.keys() >= set(gone), "every exit")

        for case in CASES:
            if case.seconds_away is None:
                seconds = [watcher.exits[player.id] - cut_at[case.what] for player in parties[case.what]]
                print(f"{case.what}: the exits were told after {min(seconds):.1f} to {max(seconds):.1f} s")
                self.assertLess(max(seconds), BOUND_SECONDS, case.what)
        print(f"the server vanished: dan was off line after {dan_offline_after:.1f} s")
        self.assertLess(dan_offline_after, BOUND_SECONDS)
        self.assertLess(watcher.exits[watcher.ids["dan"]] - dan_cut_at, BOUND_SECONDS)

        await self.still_there(cat, paused_at, [p for case in CASES if case.seconds_away for p in parties[case.what]],
                               watcher)
        for case in CASES:
            if case.seconds_away is None:
                restore(case.address)
                self.assertEqual(await self.count_joins(case), case.players, f"back in after {case.what}")

    async def cut_off(self, case, players, watcher):
        """Makes the host of `players` vanish, and returns when."""
        if case.data_on_its_way:
            drop(case.address, "daddr")
            cut_at = time.monotonic()
            for player in players:  # The server answers each with what waits for it, and then passes the pose on.
                await player.send(pose(player.id))
            await watcher.wait_until(lambda: all(watcher.moved.get(p.id, 0) > cut_at for p in players), case.what)
            drop(case.address, "saddr")
        else:
            for player in players:
                await player.sync()
            await asyncio.sleep(SETTLE_SECONDS)
            drop(case.address, "saddr", "daddr")
            cut_at = time.monotonic()
        if case.seconds_away:
            asyncio.get_running_loop().call_later(case.seconds_away, restore, case.address)
        return cut_at

    async def count_joins(self, case):
        joined = 0
        for i in range(case.players):
            try:
                await join(f"q{i}", case.address)
                joined += 1
            except (OSError, websockets.WebSocketException):  # It was closed without an answer.
                pass
        return joined

    async def play_until_offline(self, dan, cut_at):
        """Dan moves on, so that the client sends into a connection that nobody acknowledges."""
        while "OFF LINE" not in dan.text():
            if time.monotonic() > cut_at + PATIENCE_SECONDS:
                raise AssertionError(f"dan stayed on line; the screen shows\n{dan.text()}")
            dan.type("\033[A")
            await asyncio.to_thread(dan.refresh)
        return time.monotonic() - cut_at

    async def still_there(self, cat, paused_at, back, watcher):
        """Those whose hosts answered, or came back, are still in: nobody has heard of their exit, and they play on."""
        await asyncio.sleep(max(0, paused_at + BOUND_SECONDS - time.monotonic()))
        self.assertFalse({watcher.ids["cat"], *(player.id for player in back)} & watcher.exits.keys(),
                         "the ids of those ended though their hosts answered or came back")
        for player in back:
            await player.sync()
        os.kill(cat.process.pid, signal.SIGCONT)
        resumed_at = time.monotonic()
        while watcher.moved.get(watcher.ids["cat"], 0) < resumed_at:
            cat.type("\033[A")
            await asyncio.to_thread(cat.refresh)
            if time.monotonic() > resumed_at + PATIENCE_SECONDS:
                raise AssertionError(f"cat is not seen to move; the screen shows\n{cat.text()}")
        self.assertIn("ON LINE", cat.text())

