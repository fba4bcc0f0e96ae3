// SPRITE: chooses the sprite to place, and plays it as it is set up.
#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/widgets.h"
#include "editor/render/render.h"
#include "engine/sprite/sprite.h"

void SpriteWidget::draw_cb(const ImDrawList*, const ImDrawCmd* command) {
    // Cast in two steps, because Show stored a pointer to the base: the void pointer has to go
    // back to that type before it may become the derived one.
    auto* widget = static_cast<SpriteWidget*>(static_cast<PreviewWidget*>(command->UserCallbackData));
    if (widget->Aim(*command)) DrawSpritePreview(*widget->editor, widget->time);
}

void ShowSpritePanel(Editor& editor, SpriteWidget& sw) {
    if (BeginPanel("SPRITE", PanelPlace::kSpriteBar)) {
        Sprite*& sprite = editor.active_sprite;
        const int step = Arrows("##sprite_prev", "##sprite_next");
        // No wrapping here either: without a neighbour on that side the choice stays.
        if (step < 0 && GetPrevSprite(sprite)) sprite = GetPrevSprite(sprite);
        if (step > 0 && GetNextSprite(sprite)) sprite = GetNextSprite(sprite);
        // A missing sprite or name shows as an empty line, which keeps the preview in its place.
        ImGui::Text("%.255s", sprite && sprite->name ? sprite->name->c_str() : "");
        sw.Show("sprite_zonk", editor, SpriteWidget::draw_cb);
    }
    ImGui::End();
}
