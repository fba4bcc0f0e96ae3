// The input is a byte for the number of player ids, then parts that are messages from a server. A frame is played for
// each empty part, and at the end.
#include "engine/world/world.h"
#include "tests/fuzz/entry.h"
#include "tests/fuzz/stage.h"

void Fuzz(ByteReader in) {
    constexpr int kMaxFrames = 8;  // Keeps one input from taking up the search.
    UseStarterSprites();
    Server connection(ReadU8(in));
    Stage stage;
    server = &connection;
    stage.LayMeadow();
    stage.Start();
    RebuildWorld(world, false);

    for (int frames = 0; !in.rest.empty() && frames < kMaxFrames;) {
        const std::vector<uint8_t> message = ReadPart(in);
        connection.Proc(message.data(), static_cast<int>(message.size()));
        if (!message.empty()) continue;
        stage.Frame(Stage::kLongFrameUs);
        ++frames;
    }
    stage.WalkAndPick();
}
