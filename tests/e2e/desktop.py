"""A desktop for the windowed programs: an X server and a window manager of the test's own, a user who types and drags
through xdotool, and the pixels on the screen."""

import os
import pathlib
import re
import shutil
import struct
import subprocess
import tempfile
import zlib

from harness import PATIENCE_SECONDS, ProgramTest, wait_until

OPENBOX_CONFIG = pathlib.Path(__file__).resolve().parent.parent / "platform" / "openbox.xml"

LEFT, MIDDLE, RIGHT, WHEEL_UP, WHEEL_DOWN = range(1, 6)

NO_GL_OBJECTS_LEFT = "".join(f"{kind}: 0\n" for kind in (
    "samplers", "textures", "framebuffers", "renderbuffers", "transformfeedbacks", "buffers", "vertexarrays", "queries",
    "shaderprograms", "programs", "shaders", "programpipelines"))


class Picture:
    """Rows of red, green and blue bytes, top row first."""

    def __init__(self, rows):
        self.rows = rows
        self.width, self.height = len(rows[0]) // 3, len(rows)

    def __eq__(self, other):
        return self.rows == other.rows

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def crop(self, x, y, width, height):
        return Picture([row[3 * x:3 * (x + width)] for row in self.rows[y:y + height]])

    def save(self, path):
        """Writes a PNG file."""
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        pixels = zlib.compress(b"".join(b"\0" + row for row in self.rows))
        pathlib.Path(path).write_bytes(
            b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))


class Desktop:
    """Lasts as long as `test`. Keys have the names of X keysyms, such as "Return", "F11" or "ctrl+z"."""

    def __init__(self, test, width=1280, height=960, server_options=()):
        self.test = test
        self.width, self.height = width, height
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="glyphwalk-desktop-"))
        test.addCleanup(shutil.rmtree, self.folder)
        self.log = self.folder / "log"
        # Two rendering threads for each program leave room for tests that run side by side.
        self.environment = dict(os.environ, LP_NUM_THREADS="2", LC_ALL="C.UTF-8")
        self._start_server(server_options)
        self._start_window_manager()

    def _spawn(self, *command, **options):
        with open(self.log, "a") as log:
            process = subprocess.Popen(command, env=self.environment, stdout=log, stderr=log, **options)
        self.test.addCleanup(process.wait)
        self.test.addCleanup(process.terminate)

    def _start_server(self, options):
        ours, theirs = os.pipe()
        self._spawn("Xvfb", "-noreset", "-nocursor", "-screen", "0", f"{self.width}x{self.height}x24", "-fbdir",
                    self.folder, "-displayfd", str(theirs), *options, pass_fds=[theirs])
        os.close(theirs)
        with open(ours) as announcement:
            number = announcement.readline().strip()
        self.test.assertTrue(number, f"Xvfb did not start: {self.log.read_text()}")
        self.environment["DISPLAY"] = f":{number}"

    def _start_window_manager(self):
        ready = self.folder / "ready"
        self._spawn("openbox", "--sm-disable", "--config-file", OPENBOX_CONFIG, "--startup", f"touch '{ready}'")
        wait_until(ready.exists, lambda: f"openbox to start: {self.log.read_text()}")

    def run(self, *command, check=True):
        """Runs an X client and returns what it printed."""
        result = subprocess.run([str(word) for word in command], env=self.environment, capture_output=True, text=True,
                                timeout=PATIENCE_SECONDS)
        self.test.assertFalse(check and result.returncode, f"{command}: {result.stderr}")
        return result.stdout

    def windows(self, title):
        """The managed windows whose title matches that regular expression, oldest first."""
        # The listing fails while there is no window, or when one closes under it.
        listing = self.run("wmctrl", "-l", check=False)
        lines = (line.split(maxsplit=3) for line in listing.splitlines())
        return [Window(self, int(words[0], 16)) for words in lines if re.search(title, words[-1])]

    def wait_for_window(self, title, process):
        """The newest window with such a title, focused. `process`, from `start_logged`, must not end meanwhile."""
        def found():
            self.test.assertIsNone(process.poll(), process.output())
            return self.windows(title)
        window = wait_until(found, f"a window called {title!r}")[-1]
        window.focus()
        return window

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def key_down(self, *keys):
        self.run("xdotool", "keydown", *keys)

    def key_up(self, *keys):
        self.run("xdotool", "keyup", *keys)

    def type(self, text):
        self.run("xdotool", "type", "--", text)

    def button_down(self, button=LEFT):
        self.run("xdotool", "mousedown", button)

    def button_up(self, button=LEFT):
        self.run("xdotool", "mouseup", button)

    def pixel(self, x, y):
        """As in `grab`, and cheap enough to wait on."""
        with open(self.folder / "Xvfb_screen0", "rb") as dump:
            dump.seek(-4 * (self.width * (self.height - y) - x), os.SEEK_END)
            return tuple(reversed(dump.read(3)))

    def grab(self):
        """The whole screen, out of the file in which Xvfb keeps it: an XWD header, a colour table, and BGRX pixels."""
        dump = (self.folder / "Xvfb_screen0").read_bytes()
        row_bytes = 4 * self.width
        pixels = dump[-row_bytes * self.height:]
        rgb = bytearray(3 * self.width * self.height)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[2::4], pixels[1::4], pixels[0::4]
        return Picture([bytes(rgb[i:i + 3 * self.width]) for i in range(0, len(rgb), 3 * self.width)])


class Window:
    """Positions count pixels from the top left corner of the client area."""

    def __init__(self, desktop, number):
        self.desktop = desktop
        self.number = number

    def title(self):
        return self.desktop.run("xdotool", "getwindowname", self.number).rstrip("\n")

    def rect(self):
        """The client area on the screen: x, y, width and height."""
        report = self.desktop.run("xwininfo", "-id", self.number)
        labels = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
        return tuple(int(re.search(rf"{label}: +(-?\d+)", report)[1]) for label in labels)

    def size(self):
        return self.rect()[2:]

    def resize(self, width, height):
        self.desktop.run("xdotool", "windowsize", self.number, width, height)
        wait_until(lambda: self.size() == (width, height), f"the window to be {width} x {height}")

    def focus(self):
        """Brings the window to the front and gives it the keyboard."""
        def focused():
            self.desktop.run("wmctrl", "-i", "-a", self.number)
            return self.desktop.run("xdotool", "getwindowfocus", check=False).strip() == str(self.number)
        wait_until(focused, "the window to have the focus")

    def close(self):
        """As the button in the title bar does."""
        self.desktop.run("wmctrl", "-i", "-c", self.number)

    def move_pointer(self, x, y):
        self.desktop.run("xdotool", "mousemove", "--window", self.number, "--", x, y)

    def click(self, x, y, button=LEFT):
        self.drag((x, y), button=button)

    def drag(self, start, *path, button=LEFT):
        self.move_pointer(*start)
        self.desktop.button_down(button)
        for point in path:
            self.move_pointer(*point)
        self.desktop.button_up(button)

    def grab(self):
        """What the screen shows of the client area."""
        return self.desktop.grab().crop(*self.rect())


class DesktopTest(ProgramTest):
    """A ProgramTest with a desktop in `self.desktop`."""

    def setUp(self):
        super().setUp()
        self.desktop = Desktop(self)

    def start_on_desktop(self, program, *arguments, **variables):
        """Like `start_logged`, with further environment variables if given."""
        return self.start_logged(program, *arguments, env=dict(self.desktop.environment, **variables))

    def close_and_expect_clean_exit(self, window, process):
        window.close()
        self.assertEqual(process.wait(PATIENCE_SECONDS), 0, process.output())
        self.assertTrue(process.output().endswith(NO_GL_OBJECTS_LEFT), process.output())
