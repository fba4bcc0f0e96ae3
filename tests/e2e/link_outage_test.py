"""A player on the real terminal client whose link to the server goes down, across a link with a round trip.

The server runs in a network of its own, joined to the test's by a link of the test's own (harness.Link) that delays
every packet and can drop all of the player's. The player walks all the while, as somebody would who keeps playing
when the connection drops, and says a few phrases; a watcher on another address of the same link, which stays up,
tells what the server makes of it. What waits in the player's system for the server is read from the system's table
of connections (harness.send_queue).
"""

import asyncio
import time

from harness import (BOUND_SECONDS, OUTAGE_SECONDS, Link, ProgramTest, Terminal, Watcher, join, play_until,
                     require_link, say, send_queue)

# So that the system has measured the round trip before the link goes down.
WARM_UP_SECONDS = 3
# What the client may leave in its system for the server at the end of an outage; the rest waits in the client.
SEND_Q_BOUND = 8192
# When the player speaks, in seconds after the cut.
PHRASE_SECONDS = [5, 10, 15]


def setUpModule():
    require_link()


class LinkTest(ProgramTest):
    delay_ms = 0  # Each way.
    walks = True
    for_good = False

    def setUp(self):
        super().setUp()
        self.link = Link(self, self.delay_ms)

    def test_the_player_plays_on(self):
        ann = Terminal(self, "-url", f"ann@{Link.SERVER}/ws/y5/")
        ann.wait_for("ON LINE")
        asyncio.run(asyncio.wait_for(self.cut_off(ann), 3 * BOUND_SECONDS))

    async def cut_off(self, ann):
        watcher = Watcher(await join("watcher", Link.WATCHER, server=Link.SERVER))
        await watcher.wait_until(lambda: "ann" in watcher.ids, "ann's join")
        ann_id = watcher.ids["ann"]
        started = time.monotonic()
        await play_until(ann, lambda: time.monotonic() > started + WARM_UP_SECONDS, "the warm-up", started,
                         BOUND_SECONDS)

        queued = lambda: send_queue(Link.PLAYER, Link.SERVER)
        queued_at_cut = queued()
        self.link.cut()
        cut_at = time.monotonic()
        phrases = [f"said {seconds} s into the cut" for seconds in PHRASE_SECONDS]
        for seconds, phrase in zip(PHRASE_SECONDS, phrases):
            await play_until(ann, lambda: time.monotonic() > cut_at + seconds, "the time to speak", cut_at,
                             BOUND_SECONDS, self.walks)
            await say(ann, phrase)
        await play_until(ann, lambda: time.monotonic() > cut_at + OUTAGE_SECONDS, "the outage's end", cut_at,
                         BOUND_SECONDS, self.walks)
        queued_at_end = queued()
        figures = (f"{self.delay_ms} ms each way, {'walking' if self.walks else 'standing still'}: Send-Q "
                   f"{queued_at_cut} bytes at the cut, {queued_at_end} after {OUTAGE_SECONDS} s")
        self.assertLessEqual(queued_at_end, SEND_Q_BOUND, figures)
        self.assertIn("ON LINE", ann.text())
        if self.for_good:
            offline = await play_until(ann, lambda: "OFF LINE" in ann.text(), "OFF LINE", cut_at, BOUND_SECONDS)
            await watcher.wait_until(lambda: ann_id in watcher.exits, "ann's exit")
            print(f"{figures}; cut for good: OFF LINE after {offline:.1f} s, her exit told after "
                  f"{watcher.exits[ann_id] - cut_at:.1f} s")
            self.assertLess(watcher.exits[ann_id] - cut_at, BOUND_SECONDS)
            return

        self.link.mend()
        mended_at = time.monotonic()
        moved = await play_until(ann, lambda: watcher.moved.get(ann_id, 0) > mended_at, "her next move", cut_at,
                                 BOUND_SECONDS)
        heard = await play_until(ann, lambda: len(watcher.said.get(ann_id, [])) >= len(phrases), "her phrases",
                                 cut_at, BOUND_SECONDS)
        print(f"{figures}; seen to move again {moved:.1f} s after the cut, her phrases heard after {heard:.1f} s")
        self.assertEqual(watcher.said[ann_id], phrases)
        self.assertIn("ON LINE", ann.text())
        self.assertNotIn(ann_id, watcher.exits)
        self.assertNotIn(f"DISCONNECTED ID: {ann_id}\n", self.link.server.output())


class Outage0ms(LinkTest):
    delay_ms = 0


class Outage20ms(LinkTest):
    delay_ms = 20


class Outage200ms(LinkTest):
    delay_ms = 200


class Outage250ms(LinkTest):
    delay_ms = 250


class Outage200msStandingStill(LinkTest):
    delay_ms = 200
    walks = False


class CutForGood200ms(LinkTest):
    delay_ms = 200
    for_good = True


del LinkTest  # Only its cases run.
