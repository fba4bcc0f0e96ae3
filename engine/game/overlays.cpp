#include "engine/game/internal/overlays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/game/game.h"
#include "engine/game/internal/canvas.h"
#include "engine/game/internal/input.h"
#include "engine/game/internal/talk.h"
#include "engine/host/host.h"
#include "engine/render/render.h"

namespace {

constexpr uint8_t kGreen = PaletteIndex(0, 3, 0);

/// A bubble is gone when it has risen by more rows than this.
constexpr int kLastBubbleAge = 30;
/// The time in which a bubble rises by a row: longer texts are given longer to be read.
constexpr int64_t kEmptyBubbleRowUs = 100'000;
constexpr int64_t kFullBubbleExtraUs = 400'000;
constexpr int kFullBubbleLength = 255;

/// The gauges measure nothing. They swing by this many radians in each frame of the process.
constexpr double kGaugeSwing = 0.02;
uint64_t frames_painted = 0;

/// The narrowest frame in which the keyboard grows beyond its size 0, and the size at which it stops.
constexpr int kFirstKeybGrowthWidth = 60;
constexpr int kLargestKeybSize = 16;

void PaintStatusLine(CellGrid grid) {
    char text[24] = "OFF LINE";
    if (server) std::snprintf(text, sizeof text, "ON LINE %4d", server->lag);
    const uint8_t fg = server ? kBlack : kYellow;
    const uint8_t bk = server ? kGreen : kDarkRed;
    const int length = static_cast<int>(std::string_view(text).size());
    FillRect(grid, 0, grid.height - 1, grid.width, 1, {fg, bk, ' '});
    PutText(grid, grid.width / 2 - length / 2, grid.height - 1, fg, bk, text);
}

/// The rows by which a bubble has risen, up to one more than the last.
int BubbleAge(const Talk& talk, uint64_t stamp) {
    // Another game's bubble may be a little younger than this game's last frame.
    const auto elapsed_us = static_cast<int64_t>(stamp - talk.stamp);
    const int64_t row_us = kEmptyBubbleRowUs + talk.box.len * kFullBubbleExtraUs / kFullBubbleLength;
    return static_cast<int>(std::clamp<int64_t>(elapsed_us / row_us, 0, kLastBubbleAge + 1));
}

void ExpireBubbles(Human& human, uint64_t stamp) {
    for (int i = human.talks - 1; i >= 0; --i)
        if (BubbleAge(human.talk[i], stamp) > kLastBubbleAge) human.RemoveTalk(i);
}

void PaintBubblesOf(const Human& human, const Game& game, CellGrid grid) {
    for (int i = 0; i < human.talks; ++i) {
        const Talk& talk = human.talk[i];
        const int age = BubbleAge(talk, game.stamp);
        if (age > kLastBubbleAge) continue;
        int feet[3];
        ProjectCoords(game.renderer, talk.pos.data(), feet);
        talk.box.Paint(grid.cells, grid.width, grid.height, feet[0], feet[1] + kTalkBoxRise + age, false, human.name);
    }
}

void PaintBubbles(Game& game, CellGrid grid) {
    ExpireBubbles(game.human, game.stamp);
    if (!server) {
        for (const Human* local = player_head; local; local = local->next) PaintBubblesOf(*local, game, grid);
        return;
    }
    for (Human* other = server->head; other; other = other->next) {
        ExpireBubbles(*other, game.stamp);
        PaintBubblesOf(*other, game, grid);
    }
    PaintBubblesOf(game.human, game, grid);
}

double NextGaugeLevel() { return (std::sin(kGaugeSwing * static_cast<double>(++frames_painted)) + 1) / 2; }

void PaintCornerButtons(Game& game, CellGrid grid) {
    const int hidden = kButtonsSlide - game.buttons_slide;
    if (character_button) {
        const Sprite::Frame& left = character_button->atlas[0];
        BlitSprite(grid, &left, -hidden, grid.height - left.height);
    }
    if (character_button && character_button->frames > 1) {
        const Sprite::Frame& right = character_button->atlas[1];
        BlitSprite(grid, &right, grid.width + hidden - right.width, grid.height - right.height);
    }
    game.buttons_slide = std::clamp(game.buttons_slide + (game.show_buttons ? 1 : -1), 0, kButtonsSlide);
}

void PaintOpenTalkBox(const Game& game, CellGrid grid) {
    if (!game.human.talk_box) return;
    const CellPos anchor = TalkBoxAnchor(game);
    const bool show_cursor = !(game.blink & kCursorHidden);
    game.human.talk_box->Paint(grid.cells, grid.width, grid.height, anchor.x, anchor.y, show_cursor, nullptr);
}

void PaintKeyboard(Game& game, CellGrid grid, int steps) {
    if (!game.show_keyb && game.keyb_hide == kKeybSlide) return;
    const int spare_width = grid.width - kFirstKeybGrowthWidth;
    game.keyb_size = spare_width < 0 ? 0 : std::min(1 + spare_width / keyb.step, kLargestKeybSize);
    game.keyb_pos[0] = (grid.width - keyb.width - keyb.step * game.keyb_size) / 2;
    game.keyb_pos[1] = 1 - game.keyb_hide;
    keyb.Paint(grid.cells, game.keyb_pos[0], game.keyb_pos[1], grid.width, grid.height, game.keyb_size,
               game.input.keys | game.keyb_down);
    game.keyb_hide = std::clamp(game.keyb_hide + (game.show_keyb ? -steps : steps), 0, kKeybSlide);
}

}  // namespace

void PaintOverlays(Game& game, CellGrid grid, uint64_t now, int steps) {
    PaintStatusLine(grid);
    PaintBubbles(game, grid);
    PaintInventoryPanel(game, grid, now, steps);
    PaintPickBar(game, grid);
    PaintDraggedItem(game, grid);
    PaintGauges(grid, game.buttons_slide, NextGaugeLevel());
    PaintCornerButtons(game, grid);
    PaintOpenTalkBox(game, grid);
    PaintKeyboard(game, grid, steps);
}
