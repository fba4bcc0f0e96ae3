// What the game sends, and what it makes of the server's messages.
#include <cmath>
#include <random>

#include "base/messages.h"
#include "engine/world/world.h"
#include "play.h"

namespace {

using Online = Play;
using Bytes = std::vector<uint8_t>;

// Joins the names from head to tail, newest player first, and checks on the way that each prev
// link mirrors its next and that tail is the last entry.
std::string JoinedNames() {
    std::string names;
    for (const Human* other = server->head; other; other = other->next) {
        names += other->name;
        EXPECT_EQ(other->next ? other->next->prev : server->tail, other);
    }
    return names;
}

TEST_F(Online, PosesFollowThePhysicsAndProbesWaitForTheirAnswer) {
    // The shield is put on before connecting, which is why the first pose already carries shield =
    // 1.
    game->ExecuteItem(Give(kShield));
    Wire& wire = Connect();
    // Runs one frame and returns the first byte of each message it sent, in order. Clearing the
    // list first keeps earlier messages out.
    const auto sent_during = [&](uint64_t elapsed_us) {
        wire.sent.clear();
        Frame(elapsed_us);
        std::string types;
        for (const Bytes& message : wire.sent) types += static_cast<char>(message[0]);
        return types;
    };
    EXPECT_EQ(sent_during(0), "");
    EXPECT_EQ(sent_during(99'999), "P");
    EXPECT_EQ(DecodeOwnPose(wire.sent[0]), (Pose{.pos = Player().pos, .dir = Player().dir, .shield = 1}));

    // A probe carries the low 24 bits of the clock, lowest byte first, so the leading 1 of this
    // value is dropped. The clock then runs past a multiple of 1 << 24 before the answer arrives,
    // and the lag must still come out right.
    now = 0x1FF'FFF0;
    EXPECT_EQ(sent_during(0), "L");
    EXPECT_EQ(wire.sent[0], (Bytes{'L', 0xF0, 0xFF, 0xFF}));
    // No second probe leaves while the first is unanswered, though more time has passed than
    // probes need.
    EXPECT_EQ(sent_during(134'567), "P");
    wire.Receive(Bytes{'l', 0xF0, 0xFF, 0xFF});
    // 134'567 microseconds are rounded to the nearest millisecond, not cut to 134.
    EXPECT_EQ(wire.lag, 135);
    EXPECT_EQ(sent_during(15'000), "LP");
}

TEST_F(Online, TalkIsSentAndStillSaidWhenTheConnectionBreaks) {
    Wire& wire = Connect();
    Tap(VYK_TAB);
    Type("hi");
    Tap(VYK_TAB);
    // No frame has run since connecting, so no pose or probe is in the list. The message holds its
    // type, the length of the text, the text and two zero bytes.
    EXPECT_EQ(wire.sent, (std::vector<Bytes>{{'T', 2, 'h', 'i', 0, 0}}));

    // The next send fails and clears the global server pointer. The Wire itself still belongs to
    // the fixture, so the reference stays valid.
    wire.broken = true;
    Type("anyone?");
    Tap(VYK_TAB);
    Tap(VYK_ESCAPE);
    Wait(200);
    EXPECT_TRUE(screen.Find("anyone?"));
    EXPECT_TRUE(screen.Find("OFF LINE"));
}

TEST_F(Online, AnotherPlayerJoinsMovesTalksAndLeaves) {
    Wire& wire = Connect();
    const Human& bob = wire.others[3];
    EXPECT_EQ(wire.Receive(EncodePlayerJoin({3, {.pos = {0, 0, -1000}}, "bob"})), 1);
    // He has joined but sent no pose yet, and until then his talk is not printed.
    EXPECT_EQ(Printed([&] { wire.Receive(EncodePlayerTalk({3, "too early"})); }), "");

    wire.Receive(EncodePlayerPose({3, {.anim = 1, .frame = 2, .mount = 1, .pos = {9, 0, 0}, .dir = 90, .weapon = 1}}));
    float pos[3], dir;
    int anim, frame;
    // The mount selects the wolf's file, and the last digit of its name stands for the weapon.
    EXPECT_EQ(GetInstSprite(bob.inst, pos, &dir, &anim, &frame, nullptr)->name, "wolfie-0001.xp");
    EXPECT_EQ(std::tuple(pos[0], dir, anim, frame), std::tuple(9.f, 90.f, 1, 2));

    const std::string log = Printed([&] {
        for (const std::string_view text : {"one", "two", "three"}) wire.Receive(EncodePlayerTalk({3, text}));
        // The length is given because the text contains a zero byte, at which a plain literal
        // would end.
        wire.Receive(EncodePlayerTalk({3, {"f\0\033r", 4}}));
    });
    EXPECT_EQ(log, "bob : one\nbob : two\nbob : three\nbob : f??r\n");
    // Four lines were said and the oldest has been dropped, so three are kept at most.
    EXPECT_EQ(bob.talk[0].box.Text(), "two");
    Frame();
    EXPECT_TRUE(screen.Find("bob"));
    Wait(3500);
    EXPECT_EQ(bob.talks, 0);

    wire.Receive(EncodePlayerExit(3));
    EXPECT_EQ(JoinedNames(), "");
    EXPECT_EQ(wire.tail, nullptr);
    EXPECT_EQ(CountInstances(), 1);
}

TEST_F(Online, EachIdIsListedAndShownAtMostOnce) {
    Wire& wire = Connect();
    // The lines build on each other: every one starts from the players left by those before. Names
    // are listed newest first, and the count of instances includes the player's own.
    const struct {
        const char* what;
        Message message;
        const char* joined;
        int instances;
    } script[] = {
        {"a join", EncodePlayerJoin({0, {}, "a"}), "a", 2},
        {"the last id", EncodePlayerJoin({49, {}, "b"}), "ba", 3},
        {"an id out of range", EncodePlayerJoin({50, {}, "x"}), "ba", 3},
        {"a repeated join", EncodePlayerJoin({0, {}, "c"}), "cb", 3},
        {"a stranger leaves", EncodePlayerExit(7), "cb", 3},
        {"a stranger moves", EncodePlayerPose({7, {}}), "cb", 3},
        {"a join without a sprite", EncodePlayerJoin({7, {.helmet = 1}, "d"}), "dcb", 3},
        {"who stays unseen", EncodePlayerPose({7, {}}), "dcb", 3},
        {"a pose without a sprite", EncodePlayerPose({0, {.action = 9}}), "dcb", 3},
        {"a join at no place", EncodePlayerJoin({8, {.pos = {NAN, 0, 0}}, "e"}), "edcb", 4},
        {"an exit from the middle", EncodePlayerExit(0), "edb", 3},
        {"the same again", EncodePlayerExit(0), "edb", 3},
    };
    for (const auto& line : script) {
        // Even a message with an unknown or unusable id counts as handled. Only an unknown type or
        // an empty message gives 0, as checked below.
        EXPECT_EQ(wire.Receive(line.message), 1);
        EXPECT_EQ(JoinedNames(), line.joined) << line.what;
        EXPECT_EQ(CountInstances(), line.instances) << line.what;
    }
    // The infinite direction makes the whole pose invalid, so its finite position is not taken
    // over either.
    wire.Receive(EncodePlayerPose({49, {.pos = {1, 2, 3}, .dir = INFINITY}}));
    EXPECT_EQ(wire.others[49].pos[0], 0);
    EXPECT_EQ(wire.Receive(Bytes{'x', 0, 0, 0}), 0);
    EXPECT_EQ(wire.Receive({}), 0);
}

TEST_F(Online, AnyBytesFromTheServerAreSurvived) {
    Wire& wire = Connect();
    std::mt19937 random(7);
    // Half of the numbers are one of the first three, harmless values. The others come from the
    // whole table, so that many poses are accepted and not all are refused at once.
    const auto number = [&] {
        constexpr float kWild[] = {0, 3, -3, 3e9f, -3e9f, 3e38f, -3e38f, 1e-42f, NAN, INFINITY};
        return kWild[random() % (random() % 2 ? 3 : std::size(kWild))];
    };
    // Seven times out of eight 0 or 1, which can name a real sprite, otherwise any byte.
    const auto small = [&] { return static_cast<uint8_t>(random() % (random() % 8 ? 2 : 256)); };

    const std::string log = Printed([&] {
        for (int i = 0; i < 20'000; ++i) {
            // Only four ids, so that joins, moves and exits often meet the same player.
            const uint16_t id = random() % 4;
            const Pose pose = {small(), small(), small(), small(), {number(), number(), number()}, number(), small()};
            std::string text(random() % 256, '\0');
            for (char& c : text) c = static_cast<char>(random());
            const Message kinds[] = {EncodePlayerJoin({id, pose, text}), EncodePlayerPose({id, pose}),
                                     EncodePlayerTalk({id, text}), EncodeLagAnswer(random()), EncodePlayerExit(id)};
            const Message& message = kinds[random() % std::size(kinds)];

            // One message in eight is cut short, possibly down to nothing. After that, one in four
            // gets a random byte anywhere, its type included.
            Bytes bytes(message.begin(), message.begin() + (random() % 8 ? message.size() : random() % message.size()));
            if (!bytes.empty() && random() % 4 == 0) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            wire.Receive(bytes);
            if (i % 20 == 0) Frame();
            if (i % 200 == 0) {
                // A dropped item probes the others' sprites, once they are in the tree.
                RebuildWorld(world, false);
                game->DropItem(Give(kApple));
            }
        }
    });
    // Guards the next check, which an empty log would pass.
    EXPECT_GT(log.size(), 10'000u);
    // Both comparisons are needed: a byte above 127 is below the space where char is signed and
    // above the tilde where it is not.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](char c) { return c != '\n' && (c < ' ' || c > '~'); }), 0);
    // A changed byte may have let in an id beyond the four, so every possible id is sent away.
    for (uint16_t id = 0; id < wire.max_clients; ++id) wire.Receive(EncodePlayerExit(id));
    // An apple was dropped at i = 0, 200 and so on up to 19'800, which makes 100.
    EXPECT_EQ(CountInstances(), 1 + 100) << "the player and the apples";
}

}  // namespace
