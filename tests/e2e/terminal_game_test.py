"""The real client, played alone on a pseudo-terminal."""

import signal

from harness import ProgramTest, Terminal


class TerminalGameTest(ProgramTest):
    def play(self, **size):
        terminal = Terminal(self, **size)
        terminal.wait_for("OFF LINE")
        return terminal

    def test_talking_by_keys(self):
        terminal = self.play()
        terminal.type("\thello islandx\x7f\033[H>")
        terminal.wait_for(">hello island")
        terminal.type("\t")
        terminal.wait_until(lambda: "hello" not in terminal.text(), "the talk box to close")

    def test_the_picture_is_in_color_and_follows_the_size(self):
        terminal = self.play(columns=0, rows=0)
        colors = {cell.bg for row in terminal.screen.buffer.values() for cell in row.values()}
        self.assertGreater(len(colors), 10)
        self.assertNotIn("default", colors)
        terminal.resize(50, 10)
        terminal.wait_until(lambda: terminal.screen.display[0].find("OFF LINE") == 21, "the status line to move")
        terminal.type("\x03")
        self.assertRegex(terminal.wait_for_exit()[1], r"^FPS: [0-9.]+ \(50x10\)\r\n$")

    def test_a_click_in_a_huge_terminal_hits_what_is_drawn_there(self):
        terminal = self.play(columns=320, rows=180)
        terminal.click(80, 42)  # The player, in the middle of a grid of 160 x 90. That opens the keyboard.
        terminal.wait_for("Enter")
        terminal.type("\x03")
        self.assertIn("(160x90)", terminal.wait_for_exit()[1])

    def test_every_ending_gives_the_terminal_back(self):
        requests = [signal.SIGTERM, signal.SIGHUP, signal.SIGTRAP, signal.SIGILL, signal.SIGABRT]
        faults = [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE]
        endings = [("\x03", 0), ("\033_KpEU\033\\", 0), ("\x1c", -signal.SIGQUIT)]
        endings += [(number, 0) for number in requests] + [(number, -number) for number in faults]
        for ending, expected_status in endings:
            with self.subTest(ending=ending):
                terminal = self.play(columns=50, rows=10)
                self.assertFalse(terminal.settings_are_restored())
                (terminal.type if isinstance(ending, str) else terminal.process.send_signal)(ending)
                status, printed = terminal.wait_for_exit()
                self.assertEqual(status, expected_status)
                self.assertEqual("FPS: " in printed, status == 0)
                self.assertIn(Terminal.LEAVE_SCREEN, terminal.unread)
                self.assertTrue(terminal.settings_are_restored())

    def test_a_damaged_map_is_named_and_the_game_goes_on(self):
        (self.home / "vyk/game_map.vyk").write_bytes(b"no map")
        self.assertRegex(self.play().before.decode(), r"^vyk/game_map.vyk: .*\r\n$")

    def test_without_the_players_sprite_there_is_no_game(self):
        (self.home / "sprites/player-0000.xp").unlink()
        terminal = Terminal(self)
        status, printed = terminal.wait_for_exit()
        self.assertEqual(status, 1)
        self.assertIn("sprites/player-0000.xp", printed)
        self.assertFalse(terminal.on_screen)
