"""The real client in its GL window."""

import math
import random
import re
import shutil
import socket
import struct
import threading

from desktop import RIGHT, Desktop, DesktopTest, Picture
from harness import PATIENCE_SECONDS, wait_until

TITLE = r"^MAPSMITH Term (\d+) x (\d+)$"
WHITE, BLACK = b"\xff\xff\xff", b"\0\0\0"


class Listener:
    """A server that lets one client join and notes where it says it is."""

    def __init__(self, test):
        self.socket = socket.create_server(("127.0.0.1", 0))
        test.addCleanup(self.socket.close)
        self.url = f"ann@127.0.0.1:{self.socket.getsockname()[1]}/ws/y5/"
        self.places = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        connection, _ = self.socket.accept()
        with connection, connection.makefile("rb") as stream:
            while stream.readline().strip():
                pass
            connection.sendall(b"HTTP/1.1 101 Switching Protocols\r\n\r\n")
            # Each message here is short and unmasked, so the second byte of its frame is its length.
            while header := stream.read(2):
                message = stream.read(header[1])
                if message[:1] == b"J":
                    connection.sendall(b"\x82\x04j\x32\0\0")
                elif message[:1] == b"P":
                    self.places.append(complex(*struct.unpack_from("<ff", message, 4)))

    def wait_for_rest(self):
        """Where the player stands once a series of poses, all sent from now on, agree."""
        known = len(self.places)
        def resting():
            last = self.places[known:][-20:]
            return len(last) == 20 and abs(last[0] - last[-1]) < 0.001
        wait_until(resting, "the player to stand still")
        return self.places[-1]

    def measure_walk(self, start, stop):
        """The direction in degrees in which the player leaves after `start()`."""
        origin = self.wait_for_rest()
        known = len(self.places)
        start()
        step = wait_until(lambda: next((p - origin for p in self.places[known:] if abs(p - origin) > 0.5), None),
                          "the player to walk")
        stop()
        return math.degrees(math.atan2(step.imag, step.real))


class WindowTest(DesktopTest):
    def play(self, *arguments):
        self.client = self.start_on_desktop("glyphwalk", *arguments)
        self.window = self.desktop.wait_for_window(TITLE, self.client)

    def finish(self):
        self.close_and_expect_clean_exit(self.window, self.client)

    def grid(self):
        return tuple(map(int, re.match(TITLE, self.window.title()).groups()))

    def wait_for_grid(self, columns, rows):
        wait_until(lambda: self.grid() == (columns, rows), lambda: f"{columns} x {rows} cells, not {self.grid()}")

    def install_fonts(self, *cell_sizes):
        """Replaces the fonts with atlases of random black and white, and returns those."""
        shutil.rmtree(self.home / "fonts")
        (self.home / "fonts").mkdir()
        noise = random.Random(1)
        atlases = [Picture([b"".join(noise.choices((WHITE, BLACK), k=16 * w)) for _ in range(16 * h)])
                   for w, h in cell_sizes]
        for i, atlas in enumerate(atlases):
            atlas.save(self.home / "fonts" / f"{i}.png")
        return atlases

    def screenshot(self):
        """The cells of a frame still to be drawn, by column and row from the top: glyph, foreground, background."""
        path = self.home / "shot.xp"
        path.unlink(missing_ok=True)
        def complete():
            data = path.read_bytes() if path.exists() else b""
            return len(data) > 16 and len(data) == 16 + 10 * math.prod(struct.unpack_from("<ii", data, 8)) and data
        self.desktop.key("F10")
        data = wait_until(complete, "the screenshot")
        rows, = struct.unpack_from("<i", data, 12)
        return {divmod(i, rows): cell for i, cell in enumerate(struct.iter_unpack("<I3s3s", data[16:]))}

    def assert_turned(self, before, after, degrees):
        self.assertAlmostEqual((after - before - degrees + 180) % 360, 180, delta=20)


class Playing(WindowTest):
    def test_keys_and_mouse_walk_and_turn(self):
        # On the open sea nothing turns the player aside, however long a busy machine keeps a key down.
        (self.home / "vyk" / "game_map.vyk").unlink()
        listener = Listener(self)
        self.play("-url", listener.url)
        desktop, (width, height) = self.desktop, self.window.size()

        def walk_by_key(key):
            return listener.measure_walk(lambda: desktop.key_down(key), lambda: desktop.key_up(key))

        ahead = walk_by_key("w")
        self.assert_turned(ahead, walk_by_key("Down"), 180)
        self.window.move_pointer(width * 7 // 8, height // 2)
        self.assert_turned(ahead, listener.measure_walk(desktop.button_down, desktop.button_up), -90)

        # A drag across the whole window turns by 200 degrees. The turn happens in the frames that see it held.
        self.window.move_pointer(width * 7 // 10, height // 3)
        desktop.button_down(RIGHT)
        self.window.move_pointer(width // 4, height // 3)
        self.screenshot()
        desktop.button_up(RIGHT)
        self.assert_turned(ahead, walk_by_key("w"), 90)

        # The release of this key never reaches the window, which has lost the focus by then.
        listener.measure_walk(lambda: desktop.key_down("s"), lambda: desktop.run("wmctrl", "-k", "on"))
        wait_until(lambda: "IsViewable" not in desktop.run("xwininfo", "-id", self.window.number), "the window to hide")
        desktop.key_up("s")
        self.window.focus()
        listener.wait_for_rest()
        self.finish()

    def test_typed_text_is_said_stored_and_recalled(self):
        self.play()
        self.desktop.key("Tab")
        self.desktop.type("Hello, Worldx")
        self.desktop.key("BackSpace", "exclam", "F5", "Tab", "Escape", "F5")
        wait_until(lambda: self.client.output().count("player : Hello, World!\n") == 2, self.client.output)
        self.assertRegex(self.desktop.run("xprop", "-id", self.window.number, "32c", "_NET_WM_ICON"), r"= \d+, \d+, ")
        self.finish()


class Display(WindowTest):
    def test_pixels_are_the_cells_of_a_screenshot(self):
        cell_w, cell_h, columns, rows = 6, 10, 110, 50
        atlas, = self.install_fonts((cell_w, cell_h))
        self.play()
        self.window.resize(columns * cell_w + 4, rows * cell_h + 6)
        self.wait_for_grid(columns, rows)

        def drawn(glyph, foreground, background):
            ink = atlas.crop(glyph % 16 * cell_w, glyph // 16 * cell_h, cell_w, cell_h)
            return Picture([b"".join(foreground if bright else background for bright in row[::3]) for row in ink.rows])

        # A cell is still if the screenshots before and after a grab agree on it. Water can change and change back
        # meanwhile, so a still cell that looks wrong has further chances.
        doubtful = {(x, y) for x in range(columns) for y in range(rows)}

        def still_cells_agree():
            before, picture, after = self.screenshot(), self.window.grab(), self.screenshot()
            still = {place for place in before if before[place] == after[place]}
            if len(still) < len(before) * 3 // 4:
                return False
            doubtful.intersection_update(
                [(x, y) for x, y in still & doubtful
                 if picture.crop(2 + x * cell_w, 3 + y * cell_h, cell_w, cell_h) != drawn(*before[x, y])])
            return not doubtful
        wait_until(still_cells_agree, lambda: f"these cells to be drawn right: {sorted(doubtful)[:20]}")
        self.assertEqual(set(b"".join(self.window.grab().rows[:3])), {0}, "the margin is black")
        self.finish()

    def test_full_screen_and_back_and_any_size(self):
        self.install_fonts((6, 8))
        self.play()
        self.window.resize(600, 400)
        windowed = self.window.rect()
        self.desktop.key("F11")
        wait_until(lambda: self.window.rect() == (0, 0, self.desktop.width, self.desktop.height), "full screen")
        self.wait_for_grid(160, 90)
        self.desktop.key("F11")
        wait_until(lambda: self.window.rect() == windowed, "the old rectangle")
        self.wait_for_grid(100, 50)

        for height, rows in ((8, 1), (5, 0), (400, 50)):
            self.window.resize(600, height)
            self.wait_for_grid(100, rows)
            self.window.click(300, 2)
        self.finish()

    def test_the_font_suits_the_window_and_the_number_pad_changes_it(self):
        self.install_fonts((12, 12), (4, 4), (8, 8), (6, 6))
        Picture([WHITE * 200] * 15).save(self.home / "fonts" / "flat.png")
        self.play()
        self.window.resize(624, 480)
        self.wait_for_grid(104, 80)
        # With four atlases the zoom goes two steps each way, whether or not that is beyond the last one.
        for keys, cell in ((["KP_Add"], 8), (["KP_Add"], 12), (["KP_Add", "KP_Subtract"], 8),
                           (["KP_Subtract"] * 5 + ["KP_Add"] * 2, 6), (["KP_Subtract"] * 2, 4)):
            self.desktop.key(*keys)
            self.wait_for_grid(624 // cell, min(480 // cell, 90))
        self.desktop.key("KP_Add", "KP_Add")
        self.window.resize(1200, 840)
        self.wait_for_grid(100, 70)
        self.finish()


class Refusals(WindowTest):
    def expect_refusal(self, reason, **variables):
        client = self.start_on_desktop("glyphwalk", **variables)
        self.assertEqual(client.wait(PATIENCE_SECONDS), 1, client.output())
        self.assertRegex(client.output(), rf"{reason}.*\n.*-term")
        self.assertNotIn("Sanitizer", client.output())

    def test_without_a_display_opengl_or_a_font(self):
        self.expect_refusal("no X display", DISPLAY="")
        self.expect_refusal("OpenGL is missing or too old", MESA_GL_VERSION_OVERRIDE="2.1")
        self.expect_refusal("OpenGL is missing or too old", MESA_GL_VERSION_OVERRIDE="3.3",
                            MESA_EXTENSION_OVERRIDE="-GL_ARB_direct_state_access")
        without_glx = Desktop(self, server_options=("-extension", "GLX"))
        self.expect_refusal("OpenGL is missing or too old", DISPLAY=without_glx.environment["DISPLAY"])
        self.install_fonts()
        Picture([WHITE * 15] * 200).save(self.home / "fonts" / "narrow.png")
        self.expect_refusal("no font atlas")
