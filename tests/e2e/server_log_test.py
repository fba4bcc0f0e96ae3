"""The real server's log, written into outputs that take it badly: every line that arrives is whole, and those that
arrive and those that the log counts as lost are all that it logged.

A crowd plays a round whose lines the test knows one by one: 50 players join one after another, each says 20 long
phrases over two seconds, and all but the first leave. Once the first has heard of every exit, the server is stopped
with SIGTERM, which has it write out the rest.
"""

import asyncio
import collections
import fcntl
import os
import pathlib
import re
import signal
import subprocess
import threading
import time

from harness import ProgramTest, join, pose, require_own_network, wait_until

PLAYERS = 50
PHRASES = 20
# Within a player's budget of talk: a burst of 20, then one each 100 ms.
PHRASE_INTERVAL_SECONDS = 0.1
# Between an exit that a player hears of and its line of the log, the server does next to nothing.
LOGGED_SECONDS = 0.5
# The pipe that nobody reads holds this many bytes, of which the log's writes of whole lines fill more than half.
PIPE_SIZE = 65536
LOST = re.compile(r"(\d+) lines of the log were lost here: its output fell behind")


def setUpModule():
    require_own_network("starts the server on its port and makes a file system")


def phrase(player, number):
    return f"{player:02}/{number:02} " + "." * 180


def expected_lines():
    lines = ["SERVER awaits connections on port: 8080"]
    for i in range(PLAYERS):
        lines += [f"CONNECTED ID: {i}", "------------- AFTER-SHAKE ----------------", f"p{i} joined with ID:{i}"]
    lines += [f"p{i} : {phrase(i, n)}" for n in range(PHRASES) for i in range(PLAYERS)]
    lines += [f"DISCONNECTED ID: {i}" for i in range(1, PLAYERS)]
    return lines


async def play_a_round(between_phrases, at_the_end):
    """Runs `at_the_end` in a thread once every line but the first player's exit has been logged."""
    players = []
    for i in range(PLAYERS):
        players.append(await join(f"p{i}", f"127.0.2.{i + 1}"))
        await players[-1].sync()  # The others have been told of the join: none is passed over as not joined.
    for number in range(PHRASES):
        for i, player in enumerate(players):
            text = phrase(i, number).encode()
            await player.send(b"T" + bytes([len(text)]) + text + b"\0\0")
        between_phrases(number)
        await asyncio.sleep(PHRASE_INTERVAL_SECONDS)
    for player in players[1:]:
        await player.connection.close()
    exits = set()
    while len(exits) < PLAYERS - 1:
        await players[0].send(pose(0))  # Which hands it what waits for it.
        await players[0].send(b"Labc")
        while (message := await players[0].connection.recv()) != b"labc":
            if message[:1] == b"e":
                exits.add(message[2] | message[3] << 8)
    await asyncio.sleep(LOGGED_SECONDS)
    await asyncio.to_thread(at_the_end)


class ServerLog(ProgramTest):
    def serve(self, output, **options):
        return self.start("glyphwalk-server", stdin=subprocess.DEVNULL, stdout=output, **options)

    def stop(self, server):
        server.send_signal(signal.SIGTERM)
        self.assertEqual(server.wait(timeout=10), -signal.SIGTERM)

    def count(self, log):
        """The lines of `log` that are whole, and the sum of the counts of lost lines among them."""
        lines = log.split("\n")[:-1]
        lost = sum(int(match[1]) for line in lines if (match := LOST.fullmatch(line)))
        return [line for line in lines if not LOST.fullmatch(line)], lost

    def check(self, log, counted):
        """Every line of `log` is whole and one that was logged; with `counted`, also that none went uncounted."""
        self.assertTrue(log.endswith("\n"), f"the last line is cut short: {log[-100:]!r}")
        arrived, lost = self.count(log)
        expected = expected_lines()
        self.assertEqual(collections.Counter(arrived) - collections.Counter(expected), collections.Counter(),
                         "lines cut short or glued together, or twice")
        print(f"{len(arrived)} of {len(expected)} lines arrived, {lost} counted as lost")
        if counted:
            self.assertEqual(len(arrived) + lost, len(expected))
        return arrived

    def test_a_file_system_that_is_full_for_a_while(self):
        """The log's file system fills up, and the test frees some of it now and then."""
        # A file system of 64 KB, in a mount namespace that a process holds for the test.
        holder = subprocess.Popen(["unshare", "-m", "sleep", "600"])
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        folder = self.home / "small"
        folder.mkdir()
        wait_until(lambda: os.readlink(f"/proc/{holder.pid}/ns/mnt") != os.readlink("/proc/self/ns/mnt"),
                   "the mount namespace")
        subprocess.run(["nsenter", "-t", str(holder.pid), "-m", "mount", "-t", "tmpfs", "-o", "size=64k", "small",
                        folder], check=True)
        seen = pathlib.Path(f"/proc/{holder.pid}/root{folder}")
        fillers = []
        for i in range(7):  # All but 8 KB.
            fillers.append(seen / f"filler{i}")
            fillers[-1].write_bytes(b"x" * 8192)
        with open(seen / "log", "w") as output:
            server = self.serve(output)
        wait_until(lambda: (seen / "log").stat().st_size > 0, "the server's first line")

        def free_some(number):
            if number % 5 == 4 and fillers:
                fillers.pop().unlink()
        def free_all_and_stop():
            for filler in fillers:
                filler.unlink()
            self.stop(server)  # Which has the log's thread write what it owes.
        asyncio.run(play_a_round(free_some, free_all_and_stop))
        self.check((seen / "log").read_text(), counted=True)

    def serve_into_pipe(self, size=None, blocking=True):
        """The server, logging into a pipe; returns it once its first line has been read, and the pipe's end."""
        reading, writing = os.pipe()
        self.addCleanup(os.close, reading)
        if size:
            fcntl.fcntl(writing, fcntl.F_SETPIPE_SZ, size)
        os.set_blocking(writing, blocking)
        server = self.serve(writing)
        os.close(writing)
        first = b""
        while not first.endswith(b"\n"):
            first += os.read(reading, 1)
        return server, reading, [first]

    def test_a_non_blocking_pipe_that_is_read_now_and_then(self):
        # As a parent that shares the pipe may set it.
        server, reading, pieces = self.serve_into_pipe(size=4096, blocking=False)

        def read_now_and_then():
            while piece := os.read(reading, 1 << 16):
                pieces.append(piece)
                time.sleep(0.05)
        reader = threading.Thread(target=read_now_and_then)
        reader.start()
        def has_come_or_been_counted():
            arrived, lost = self.count(b"".join(pieces).decode())
            return len(arrived) + lost >= len(expected_lines())

        def stop_once_all_came():
            wait_until(has_come_or_been_counted, "every line, or its count")
            self.stop(server)
        asyncio.run(play_a_round(lambda number: None, stop_once_all_came))
        reader.join()
        self.check(b"".join(pieces).decode(), counted=True)

    def test_a_pipe_that_nobody_reads_at_sigterm(self):
        server, reading, pieces = self.serve_into_pipe(size=PIPE_SIZE)
        asyncio.run(play_a_round(lambda number: None, lambda: self.stop(server)))
        os.set_blocking(reading, False)
        try:
            while piece := os.read(reading, 1 << 16):
                pieces.append(piece)
        except BlockingIOError:
            pass
        log = b"".join(pieces).decode()
        self.assertGreater(len(log), PIPE_SIZE // 2, "the pipe was not filled, so this showed nothing")
        self.check(log, counted=False)
