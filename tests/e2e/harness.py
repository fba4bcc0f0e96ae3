"""What the end-to-end tests share: a private installation, processes that end with the test, a terminal, players
that speak the protocol themselves, and a link of the test's own with a round trip."""

import asyncio
import dataclasses
import fcntl
import gzip
import itertools
import os
import pathlib
import pty
import sys
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import termios
import time
import unittest

import pyte
import websockets

import delay_link

BUILD_DIR = pathlib.Path(os.environ["GLYPHWALK_BUILD_DIR"])
HERE = pathlib.Path(__file__).parent
PORT = 8080
# The promise of the connections' timers: an outage of 20 s is ridden out, and a connection whose peer has gone ends
# 50 s after its last sign, within a minute on a busy machine.
OUTAGE_SECONDS = 20
BOUND_SECONDS = 60

# A glyph that nothing else on the screen has.
MARK = "¥"
# Only a failing test waits this long, so it can allow for sanitizers on a busy machine.
PATIENCE_SECONDS = 60


def wait_until(condition, what, pause=0.02):
    """Returns the first true result of `condition`. `what` is a text, or a function that makes one, for a failure."""
    deadline = time.monotonic() + PATIENCE_SECONDS
    while not (result := condition()):
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what() if callable(what) else what}")
        time.sleep(pause)
    return result


def require_own_network(doing):
    """Skips the module unless it runs in a network of its own, which own_network makes: only loopback, as a user
    namespace's root. Only there is it safe for a test to `doing`, say, drop packets."""
    own_network = ([name for _, name in socket.if_nameindex()] == ["lo"] and
                   pathlib.Path("/proc/self/uid_map").read_text().split() != ["0", "0", "4294967295"])
    if not own_network:
        raise unittest.SkipTest(f"cannot run here: it {doing} in a network of its own, which this system does not "
                                "give (unshare -rn)")


def mark_sprite():
    """A player's sprite file whose every frame is one MARK, well clear of the ground."""
    layout = "118"  # One angle, one frame standing and eight walking.
    width = 2 * (1 + 8)  # With the reflections.
    black, blue, white = b"\0\0\0", b"\0\0\xff", b"\xff\xff\xff"
    content = struct.pack("<2i", -1, 3)
    for row, background in (layout.ljust(width), black), ("Z" * width, black), (MARK * width, blue):
        content += struct.pack("<2i", width, 1)
        content += b"".join(struct.pack("<i", glyph) + white + background for glyph in row.encode("cp437"))
    return gzip.compress(content)


class ProgramTest(unittest.TestCase):
    """Each test has a copy of the game's data in `self.home`, the working directory of the programs it starts."""

    maxDiff = None

    def setUp(self):
        self.home = pathlib.Path(tempfile.mkdtemp(prefix="glyphwalk-"))
        self.addCleanup(shutil.rmtree, self.home)
        shutil.copytree(BUILD_DIR / "data", self.home, dirs_exist_ok=True)

    def start(self, program, *arguments, inside=(), **options):
        """Starts one of our programs with the options of subprocess.Popen, as an argument of the command `inside` if
        one is given (such as unshare -n). It does not outlive the test."""
        process = subprocess.Popen([*inside, BUILD_DIR / "bin" / program, *arguments], cwd=self.home, **options)
        self.addCleanup(process.wait)
        self.addCleanup(process.kill)
        return process

    def start_logged(self, program, *arguments, **options):
        """Like `start`; the result's `output()` is all that the program has printed so far."""
        handle, log = tempfile.mkstemp(dir=self.home, prefix=program, suffix=".log")
        process = self.start(program, *arguments, stdin=subprocess.DEVNULL, stdout=handle, stderr=handle, **options)
        os.close(handle)
        process.output = lambda: pathlib.Path(log).read_text(errors="replace")
        return process


class Terminal:
    """The client in terminal mode, on a pseudo-terminal that a terminal emulator reads.

    The client draws as fast as its output is taken, so it runs only while one of the waiting methods is reading.
    """

    HOME = b"\033[H"
    ENTER_SCREEN = b"\033[?1049h"
    LEAVE_SCREEN = b"\033[39m\033[49m\033[?1049l\033[?7h\033[?25h\033[?1002l\033[?1006l"

    def __init__(self, test, *arguments, columns=80, rows=40):
        self.master, self.slave = pty.openpty()
        test.addCleanup(os.close, self.master)
        test.addCleanup(os.close, self.slave)
        self.settings_before = termios.tcgetattr(self.slave)
        self.resize(columns, rows)
        self.before = b""  # What was printed ahead of the game's screen.
        self.unread = b""  # What has come since the last whole frame.
        self.on_screen = False
        self.screen = pyte.Screen(*self.size)
        self.process = test.start("glyphwalk", "-term", *arguments, stdin=self.slave, stdout=self.slave,
                                  stderr=self.slave, preexec_fn=self._become_foreground)

    @staticmethod
    def _become_foreground():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        for number in (signal.SIGINT, signal.SIGHUP, signal.SIGQUIT):
            signal.signal(number, signal.SIG_DFL)

    def resize(self, columns, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.size = (columns or 80, rows or 50)

    def type(self, text):
        os.write(self.master, text.encode())

    def click(self, x, y):
        """A left click on the cell in column x and row y, counted from 0 at the top left."""
        self.type(f"\033[<0;{x + 1};{y + 1}M\033[<0;{x + 1};{y + 1}m")

    def _read(self, seconds):
        """Takes what the client prints within that time; false if that was nothing."""
        deadline = time.monotonic() + seconds
        pieces = []
        while (left := deadline - time.monotonic()) > 0 and select.select([self.master], [], [], left)[0]:
            pieces.append(os.read(self.master, 1 << 16))
        self.unread += b"".join(pieces)
        if not self.on_screen and self.ENTER_SCREEN in self.unread:
            self.before, _, self.unread = self.unread.partition(self.ENTER_SCREEN)
            self.on_screen = True
        return bool(pieces)

    def refresh(self):
        """Lets the client run for a moment, and puts its last whole frame on `screen`."""
        self._read(0.05)
        *frames, unfinished = self.unread.rsplit(self.HOME, 2)
        if len(frames) == 2:
            self.unread = self.HOME + unfinished
            self.screen = pyte.Screen(*self.size)
            self.screen.reset_mode(pyte.modes.DECAWM)
            pyte.ByteStream(self.screen).feed(frames[1])

    def text(self):
        return "\n".join(self.screen.display)

    def wait_until(self, condition, what, also=()):
        """Runs this client, and those in `also`, until `condition` holds."""
        def refreshed():
            for terminal in (self, *also):
                terminal.refresh()
            return condition()
        return wait_until(refreshed, lambda: f"{what}; the screen shows\n{self.text()}\n{self.unread[-2000:]}", pause=0)

    def wait_for(self, text, also=()):
        self.wait_until(lambda: text in self.text(), repr(text), also)

    def wait_for_exit(self):
        """Returns the exit status, and what was printed behind the game's screen."""
        def ended_and_drained():
            ended = self.process.poll() is not None
            return not self._read(0.05) and ended
        wait_until(ended_and_drained, "the client to end", pause=0)
        return self.process.returncode, self.unread.rpartition(self.LEAVE_SCREEN)[2].decode(errors="replace")

    def settings_are_restored(self):
        return termios.tcgetattr(self.slave) == self.settings_before


def pose(x):
    """An own pose: stance, position and direction, then equipment."""
    return b"P" + struct.pack("<3B4f", 0, 0, 0, x, 0, 0, 0) + b"\0\0"


@dataclasses.dataclass
class Player:
    connection: object  # A client connection of websockets.
    id: int

    async def send(self, message):
        await self.connection.send(message)

    async def sync(self):
        """Returns once the server has dealt with all that was sent."""
        await self.send(b"Labc")
        while await self.connection.recv() != b"labc":
            pass


async def join(name, address, server="127.0.0.1"):
    """A player at `address` that has joined. Nothing is sent on its behalf: no pings, no poses."""
    connection = await websockets.connect(f"ws://{server}:{PORT}/ws/y5/", local_addr=(address, 0),
                                          ping_interval=None, close_timeout=0.1)
    await connection.send(b"J" + name.encode().ljust(31, b"\0"))
    answer = await connection.recv()
    if answer[:2] != b"j\x32":
        raise AssertionError(f"{name} at {address} got {answer!r} for an answer to its join")
    return Player(connection, answer[2] | answer[3] << 8)


class Watcher:
    """A player who moves ten times a second and notes when it hears of the others, and what they say."""

    def __init__(self, player):
        self.connection = player.connection
        self.ids = {}  # By name.
        self.moved = {}  # Of each id, when its last pose came.
        self.exits = {}  # Of each id, when its exit came.
        self.said = {}  # Of each id, the texts of its phrases in the order in which they came.
        self.tasks = [asyncio.create_task(self.move()), asyncio.create_task(self.listen())]

    async def move(self):
        for step in itertools.count():
            await self.connection.send(pose(step % 100))
            await asyncio.sleep(0.1)

    async def listen(self):
        async for message in self.connection:
            now = time.monotonic()
            if message[:1] == b"j" and len(message) == 56:
                self.ids[message[24:].rstrip(b"\0").decode()] = message[20] | message[21] << 8
            elif message[:1] == b"p":
                self.moved[message[22] | message[23] << 8] = now
            elif message[:1] == b"e":
                self.exits[message[2] | message[3] << 8] = now
            elif message[:1] == b"t":
                text = message[4:4 + message[1]].decode(errors="replace")
                self.said.setdefault(message[2] | message[3] << 8, []).append(text)

    async def wait_until(self, condition, what):
        deadline = time.monotonic() + PATIENCE_SECONDS
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(f"the watcher gave up waiting for {what}")
            await asyncio.sleep(0.02)


def require_link():
    """Skips the module unless it may make a Link: a network of its own, and TUN devices in it."""
    require_own_network("makes network devices")
    try:
        os.close(delay_link.open_tun("probe"))
    except OSError as error:
        raise unittest.SkipTest(f"cannot run here: it needs TUN devices, which this system does not give ({error})")


def ip(*arguments, namespace_of=None):
    enter = ["nsenter", "-t", str(namespace_of), "-n"] if namespace_of else []
    subprocess.run([*enter, "ip", *arguments], check=True)


class Link:
    """The real server in a network of its own, joined to the test's by a link of the test's own (delay_link.py),
    which delays every packet by `delay_ms` each way and, between `cut` and `mend`, drops every packet to or from the
    addresses in `cut_off`. The server is at SERVER; the test's end of the link has PLAYER and WATCHER. It needs a
    network of the test's own and TUN devices (require_link), and ends with the test."""

    PLAYER = "10.7.0.1"
    SERVER = "10.7.0.2"
    WATCHER = "10.7.0.3"

    def __init__(self, test, delay_ms, cut_off=(PLAYER,)):
        self.server = test.start_logged("glyphwalk-server", inside=["unshare", "-n"])
        self.relay = subprocess.Popen([sys.executable, HERE / "delay_link.py", "near", "far", str(delay_ms), *cut_off],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        test.addCleanup(self.relay.stdout.close)
        test.addCleanup(self.relay.wait)
        test.addCleanup(self.relay.stdin.close)
        test.assertEqual(self.relay.stdout.readline(), "ready\n")
        for address in (self.PLAYER, self.WATCHER):
            ip("addr", "add", f"{address}/24", "dev", "near")
        ip("link", "set", "near", "up")
        ip("link", "set", "far", "netns", str(self.server.pid))
        ip("addr", "add", f"{self.SERVER}/24", "dev", "far", namespace_of=self.server.pid)
        ip("link", "set", "far", "up", namespace_of=self.server.pid)
        wait_until(lambda: "SERVER awaits" in self.server.output(), "the server to listen")

    def _tell(self, command):
        self.relay.stdin.write(command + "\n")
        self.relay.stdin.flush()

    def cut(self):
        self._tell("cut")

    def mend(self):
        self._tell("mend")


async def play_until(terminal, condition, what, started, bound_seconds, walks=True):
    """Lets the client on `terminal` run, walking and turning if it `walks`, until `condition` holds, and returns how
    long after `started` (on time.monotonic) that was; fails once `bound_seconds` after `started` have passed."""
    for step in itertools.count():
        if condition():
            return time.monotonic() - started
        if time.monotonic() > started + bound_seconds:
            raise AssertionError(f"{what} did not come within {bound_seconds} s; the screen shows\n{terminal.text()}")
        if walks:
            terminal.type("\033[A" if step % 4 else "\033[D")
        await asyncio.to_thread(terminal.refresh)


def send_queue(local, remote, port=PORT):
    """The bytes that wait in this network's system for `remote` on the connection from `local`, as ss -tn shows them
    (Send-Q), or None without such a connection."""
    def hex_address(address):  # As /proc/net/tcp gives it: the 32 bits in the machine's order.
        return socket.inet_aton(address)[::-1].hex().upper()
    for line in pathlib.Path("/proc/net/tcp").read_text().splitlines()[1:]:
        fields = line.split()
        if fields[1].startswith(hex_address(local) + ":") and fields[2] == f"{hex_address(remote)}:{port:04X}":
            return int(fields[4].split(":")[0], 16)
    return None


async def say(terminal, text):
    """Has the player on a Terminal of 80 x 40 cells, the default, say `text` on the on-screen keyboard, which a
    click on her character opens and Tab closes."""
    def on_the_keyboard():
        terminal.click(40, 17)
        terminal.wait_for("Enter")
        terminal.type(text)
        terminal.wait_for(text)
        terminal.click(*next((row.index("Enter"), y) for y, row in enumerate(terminal.screen.display)
                             if "Enter" in row))
        terminal.type("\t")
        terminal.wait_until(lambda: "Enter" not in terminal.text(), "the keyboard to close")
    await asyncio.to_thread(on_the_keyboard)
