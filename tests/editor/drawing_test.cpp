// The editor's renderer against a real driver, judged by the pixels that it draws.
#include "editor/render/render.h"

#include <gtest/gtest.h>

#include <set>

#include "editor/render/atlas.h"
#include "editor_fixture.h"
#include "engine/sprite/sprite.h"
#include "tests/platform/virtual_display.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr Rgb kSky = {115, 140, 153};
constexpr Rgb kGrey = {207, 207, 207};
constexpr Rgb kRed = {255, 0, 0};
constexpr Rgb kGreen = {0, 255, 0};

/// A hidden window of 800 x 600 with the renderer, and a font without any ink.
struct Canvas {
    // The window comes first because the renderer and the font need its OpenGL context.
    Canvas() {
        const PlatformInterface no_callbacks = {};
        const GraphicsDesc request = {.version_major = 4, .version_minor = 5, .color_bits = 32, .depth_bits = 24};
        wnd = vykOpen(&no_callbacks, &request, nullptr);
        render_context.Create();
        const std::array<uint8_t, 16 * 16> blank = {};
        MyFont::Load(nullptr, VYK_LUMINANCE8, 16, 16, blank.data(), 0, nullptr);
    }
    // Textures are freed while the context still exists, and only then are errors and leaks
    // counted. The display is a member, so it goes after this body has closed the window.
    ~Canvas() {
        MyFont::Free();
        render_context.Delete();
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        EXPECT_EQ(leak_textures, 0);
        vykClose(wnd);
        vykLoop();
    }

    VirtualDisplay display;
    VYK_WND* wnd;
};

/// Counted from the bottom left.
Rgb PixelAt(int x, int y) {
    Rgb rgb;
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// The order of the bases matters: the canvas is built before the editor and destroyed after it, so
// the leak check also covers what the editor leaves behind.
struct Drawing : Canvas, Workbench {
    Drawing() {
        // The font has no ink, so a cell shows just its background and one pixel tells which
        // material lies there.
        for (MatCell& entry : editor.mat[1].shade[kRampUpper]) entry.bg = kRed;
        for (MatCell& entry : editor.mat[2].shade[kRampUpper]) entry.bg = kGreen;
    }

    void Draw() { DrawView(editor, input, Step()); }
    /// At the first zoom, seen from straight above.
    Rgb Shown(double x, double y) const { return PixelAt(400 + (x - pos_x) * 10, 300 + (y - pos_y) * 10); }

    void PaintPatch(int x, int y, uint16_t material) {
        Patch* patch = AddTerrainPatch(terrain, x, y, 0);
        std::fill_n(GetTerrainVisualMap(patch), kVisualMapSize, material);
        UpdateTerrainVisualMap(patch);
    }
};

TEST_F(Drawing, PatchesOfTwoPagesAreBatchedAndKeepTheirTilesWhenOthersGo) {
    // With the pointer given to the user interface, no brush preview colours the ground.
    input.ui_wants_mouse = true;
    // Together with the 256 patches of the start terrain this fills a page of 128 x 128. The patch
    // added at (99, 0) takes the place freed by (9, 8), so the green one has to open a second
    // page.
    for (int i = 0; i < 128 * 128 - 256; ++i) AddTerrainPatch(terrain, 100 + i % 128, i / 128, 0);
    DelTerrainPatch(terrain, 9, 8);
    AddTerrainPatch(terrain, 99, 0, 0);  // The first page is full again.
    PaintPatch(9, 8, 2);
    PaintPatch(7, 7, 1);
    Draw();
    EXPECT_EQ(Shown(60.5, 60.5), kRed);
    EXPECT_EQ(Shown(76.5, 68.5), kGreen);
    EXPECT_EQ(Shown(68.5, 60.5), kGrey);
    // Nine tenths of the view are 72 x 54 world units, which reach into 10 x 8 patches.
    EXPECT_EQ(std::tuple(render_context.patches, render_context.draws, render_context.changes), std::tuple(80, 2, 2));

    DelTerrainPatch(terrain, 7, 7);  // The green tile moves into its place, and the second page goes.
    Draw();
    EXPECT_EQ(Shown(60.5, 60.5), kSky);
    EXPECT_EQ(Shown(76.5, 68.5), kGreen);

    // Zoomed out, the view holds all 255 patches left of the start terrain. They now share a page,
    // so two draws need one change instead of two.
    editor.font_size = 2;
    Draw();
    EXPECT_EQ(std::tuple(render_context.patches, render_context.draws, render_context.changes), std::tuple(255, 2, 1));
}

TEST_F(Drawing, ThePreviewOfASculptingStampIsWhatTheStampMakes) {
    editor.rot_pitch = 30;
    pos_y = 150;  // The ground's far edge lies against the sky.
    // Walks down each of 20 columns from y = 400 to the first pixel that is not sky, which gives
    // the outline of the ground's far edge.
    const auto skyline = [] {
        std::vector<int> heights;
        for (int x = 303; x < 500; x += 10) {
            int y = 400;
            while (y > 0 && PixelAt(x, y) == kSky) --y;
            heights.push_back(y);
        }
        return heights;
    };
    std::set<std::vector<int>> shapes;
    for (const bool limited : {true, false}) {
        editor.br_limit = limited;
        probe_z = 30;
        MoveTo(64, 127);
        Draw();
        const auto promised = skyline();
        Click(64, 127);
        // Hides the preview, which would otherwise show a second stamp on top of the one just
        // made.
        input.ui_wants_mouse = true;
        Draw();
        EXPECT_EQ(skyline(), promised) << limited;
        shapes.insert(promised);
        URDO_Undo(kUndoAction);
        Draw();
        shapes.insert(skyline());
        input.ui_wants_mouse = false;
    }
    // The flat outline is inserted in both rounds but counts once, so three shapes prove that the
    // limited and the unlimited stamp each changed the ground, and differently.
    EXPECT_EQ(shapes.size(), 3u) << "flat, capped and whole";
}

TEST_F(Drawing, PalettizingTakesTheFirstOfTheNearestEntries) {
    const auto look_up = [](int r, int g, int b) {
        std::array<uint8_t, 4> texel;
        // The palette texture has a texel for each colour, addressed by red, green and blue. It
        // holds the colour to show and, in alpha, the index of its entry.
        glGetTextureSubImage(render_context.pal_tex, 0, r, g, b, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, 4, texel.data());
        return texel;
    };
    using Texel = std::array<uint8_t, 4>;
    // Before a palette is set, colours pass through unchanged with 255 in alpha.
    EXPECT_EQ(look_up(0, 127, 255), (Texel{0, 127, 255, 255}));
    EXPECT_EQ(look_up(255, 1, 128), (Texel{255, 1, 128, 255}));

    std::array<Rgb, 256> palette = {{{0, 0, 0}, {100, 0, 0}, {200, 120, 100}, {200, 100, 120}, {200, 200, 200}}};
    palette[255] = {255, 255, 255};
    Palettize(palette[0].data());
    // 50 is as far from entry 0 as from entry 1, and the lower index wins. The unset entries are
    // black too, so this also shows that the first of equal entries is taken.
    EXPECT_EQ(look_up(50, 0, 0), (Texel{0, 0, 0, 0})) << "a tie";
    EXPECT_EQ(look_up(51, 0, 0), (Texel{100, 0, 0, 1}));
    // Black is nearer by plain distance, 90 against about 135, yet the dark red is closer in
    // brightness.
    EXPECT_EQ(look_up(0, 0, 90), (Texel{100, 0, 0, 1})) << "brightness counts more than hue";
    EXPECT_EQ(look_up(200, 100, 100), (Texel{200, 100, 120, 3})) << "green counts more than blue";
    EXPECT_EQ(look_up(250, 250, 250), (Texel{255, 255, 255, 255}));
    Draw();
    EXPECT_EQ(Shown(70.5, 80.5), (Rgb{200, 200, 200}));
}

TEST_F(Drawing, AMeshIsLitByItsSlopeInWorldUnits) {
    editor.edit_mode = EditMode::kMesh;
    editor.lit_pitch = 90;
    editor.ambience = 0;
    Click(64, 64);
    input.ui_wants_mouse = true;
    Draw();
    // The pyramid rises 2 over 2 units, so its sides face the overhead sun at 45 degrees: 255 x
    // 0.7071 = 180. Any other scale between height and ground would change the slope and this
    // value.
    EXPECT_NEAR(Shown(65, 64)[0], 180, 1) << "white at 45 degrees to the sun";
}

TEST_F(Drawing, OnlyTemplatesOfItemsShowAndTheLabelUnderThePointerIsInverted) {
    editor.rot_pitch = 30;
    editor.edit_mode = EditMode::kItem;
    const auto label = [] { return PixelAt(400, 293); };
    Click(64, 64);
    MoveTo(80, 80);
    Draw();
    EXPECT_EQ(label(), (Rgb{0, 0, 0}));
    MoveTo(64, 64, 8);
    Draw();
    EXPECT_EQ(label(), (Rgb{255, 255, 255}));

    // Undoing the click removes the template but leaves the live item in the world, so the next
    // frame shows whether live items are drawn.
    URDO_Undo(kUndoAction);
    ASSERT_EQ(TakeCensus().live_items.size(), 1u);
    MoveTo(80, 80);
    Draw();
    EXPECT_GT(label()[2], 200) << "the ground, or a line of its grid";
    EXPECT_GT(PixelAt(403, 313)[1], 100);
}

TEST_F(Drawing, TheSpritePreviewRestsPlaysRestsAndPlaysBack) {
    Sprite& sprite = *editor.active_sprite;
    // Gives frame i the red level i, so that a pixel's red divided by the level step reads back as
    // the frame's number.
    for (int i = 0; i < 3; ++i)
        for (AnsiCell& cell : sprite.atlas[sprite.anim[1].frame_idx[i]].cells) cell.bk = PaletteIndex(i, 0, 0);
    // The four counts are ticks of rest on the first frame, ticks per frame forwards, rest on the
    // last, and ticks per frame backwards. {2, 1, 0, 0} gives "00", "012" and starts again. With
    // all zero the frame stands still, and 4 wraps to 1 among three frames.
    const struct {
        std::array<int, 4> reps;
        std::string frames;
    } cases[] = {
        {{0, 0, 0, 0}, "1111"}, {{2, 1, 0, 0}, "0001200012"}, {{1, 2, 2, 1}, "00011222221000"}, {{0, 0, 1, 0}, "22"}};
    Draw();
    for (const auto& c : cases) {
        *CookieOf(&sprite) = {.anim = 1, .frame = 4, .reps = c.reps};
        std::string frames;
        for (int time = 0; frames.size() < c.frames.size();) {
            DrawSpritePreview(editor, time);
            frames += '0' + PixelAt(410, 310)[0] / kLevelIntensity;
        }
        EXPECT_EQ(frames, c.frames);
    }
}

TEST_F(Drawing, PreviewsTiltByDegreesAndCopeWithWhatIsMissing) {
    Draw();
    // This pixel is covered only while a corner of the pyramid's base reaches it, which makes it a
    // measure of size and tilt.
    const auto shows_a_corner = [&] {
        DrawMeshPreview(editor, 4.0 / 3);
        return PixelAt(400 + 190, 300 + 190) != kSky;
    };
    EXPECT_TRUE(shows_a_corner());
    CookieOf(editor.active_mesh)->RotateXYValue[1] = 90;
    EXPECT_FALSE(shows_a_corner()) << "on its side the pyramid is half as wide";

    // Without its cookie the mesh is drawn untilted, so the corner is back.
    FreeMeshCookies(world);
    EXPECT_TRUE(shows_a_corner());
    editor.active_mesh = CreateMesh(world, "empty");
    EXPECT_FALSE(shows_a_corner());
    editor.active_mesh = nullptr;
    EXPECT_FALSE(shows_a_corner());

    int time = 0;
    FreeSpriteCookies();
    DrawSpritePreview(editor, time);
    EXPECT_NE(PixelAt(410, 310), kSky);
    editor.active_sprite = nullptr;
    DrawSpritePreview(editor, time);
    EXPECT_EQ(PixelAt(410, 310), kSky);
}

TEST_F(Drawing, AToggledPixelOfTheAtlasShowsInTheGroundAndTogglesBack) {
    // The blank font is 16 x 16 pixels for 256 glyphs, one pixel each, so glyph 0x23 is the pixel
    // in column 3 of row 2. With ink the cell shows red, without it green.
    editor.mat[0].shade[kRampUpper].fill({.fg = kRed, .gl = 0x23, .bg = kGreen});
    for (const Rgb& expected : {kRed, kGreen}) {
        ToggleAtlasPixel(font[0], 3, 2);
        Draw();
        EXPECT_EQ(Shown(70.5, 80.5), expected);
        // The red channel doubles as the expected ink: 255 after the first toggle, 0 after the
        // second.
        EXPECT_EQ(ReadAtlasInk(font[0])[0x23], expected[0]);
    }
}

TEST(DebugCall, NamesWhatItKnowsAndSkipsNotifications) {
    testing::internal::CaptureStdout();
    glDebugCall(GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_ERROR, 7, GL_DEBUG_SEVERITY_LOW, 1, "a", nullptr);
    glDebugCall(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 8, GL_DEBUG_SEVERITY_NOTIFICATION, 1, "b", nullptr);
    // Neither this source nor this type has a name in the output, so both appear as "?", while the
    // notification before it leaves no text at all.
    glDebugCall(0, GL_DEBUG_TYPE_MARKER, 9, GL_DEBUG_SEVERITY_HIGH, 1, "c", nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "src:OTHER type:ERROR id:7 severity:LOW\na\n\nsrc:? type:? id:9 severity:HIGH\nc\n\n");
}

}  // namespace
