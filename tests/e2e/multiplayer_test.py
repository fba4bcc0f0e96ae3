"""The real server, with a WebSocket client that is not ours and with the real game in terminals."""

import asyncio
import contextlib
import math
import signal
import socket
import struct
import subprocess
import threading

import websockets

from harness import BUILD_DIR, MARK, PATIENCE_SECONDS, ProgramTest, Terminal, mark_sprite, wait_until

PORT = 8080
URL = f"ws://127.0.0.1:{PORT}/ws/y5/"
# Animation, frame, action and mount, position, direction.
STANCE = struct.pack("<3B4f", 1, 2, 0x01, 3.5, -4, 60, 90)
UNMOVED = struct.pack("<3B4f", 0, 0, 0, 0, 0, -1000, 0)
SWORD = b"\x01\x00"


def setUpModule():
    """Beside another program on the server's port every case would wait in vain, so that ends the test at once."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)  # As the server does.
        try:
            probe.bind(("", PORT))
        except OSError as error:
            raise AssertionError(f"port {PORT} is taken ({error.strerror}), perhaps by a ./run server; the test needs "
                                 "it free, or a system where own_network can give it a network of its own") from None


def default_sigpipe():
    """Gives SIGPIPE the default that a shell gives it, which a test runner may have changed or blocked."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGPIPE})


def connect():
    # The server ends a connection without a closing handshake, so there is none to wait for.
    return websockets.connect(URL, close_timeout=0.1)


class ServerTest(ProgramTest):
    def start_server(self):
        server = self.start_logged("glyphwalk-server")
        self.wait_for_log(server, "SERVER awaits connections on port: 8080\n")
        return server

    def wait_for_log(self, server, text):
        wait_until(lambda: text in server.output(), lambda: f"{text!r} in the log:\n{server.output()}")


class Server(ServerTest):
    async def meet_talk_and_leave(self, server):
        async with connect() as ann:
            await ann.send(b"Labc")
            self.assertEqual(await ann.recv(), b"labc")
            await ann.send(b"Jann".ljust(32, b"\0"))
            self.assertEqual(await ann.recv(), b"j\x32\0\0")
            self.wait_for_log(server, "joined with ID:0\n")
            await (await ann.ping(b"still there?"))

            name = b"b\033[2Jb"
            text = b"\033]0;mine\a\n\xff".ljust(255, b"x")
            async with connect() as bob:
                await bob.send(b"J" + name.ljust(31, b"\0"))
                self.assertEqual(await bob.recv(), b"j\x32\1\0")
                self.assertEqual(await bob.recv(), b"j" + UNMOVED + b"\0\0\0\0" + b"ann".ljust(32, b"\0"))
                await bob.send(b"P" + STANCE + SWORD)
                await bob.send(b"T\xff" + text + b"\0\0")
            self.wait_for_log(server, "DISCONNECTED ID: 1\n")

            await ann.send(b"P" + STANCE + SWORD)
            self.assertEqual([await ann.recv() for _ in range(4)], [
                b"j" + UNMOVED + b"\1\0\0\0" + name.ljust(32, b"\0"),
                b"p" + STANCE + SWORD + b"\1\0",
                b"t\xff\1\0" + text,
                b"e\0\1\0",
            ])
        self.wait_for_log(server, "DISCONNECTED ID: 0\n")

    def test_relays_bytes_unchanged_and_logs_them_harmless(self):
        server = self.start_server()
        asyncio.run(asyncio.wait_for(self.meet_talk_and_leave(server), PATIENCE_SECONDS))
        self.assertEqual(server.output().splitlines(), [
            "SERVER awaits connections on port: 8080",
            "CONNECTED ID: 0",
            "------------- AFTER-SHAKE ----------------",
            "ann joined with ID:0",
            "CONNECTED ID: 1",
            "------------- AFTER-SHAKE ----------------",
            "b?[2Jb joined with ID:1",
            "b?[2Jb : ?]0;mine? ?" + "x" * 244,
            "DISCONNECTED ID: 1",
            "DISCONNECTED ID: 0",
        ])

    async def move_beside_a_silent_connection(self):
        async with connect() as ann, connect():
            await ann.send(b"Jann".ljust(32, b"\0"))
            await ann.recv()
            for step in range(10_000):  # The silent one costs the log one line, not one for each pose.
                await ann.send(b"P" + STANCE + struct.pack("<H", step))
            await ann.send(b"Labc")
            self.assertEqual(await ann.recv(), b"labc")

    def test_a_silent_connection_and_an_unread_log_stop_nobody(self):
        server = self.start("glyphwalk-server", stdout=subprocess.PIPE)
        self.addCleanup(server.stdout.close)
        self.assertIn(b"SERVER awaits", server.stdout.readline())
        asyncio.run(asyncio.wait_for(self.move_beside_a_silent_connection(), PATIENCE_SECONDS))

    async def join_one_after_another(self):
        for name in b"ann", b"bob":
            async with connect() as player:
                await player.send(b"J" + name.ljust(31, b"\0"))
                self.assertEqual((await player.recv())[:2], b"j\x32")
                await player.send(b"Labc")  # By now the log's lines of the join have been written, or tried.
                self.assertEqual(await player.recv(), b"labc")

    def test_plays_on_when_the_reader_of_its_log_goes_away(self):
        server = self.start("glyphwalk-server", stdout=subprocess.PIPE, preexec_fn=default_sigpipe)
        self.assertIn(b"SERVER awaits", server.stdout.readline())
        server.stdout.close()  # As a pager does that is quit.
        asyncio.run(asyncio.wait_for(self.join_one_after_another(), PATIENCE_SECONDS))
        self.assertIsNone(server.poll())

    def test_runs_without_a_map_but_not_beside_another_server(self):
        (self.home / "vyk/game_map.vyk").unlink()
        self.assertIn("vyk/game_map.vyk", self.start_server().output())
        second = self.start_logged("glyphwalk-server")
        self.assertEqual(second.wait(PATIENCE_SECONDS), 1)
        self.assertIn("cannot listen on port 8080", second.output())

    def test_links_no_window_library(self):
        libraries = subprocess.check_output(["ldd", BUILD_DIR / "bin/glyphwalk-server"], text=True)
        self.assertIn("libc.so", libraries)
        self.assertNotRegex(libraries, r"libX|libGL|libOpenGL")


def columns_with_a_player(terminal):
    """A player's reflection is in the same column."""
    return {x for row in terminal.screen.display for x, glyph in enumerate(row) if glyph == MARK}


class Onlooker:
    """A player of the test's own who is never placed, so nobody sees it, and who learns where the others stand."""

    def __init__(self, test):
        self.ids, self.places = {}, {}
        loop = asyncio.new_event_loop()
        watching = loop.create_task(self._watch())
        thread = threading.Thread(target=loop.run_until_complete, args=(watching,))
        thread.start()
        test.addCleanup(loop.close)
        test.addCleanup(thread.join)
        test.addCleanup(loop.call_soon_threadsafe, watching.cancel)

    async def _watch(self):
        with contextlib.suppress(asyncio.CancelledError, websockets.ConnectionClosed):
            async with connect() as connection:
                await connection.send(b"Jonlooker".ljust(32, b"\0"))
                posing = asyncio.create_task(self._pose(connection))
                try:
                    async for message in connection:
                        if message[:1] == b"j" and len(message) == 56:
                            self.ids[message[24:].partition(b"\0")[0].decode()] = message[20:22]
                            self.places[message[20:22]] = struct.unpack_from("<3f", message, 4)
                        elif message[:1] == b"p":
                            self.places[message[22:24]] = struct.unpack_from("<3f", message, 4)
                finally:
                    posing.cancel()
                    await asyncio.wait([posing])

    @staticmethod
    async def _pose(connection):
        """The server hands a player what the others did whenever it poses. This is the unplaced pose that it was
        given on joining, so nobody is told of it."""
        with contextlib.suppress(websockets.ConnectionClosed):
            while True:
                await connection.send(b"P" + UNMOVED + b"\0\0")
                await asyncio.sleep(0.01)

    def apart(self, one, other):
        """How far apart two players stand, as far as it knows."""
        places = [self.places.get(self.ids.get(name)) for name in (one, other)]
        return math.inf if None in places else math.dist(*places)


class Players(ServerTest):
    def join(self, name, also=(), rows=40):
        terminal = Terminal(self, "-url", f"{name}@localhost/ws/y5/", rows=rows)
        terminal.wait_for("ON LINE", also)
        return terminal

    def test_see_each_other_move_talk_and_leave(self):
        server = self.start_server()
        # Only bob loads the mark, so on his screen the players are easy to find.
        sprite = self.home / "sprites/player-0000.xp"
        figure = sprite.read_bytes()
        sprite.write_bytes(mark_sprite())
        # A bubble rises as it ages, and on a screen of 40 rows the row with its speaker's name leaves the top soon
        # after it appeared; bob's 60 rows keep it in sight for longer than a busy machine may take to show it.
        bob = self.join("bob", rows=60)
        sprite.write_bytes(figure)
        ann = self.join("ann", also=[bob])
        self.assertIn(b"connected with ID:1/50", ann.before)
        # Every player drops in from high above, and a bubble stays where its speaker stood. So ann speaks once she
        # has come down to where bob stands, which she can reach only once he is on the ground. Two bodies come to
        # rest there up to a unit or two apart, and 4 height units are a third of a row.
        onlooker = Onlooker(self)
        ann.wait_until(lambda: onlooker.apart("ann", "bob") < 4, "ann to come down to bob", also=[bob])

        ann.click(40, 17)  # On herself, which opens a talk box and the keyboard.
        ann.wait_for("Enter", also=[bob])
        ann.type("hello bob")
        ann.wait_for("hello bob", also=[bob])
        ann.click(*next((row.index("Enter"), y) for y, row in enumerate(ann.screen.display) if "Enter" in row))
        bob.wait_until(lambda: "hello bob" in bob.text() and "ann" in bob.text(), "ann's bubble", also=[ann])
        self.wait_for_log(server, "ann : hello bob\n")
        ann.type("\t")
        ann.wait_until(lambda: "Enter" not in ann.text(), "the keyboard to close", also=[bob])

        ann.type("\033[<0;47;20M")  # She walks while the button is held to her right.
        bob.wait_until(lambda: len(columns_with_a_player(bob)) == 2, "ann beside bob", also=[ann])

        ann.type("\x03")
        self.assertEqual(ann.wait_for_exit()[0], 0)
        bob.wait_until(lambda: len(columns_with_a_player(bob)) == 1, "ann to vanish")
        self.assertIn("ON LINE", bob.text())

    def test_play_on_when_the_server_goes(self):
        server = self.start_server()
        ann = self.join("ann")
        bob = self.join("bob", also=[ann])
        server.kill()
        for player in (ann, bob):
            player.wait_for("OFF LINE")
            player.type("\tstill here")
            player.wait_for("still here")
            player.type("\x03")
            self.assertEqual(player.wait_for_exit()[0], 0)
        self.start_server()  # The port is free again at once.

    def test_play_alone_when_the_server_refuses_them(self):
        self.start_server()
        ann = Terminal(self, "-url", "ann@localhost/elsewhere")
        ann.wait_for("OFF LINE")
        self.assertIn(b"Couldn't connect to server, starting solo ...", ann.before)
