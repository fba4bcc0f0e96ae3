"""What a player on the real terminal client meets at the edges of a bad link: after an outage that is ridden out, after
one that is too long, beside a server that hangs, and when talking across an outage.

The server runs in a network of its own, joined to the test's by a link of the test's own (harness.Link) that delays
every packet by 200 ms each way and can drop all of the real clients' packets. Players of the test's own, on an address
that stays up, walk or tell what the server makes of it. Each case prints what it measured, and asserts the promise
loosely enough that only a fault fails it.
"""

import asyncio
import math
import os
import re
import signal
import statistics
import struct
import time

from harness import (BOUND_SECONDS, MARK, OUTAGE_SECONDS, Link, ProgramTest, Terminal, Watcher, join, mark_sprite,
                     require_link)

# So that the systems have measured the round trip before the link goes down.
WARM_UP_SECONDS = 4
LAG = re.compile(r"ON LINE +(\d+)")


def setUpModule():
    require_link()


def lag_of(terminal):
    """The lag that the status line shows, or None for OFF LINE."""
    found = LAG.search(terminal.text())
    return int(found[1]) if found else None


def own_pose(x, y, z):
    return b"P" + struct.pack("<3B4f", 0, 0, 0, x, y, z, 0) + b"\0\0"


class Listener(Watcher):
    """A Watcher that also notes when each phrase came, to within 10 ms."""

    def __init__(self, player):
        super().__init__(player)
        self.came = {}  # Of each id, when each of its phrases came.
        self.tasks.append(asyncio.create_task(self.note_times()))

    async def note_times(self):
        while True:
            for speaker, texts in self.said.items():
                times = self.came.setdefault(speaker, [])
                times += [time.monotonic()] * (len(texts) - len(times))
            await asyncio.sleep(0.01)

    def heard(self, name):
        """What `name` was heard to say, with when, in the order in which it came."""
        speaker = self.ids.get(name)
        return list(zip(self.said.get(speaker, []), self.came.get(speaker, [])))


class EdgeTest(ProgramTest):
    delay_ms = 200  # Each way.

    def setUp(self):
        super().setUp()
        self.link = Link(self, self.delay_ms)
        self.addCleanup(os.kill, self.link.server.pid, signal.SIGCONT)

    def cut(self):
        self.link.cut()
        return time.monotonic()

    def mend(self):
        self.link.mend()
        return time.monotonic()

    def player(self, name):
        """A real client, which dials from Link.PLAYER, the first address of the test's network."""
        terminal = Terminal(self, "-url", f"{name}@{Link.SERVER}/ws/y5/")
        terminal.wait_for("ON LINE")
        return terminal

    async def run_for(self, seconds, *terminals, walking=(), each=lambda: None):
        """Lets the clients run for that long, those in `walking` walking and turning; calls `each` after each
        moment. Returns as soon as `each` returns true, or else at the end."""
        end = time.monotonic() + seconds
        step = 0
        while time.monotonic() < end:
            for terminal in walking:
                terminal.type("\033[A" if step % 4 else "\033[D")
            step += 1
            for terminal in terminals:
                await asyncio.to_thread(terminal.refresh)
            if each():
                return True
        return False


class AfterAnOutage(EdgeTest):
    """Ann stands still while three others walk past in front of her, one step each 15 ms as a client sends them, across
    her view; her link goes down for 20 s. Each player is drawn as one MARK, so her screen tells where she sees them,
    and so what moment of their walk she is shown."""

    SWEEP_SECONDS = 100  # From one side to the other, steadily: longer than the case, however long they stand still.
    SWEEP_WIDTH = 14  # World units.
    DEPTHS = (3, 5, 7)  # In front of her, in world units.
    # A picture that shows them further back than this in their walk shows them where they had been: what is live
    # lags by a round trip at the most.
    STALE_SECONDS = 2
    # Measured on the starter map from where a player lands: a step that way goes up the screen, and the other to the
    # right.
    AHEAD = math.radians(150)
    RIGHT = math.radians(60)

    def test_the_others_stand_still_then_jump(self):
        (self.home / "sprites/player-0000.xp").write_bytes(mark_sprite())
        ann = self.player("ann")
        asyncio.run(asyncio.wait_for(self.watch_them_walk(ann), 3 * BOUND_SECONDS))

    async def watch_them_walk(self, ann):
        walkers = [await join(f"walker{i}", Link.WATCHER, server=Link.SERVER) for i in range(len(self.DEPTHS))]
        feeds = [asyncio.create_task(self.read_all(walker)) for walker in walkers]
        here = await self.where_she_stands(ann, walkers[0])
        own = self.marks(ann)
        start = time.monotonic()
        walking = [asyncio.create_task(self.walk(walker, depth, here, start))
                   for walker, depth in zip(walkers, self.DEPTHS)]

        samples = []  # Of (when, the mean column of the others' marks, the lag shown).
        def sample():
            others = [x for x, y in self.marks(ann) - own]
            samples.append((time.monotonic(), statistics.fmean(others) if others else None, lag_of(ann)))
        await self.run_for(WARM_UP_SECONDS, ann, each=sample)
        cut_at = self.cut()
        await self.run_for(OUTAGE_SECONDS, ann, each=sample)
        still = samples[-1][1]
        mended_at = self.mend()
        moved = lambda: samples[-1][1] != still
        self.assertTrue(await self.run_for(BOUND_SECONDS, ann, each=lambda: sample() or moved()),
                        f"the others stood still; the screen shows\n{ann.text()}")
        seen_at = samples[-1][0]
        await self.run_for(8, ann, each=sample)
        for task in (*walking, *feeds):
            task.cancel()

        # What was on its way when the link went down comes within a round trip.
        during = {lag for when, _, lag in samples if cut_at + 1 < when < mended_at}
        self.assertEqual(len(during), 1, "the lags shown during the outage")
        lag_before = during.pop()
        self.assertNotIn(None, [lag for *_, lag in samples], "OFF LINE")
        self.assertLess(self.report(samples, cut_at, mended_at, seen_at, lag_before), 5,
                        "how long she saw where they had been")

    def report(self, samples, cut_at, mended_at, seen_at, lag_before):
        """Tells which moment of the walk each picture after the outage showed, from a line through the pictures of
        the warm-up and of the last seconds, when she saw them live. Returns for how long she saw them where they had
        been."""
        live = [(when, column) for when, column, _ in samples
                if column is not None and (when < cut_at or when > samples[-1][0] - 4)]
        slope, intercept = statistics.linear_regression([when for when, _ in live], [c for _, c in live])
        # Of each picture from the first move on: when it was shown, and the moment of the walk in it.
        shown = [(when, (column - intercept) / slope) for when, column, _ in samples
                 if when >= seen_at and column is not None]
        stale = [(when, moment) for when, moment in shown if moment < when - self.STALE_SECONDS]
        lag_after = next(lag for when, _, lag in samples if when > mended_at and lag != lag_before)
        print(f"{self.delay_ms} ms each way, cut for {OUTAGE_SECONDS} s: the others stood still until "
              f"{seen_at - mended_at:.1f} s after the link came back, while the status line showed {lag_before} ms; "
              f"then it showed {lag_after} ms")
        if stale:
            print(f"then for {stale[-1][0] - seen_at:.2f} s she saw them where they had been "
                  f"{min(m for _, m in stale) - cut_at:.1f} to {max(m for _, m in stale) - cut_at:.1f} s after the cut "
                  f"began, in {len(stale)} of her pictures, and then where they were")
        else:
            print("then she saw them where they were")
        return stale[-1][0] - seen_at if stale else 0

    async def where_she_stands(self, ann, walker):
        """Ann's position, once she has landed: two poses a second apart that agree."""
        places = []
        async def pose_of_ann():
            while True:
                await walker.send(own_pose(0, 0, -1000))
                await asyncio.sleep(0.05)
        asking = asyncio.create_task(pose_of_ann())
        while len(places) < 2 or places[-1] is None or places[-1] != places[-2]:
            await self.run_for(1, ann)
            places.append(walker.last_seen)
        asking.cancel()
        return places[-1]

    async def read_all(self, walker):
        """Takes all that comes, noting where ann (the first to join) last stood."""
        walker.last_seen = None
        async for message in walker.connection:
            if message[:1] == b"p" and message[22:24] == b"\0\0":
                walker.last_seen = struct.unpack("<3f", message[4:16])

    async def walk(self, walker, depth, here, start):
        while True:
            across = self.SWEEP_WIDTH * (min(time.monotonic() - start, self.SWEEP_SECONDS) / self.SWEEP_SECONDS - 0.5)
            x = here[0] + depth * math.cos(self.AHEAD) + across * math.cos(self.RIGHT)
            y = here[1] + depth * math.sin(self.AHEAD) + across * math.sin(self.RIGHT)
            await walker.send(own_pose(x, y, here[2]))
            await asyncio.sleep(0.015)

    @staticmethod
    def marks(terminal):
        return {(x, y) for y, row in enumerate(terminal.screen.display) for x, glyph in enumerate(row) if glyph == MARK}


class TooLongAnOutage(EdgeTest):
    """An outage of 45 s, after which the system's next resend, at doubling intervals, would come only after its user
    timeout of 50 s: the connection ends though the link is back, and she plays on alone."""

    CUT_SECONDS = 45

    def test_the_connection_ends_after_the_link_came_back(self):
        ann = self.player("ann")
        asyncio.run(asyncio.wait_for(self.cut_for_a_while(ann), 3 * BOUND_SECONDS))

    async def cut_for_a_while(self, ann):
        watcher = Watcher(await join("watcher", Link.WATCHER, server=Link.SERVER))
        await watcher.wait_until(lambda: "ann" in watcher.ids, "ann's join")
        await self.run_for(WARM_UP_SECONDS, ann, walking=[ann])
        cut_at = self.cut()
        await self.run_for(self.CUT_SECONDS, ann, walking=[ann])
        self.mend()
        self.assertTrue(await self.run_for(BOUND_SECONDS, ann, walking=[ann], each=lambda: "OFF LINE" in ann.text()),
                        f"she stayed on line; the screen shows\n{ann.text()}")
        offline = time.monotonic() - cut_at
        await watcher.wait_until(lambda: watcher.ids["ann"] in watcher.exits, "ann's exit")
        told = watcher.exits[watcher.ids["ann"]] - cut_at
        print(f"{self.delay_ms} ms each way, cut for {self.CUT_SECONDS} s: OFF LINE after {offline:.1f} s, "
              f"her exit told after {told:.1f} s")
        self.assertGreater(offline, self.CUT_SECONDS)
        self.assertLess(max(offline, told), BOUND_SECONDS)

        # She plays on: her view turns (Page Up), which changes the picture even where a wall has stopped her walk.
        before = ann.text()
        turned = lambda: ann.type("\033[5~") or ann.text() != before
        self.assertTrue(await self.run_for(2, ann, each=turned), "her view does not turn")
        self.assertIn("OFF LINE", ann.text())
        self.assertIsNone(ann.process.poll())


class AHungServer(EdgeTest):
    """The server stops (SIGSTOP), as one that hangs, while its system still acknowledges what comes: that is no
    outage to any timer, so its players stay ON LINE for as long as it hangs. A minute and a half is well beyond
    the 50 s in which a vanished peer's connection ends."""

    STOP_SECONDS = 90

    def test_its_players_stay_on_line(self):
        ann = self.player("ann")
        asyncio.run(asyncio.wait_for(self.hang(ann), self.STOP_SECONDS + 2 * BOUND_SECONDS))

    async def hang(self, ann):
        watcher = Watcher(await join("watcher", Link.WATCHER, server=Link.SERVER))
        await watcher.wait_until(lambda: "ann" in watcher.ids, "ann's join")
        await self.run_for(WARM_UP_SECONDS, ann, walking=[ann])
        os.kill(self.link.server.pid, signal.SIGSTOP)
        stopped_at = time.monotonic()
        lags = set()
        self.assertFalse(await self.run_for(self.STOP_SECONDS, ann, walking=[ann],
                                            each=lambda: lags.add(lag_of(ann)) or None in lags),
                         f"she went off line after {time.monotonic() - stopped_at:.1f} s")
        os.kill(self.link.server.pid, signal.SIGCONT)
        resumed_at = time.monotonic()
        ann_id = watcher.ids["ann"]
        self.assertTrue(await self.run_for(BOUND_SECONDS, ann, walking=[ann],
                                           each=lambda: watcher.moved.get(ann_id, 0) > resumed_at),
                        "ann was not seen to move again")
        print(f"the server stopped for {self.STOP_SECONDS} s: ON LINE throughout, the lag shown {sorted(lags)}; "
              f"seen to move again {time.monotonic() - resumed_at:.1f} s after it went on")
        self.assertIn("ON LINE", ann.text())
        self.assertNotIn(ann_id, watcher.exits)


class TalkAcrossAnOutage(EdgeTest):
    """Three players talk while their link is down. Ann says more than a burst of the talk budget; bob and cat say
    three phrases each and quit 1 and 2 s after the link came back, which may be before the first resend after the
    outage gets through."""

    SAID_BY_ANN = 40  # Twice the burst of the talk budget, which earns only a few more while they arrive.
    QUITTERS = {"bob": 1, "cat": 2}  # When they quit, in seconds after the link came back.

    def test_what_is_said_during_an_outage(self):
        ann = self.player("ann")
        quitters = {name: self.player(name) for name in self.QUITTERS}
        asyncio.run(asyncio.wait_for(self.talk(ann, quitters), 3 * BOUND_SECONDS))

    async def talk(self, ann, quitters):
        everybody = [ann, *quitters.values()]
        listener = Listener(await join("watcher", Link.WATCHER, server=Link.SERVER))
        await listener.wait_until(lambda: {"ann", *quitters} <= listener.ids.keys(), "their joins")
        await self.run_for(WARM_UP_SECONDS, *everybody)
        for terminal in everybody:
            await self.open_keyboard(terminal, everybody)
        cut_at = self.cut()
        for i in range(self.SAID_BY_ANN):
            await self.say(ann, f"ann{i:02}", everybody)
        ann.type("\t")  # Her talk box, drawn where her bubbles rise from, closes.
        await self.run_for(0.2, *everybody)
        seen_by_ann = f"ann{self.SAID_BY_ANN - 1:02}" in ann.text()
        for name, terminal in quitters.items():
            for i in range(3):
                await self.say(terminal, f"{name}{i}", everybody)
        await self.run_for(cut_at + OUTAGE_SECONDS - time.monotonic(), *everybody)
        mended_at = self.mend()
        exits = {}  # Of each who quit: the exit status, and how long it took.
        for name, after in self.QUITTERS.items():
            await self.run_for(mended_at + after - time.monotonic(), *everybody)
            quitters[name].type("\x03")
            quit_at = time.monotonic()
            exits[name] = (await asyncio.to_thread(quitters[name].wait_for_exit))[0], time.monotonic() - quit_at
        everybody = [ann]
        heard = lambda: len(listener.heard("ann")) > 0 and time.monotonic() > listener.heard("ann")[-1][1] + 2
        self.assertTrue(await self.run_for(BOUND_SECONDS, ann, each=heard), "none of ann's phrases came")

        ann_heard = listener.heard("ann")
        times = [when for _, when in ann_heard]
        print(f"{self.delay_ms} ms each way, cut for {OUTAGE_SECONDS} s: of ann's {self.SAID_BY_ANN} phrases "
              f"{len(ann_heard)} came, within {max(times) - min(times):.2f} s, {min(times) - mended_at:.1f} s after "
              f"the link came back; she saw her last: {seen_by_ann}")
        for name, after in self.QUITTERS.items():
            print(f"{name}, who quit {after} s after the link came back and was gone {exits[name][1]:.1f} s later: "
                  f"{len(listener.heard(name))} of 3 came")
        self.assertEqual([text for text, _ in ann_heard], [f"ann{i:02}" for i in range(len(ann_heard))])
        self.assertGreaterEqual(len(ann_heard), 20)  # The burst of the talk budget.
        self.assertLess(len(ann_heard), self.SAID_BY_ANN)
        self.assertLess(max(times) - min(times), 1)
        self.assertTrue(seen_by_ann)
        # What the server has not acknowledged within the second of the leave wait is lost: all of it here, when the
        # first resend after the outage comes later than that.
        for name in quitters:
            self.assertEqual(exits[name][0], 0, name)
            self.assertLess(exits[name][1], 3, name)  # The second's wait, on a busy machine.
            heard = [text for text, _ in listener.heard(name)]
            self.assertEqual(heard, [f"{name}{i}" for i in range(len(heard))], name)

    async def open_keyboard(self, terminal, everybody):
        """Clicks her own character, which opens a talk box and the keyboard, and notes where its Enter is."""
        terminal.click(40, 17)
        while not any("Enter" in row for row in terminal.screen.display):
            await self.run_for(0.1, *everybody)
        terminal.enter = next((row.index("Enter"), y) for y, row in enumerate(terminal.screen.display)
                              if "Enter" in row)

    async def say(self, terminal, text, everybody):
        terminal.type(text)
        while text not in terminal.text():
            await self.run_for(0.05, *everybody)
        terminal.click(*terminal.enter)
        await self.run_for(0.1, *everybody)


del EdgeTest  # Only its cases run.
