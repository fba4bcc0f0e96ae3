"""The real editor, worked with mouse and keyboard in the 800 x 600 window of a first start."""

import configparser
import itertools
import math
import re
import shutil
import signal
import struct

from desktop import MIDDLE, RIGHT, DesktopTest
from harness import PATIENCE_SECONDS, Terminal, wait_until

# Where the controls are. Those of VIEW and SKIN are there once their panel has been unfolded.
EDIT_TITLE, FONT_TITLE, UNDO_HEADER = (200, 14), (600, 36), (300, 43)
UNDO, REDO = (27, 66), (135, 66)
MATERIAL_TAB, MESH_TAB, ITEM_TAB = (102, 112), (230, 112), (337, 112)
NEXT_MATERIAL, FIRST_SCALE = (45, 212), (40, 189)
SKIN, FONT, SPRITE, MESH, VIEW = ((404, 14 + 22 * row) for row in range(5))
SAVE_AS, LOAD, NEW, GAME_WINDOW = ((x, 172) for x in (432, 490, 597, 652))
COVERAGE = (660, 195)
FIRST_MATERIAL_ENTRY = (409, 424)
PATH_FIELD, CANCEL = (340, 336), (85, 582)

FOLDED_PANELS = ("SKIN", "FONT", "SPRITE", "MESH", "VIEW")
TITLE_BAR_HEIGHT = 20


class SavedMap:
    def __init__(self, path):
        data = path.read_bytes()
        terrain_end = 16 + 188 * struct.unpack_from("<I", data, 8)[0]
        self.patches = {record[:2]: record[2:] for record in struct.iter_unpack("<ii64H25HH", data[16:terrain_end])}
        self.materials, self.world = data[terrain_end:terrain_end + 256 * 512], data[terrain_end + 256 * 512:]
        self.instances, = struct.unpack_from("<i", self.world, 4)

    def material(self, x, y):
        return self.patches[x // 8, y // 8][y % 8 * 8 + x % 8] & 0xFF

    def height(self, x, y):
        return self.patches[x // 8, y // 8][64 + y % 8 // 2 * 5 + x % 8 // 2]

    def mesh_matrix(self, name):
        return struct.unpack_from("<16d", self.world, self.world.index(name) + len(name) + 4)


class EditorTest(DesktopTest):
    def open_editor(self):
        self.editor = self.start_on_desktop("mapsmith")
        self.window = self.desktop.wait_for_window("^MAPSMITH Edit$", self.editor)
        self.wait_for_color(UNDO_HEADER, lambda red, _, blue: blue > red + 40, "the first frame")
        self.window.resize(800, 600)  # A quick window manager takes its frame out of that size.
        self.target = (64, 64)
        self.nudges = itertools.cycle((-3, 3))
        self.settle()

    def finish(self):
        self.close_and_expect_clean_exit(self.window, self.editor)
        self.assertNotRegex(self.editor.output(), "(?i)severity:|error|warning")

    def wait_for_color(self, place, is_right, what):
        def shown():
            self.assertIsNone(self.editor.poll(), self.editor.output())
            left, top, _, _ = self.window.rect()
            return is_right(*self.desktop.pixel(left + place[0], top + place[1]))
        wait_until(shown, what)

    def settle(self):
        """Returns once the editor has drawn the result of all input so far, as a header that lights up shows."""
        for place, lit in ((UNDO_HEADER, True), (EDIT_TITLE, False)):
            self.window.move_pointer(*place)
            self.wait_for_color(UNDO_HEADER, lambda red, _, blue: red < 100 and (blue > 180) == lit,
                                "the editor to follow the pointer")

    def press(self, *controls):
        """Means the same at any speed. The editor is stopped meanwhile, since some buttons repeat during a slow click,
        and each click lies beside the last, since two quick ones on the same spot are a double click."""
        for x, y in controls:
            self.editor.send_signal(signal.SIGSTOP)
            self.window.click(x + next(self.nudges), y)
            self.editor.send_signal(signal.SIGCONT)
            self.settle()

    def pixel_of(self, x, y, z=0):
        """For the first camera: 10 pixels to the world unit, turned by 45 degrees and looking down by 30."""
        x, y = x - self.target[0], y - self.target[1]
        return round(400 + (x + y) * 10 / math.sqrt(2)), round(300 - (y - x) * 5 / math.sqrt(2) - z * 8.66 / 16)

    def drag(self, *points, holding=None):
        """Through points of the world."""
        if holding:
            self.desktop.key_down(holding)
        self.window.drag(*(self.pixel_of(*point) for point in points))
        self.settle()
        if holding:
            self.desktop.key_up(holding)

    def pan_by(self, x, y):
        grip_x, grip_y = self.target[0] + x / 2 + 10, self.target[1] + y / 2 - 10
        self.window.move_pointer(*self.pixel_of(grip_x, grip_y))
        self.desktop.button_down(MIDDLE)
        # Each change of a button gets a frame of its own, so this click lets the view follow before the release.
        self.window.click(*self.pixel_of(grip_x - x, grip_y - y), button=RIGHT)
        self.desktop.button_up(MIDDLE)
        self.settle()
        self.target = (self.target[0] + x, self.target[1] + y)

    def enter(self, text):
        """Into the field that has the keyboard, in place of what it holds."""
        self.desktop.key("ctrl+a")
        self.settle()
        self.desktop.type(text)
        self.desktop.key("Return")
        self.settle()

    def choose_file(self, button, path):
        self.press(VIEW, button, PATH_FIELD)
        self.enter(path)
        self.press(VIEW)

    def save(self, path="saved.vyk"):
        self.choose_file(SAVE_AS, path)
        return SavedMap(self.home / path)

    def open_game_window(self):
        self.press(VIEW)
        self.window.click(*GAME_WINDOW)
        return self.desktop.wait_for_window("^MAPSMITH Term", self.editor)

    def return_to_editor(self):
        self.window.focus()
        self.settle()
        self.press(VIEW)

    def shows_a_dialog_error(self):
        line = self.window.grab().crop(8, 350, 340, 16)
        return (255, 115, 102) in {line.pixel(x, y) for x in range(line.width) for y in range(line.height)}


class Editing(EditorTest):
    def test_a_map_is_made_tried_saved_and_played(self):
        self.open_editor()
        self.pan_by(-48, -40)
        self.drag((2, 15))  # A hill out of the water, where the client starts.
        self.drag((40, 20), (40, 30))
        self.drag((30, 0.5))
        self.press(UNDO, UNDO, REDO)
        self.drag((44, 4), (44, 12), holding="Alt_L")
        self.press(MATERIAL_TAB, NEXT_MATERIAL)
        self.drag((24, 12))
        self.press(SKIN, FIRST_MATERIAL_ENTRY, SKIN, ITEM_TAB)
        self.pan_by(-20, -20)  # The hill comes out from under the panel.
        self.drag((1, 15, 60))
        self.press(MESH_TAB)
        self.drag((20, 16))

        game = self.open_game_window()
        self.desktop.key("F10")
        wait_until((self.home / "shot.xp").exists, "the game to draw a frame")
        self.return_to_editor()
        saved = self.save("vyk/game_map.vyk")
        self.assertEqual([window.number for window in self.desktop.windows("Term")], [game.number])
        self.finish()

        self.assertGreater(saved.height(2, 16), 70)
        self.assertGreater(saved.height(40, 24), 80, "undone and redone")
        self.assertEqual(saved.height(30, 0), 0, "undone")
        self.assertEqual(set(itertools.product(range(16), repeat=2)) - set(saved.patches), {(5, 0), (5, 1)})
        self.assertEqual([saved.material(x, 12) for x in (17, 20, 28, 31)], [0, 1, 1, 0])
        self.assertEqual(saved.materials[512:520], bytes([51, 77, 102, ord("@"), 51, 51, 26, 0]))
        self.assertEqual(saved.instances, 2, "neither the game's player nor the item's live copy")
        first_mesh = min(path.name for path in (self.home / "meshes").iterdir())
        self.assertLess(math.dist(saved.mesh_matrix(first_mesh.encode())[12:15], (20, 16, 0)), 0.5)

        client = Terminal(self)
        client.wait_until(lambda: re.search("└─*1─*┘", client.text()), "the item to be within reach")


class Slipping(EditorTest):
    def test_slips_lose_nothing(self):
        self.open_editor()
        self.drag((80, 50))
        (self.home / "cut.vyk").write_bytes((self.home / "vyk" / "game_map.vyk").read_bytes()[:-1])
        for button, path in ((LOAD, "cut.vyk"), (SAVE_AS, "nowhere/map.vyk")):
            self.choose_file(button, path)
            self.assertTrue(self.shows_a_dialog_error(), path)
            self.press(CANCEL)

        # Alt goes up in another window, as after Alt+Tab.
        game = self.open_game_window()
        self.return_to_editor()
        self.desktop.key_down("Alt_L")
        game.focus()
        self.desktop.key_up("Alt_L")
        self.window.focus()
        self.settle()
        self.drag((90, 76))

        self.press(MESH_TAB)
        self.desktop.key_down("Control_L")
        self.press(FIRST_SCALE)
        self.desktop.key_up("Control_L")
        self.enter("1e30")
        self.drag((60, 40))

        saved = self.save()
        self.assertEqual(len(saved.patches), 256)
        self.assertGreater(min(saved.height(80, 50), saved.height(90, 76)), 70)
        self.assertEqual(saved.mesh_matrix(b".yrx")[0], 32)

        # A stroke that ends outside the window leaves nothing open for NEW to trip over.
        self.press(MATERIAL_TAB)
        self.window.drag((700, 500), (900, 700))
        self.settle()
        self.press(VIEW, NEW)
        wait_until(lambda: not self.desktop.windows("Term"), "NEW to close the game window")
        self.finish()


class Starting(EditorTest):
    def test_no_panel_hides_another_and_the_view_has_room(self):
        self.open_editor()
        self.finish()
        layout = configparser.ConfigParser()
        layout.read(self.home / "imgui.ini")
        panels = []
        for name in ("EDIT", *FOLDED_PANELS):
            entry = layout[f"Window][{name}"]
            x, y, width, height = map(int, f"{entry['Pos']},{entry['Size']}".split(","))
            self.assertTrue(x + width <= 800 and y + height <= 600, f"{name} has room to unfold")
            shown_height = TITLE_BAR_HEIGHT if entry.getboolean("Collapsed") else height
            panels.append(set(itertools.product(range(x, x + width), range(y, y + shown_height))))
        covered = set().union(*panels)
        self.assertEqual(len(covered), sum(map(len, panels)))
        self.assertLess(len(covered), 800 * 600 / 3)

    def test_every_panel_unfolds_over_the_starter_map(self):
        self.open_editor()
        self.choose_file(LOAD, "vyk/game_map.vyk")
        for panel in (SKIN, FONT, SPRITE, MESH):
            self.press(panel, panel)
        self.press(VIEW, COVERAGE)
        self.assertRegex(self.editor.output(), r"\n(0x[0-4]{4},){16}\n--------\ndarken\n")

        # Ctrl+Tab back to a panel with a preview, which veils the others.
        self.press(MESH, EDIT_TITLE)
        self.desktop.key_down("Control_L", "Tab")
        self.desktop.key_up("Tab")
        self.wait_for_color(FONT_TITLE, lambda red, *_: red > 40, "the veil")
        self.finish()

    def test_without_data_and_with_a_cut_typeface(self):
        typeface = (self.home / "fonts" / "Roboto-Medium.ttf").read_bytes()
        for folder in list(self.home.iterdir()):
            shutil.rmtree(folder)
        (self.home / "fonts").mkdir()
        (self.home / "fonts" / "Roboto-Medium.ttf").write_bytes(typeface[:len(typeface) // 2])
        # The built-in typeface moves the controls, so the panels are unfolded beforehand.
        (self.home / "imgui.ini").write_text("".join(
            f"[Window][{name}]\nPos=392,{100 * row}\nCollapsed=0\n" for row, name in enumerate(FOLDED_PANELS)))
        self.open_editor()
        self.drag((60, 40))
        self.finish()

    def test_without_a_display_or_opengl_4_5(self):
        for reason, variables in (("no X display", {"DISPLAY": ""}),
                                  ("OpenGL 4.5", {"MESA_GL_VERSION_OVERRIDE": "3.3"})):
            editor = self.start_on_desktop("mapsmith", **variables)
            self.assertEqual(editor.wait(PATIENCE_SECONDS), 1, editor.output())
            self.assertRegex(editor.output(), f"cannot be opened: .*{reason}")
            self.assertNotIn("Sanitizer", editor.output())
