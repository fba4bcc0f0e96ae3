/*
 * Plays single frames of the editor with made-up mouse, keys and window sizes, and checks the
 * camera, the brush, strokes and the placing of meshes, sprites and items. A test changes `input`,
 * `editor` or the camera globals, then calls `Step` or a helper such as `Press`, `MoveTo`,
 * `Release` or `Click`, and reads the outcome from `frame`, the terrain, a census or the undo
 * journal. A stroke keeps its journal action open until it ends, so checks that count undo levels
 * come after the release. Counting them also undoes them, which gives the next part of a test its
 * starting map back.
 */
#include <climits>
#include <cmath>
#include <random>

#include "base/numeric.h"
#include "editor/tools/map_files.h"
#include "editor_fixture.h"

namespace {

using View = Workbench;

// The tolerance absorbs rounding from the trigonometry behind these matrices, where a turn of 90
// degrees need not give an exact 0.
void ExpectNear(const Matrix& actual, const Matrix& expected) {
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << "element " << i;
}

// Counts by undoing until nothing is left, so the edits are gone afterwards. Take any
// `SavedRecords` that is needed before calling this.
int CountSteps(int level) {
    int steps = 0;
    for (; URDO_CanUndo(); ++steps) URDO_Undo(level);
    return steps;
}

TEST_F(View, TheMouseZoomsOrbitsAndPansUnlessTheUiHasIt) {
    // Wheel movement that arrives while the UI has the mouse is dropped, not kept for the next
    // frame: the size is still 10 after the second step.
    editor.mouse.zoom_wheel = 2;
    input.ui_wants_mouse = true;
    Step();
    input.ui_wants_mouse = false;
    Step();
    EXPECT_EQ(editor.font_size, 10);

    // The yaw wraps at 180: three degrees on from 179 is 182, which is kept as -178. The pitch
    // stops at 30 however far the pointer is dragged up.
    rot_yaw = 179;
    input.pointer.right = true;
    Step();
    input.pointer.at = {-30, -900};
    EXPECT_EQ(Step().br.mode, kBrushHidden);
    EXPECT_FLOAT_EQ(rot_yaw, -178);
    EXPECT_EQ(editor.rot_pitch, 30);

    // Turned by 90 degrees, right is north and down is east; at a pitch of 30 a pixel downwards covers twice as much.
    rot_yaw = 90;
    // The first step starts the drag at the pointer's origin, and the next one measures from
    // there. At 10 pixels a unit, 50 pixels right take 5 from y, 64 to 59, and 30 down take 3 /
    // sin 30 = 6 from x, 64 to 58.
    input.pointer = {.middle = true};
    Step();
    input.pointer.at = {50, 30};
    Step();
    EXPECT_FLOAT_EQ(pos_x, 58);
    EXPECT_FLOAT_EQ(pos_y, 59);

    // Each notch scales by 1.1, so four give 10 * 1.1^4 = 14.641.
    editor.mouse.zoom_wheel = 4;
    Step();
    EXPECT_FLOAT_EQ(editor.font_size, 14.641f);
}

TEST_F(View, ThePointerFindsRaisedGroundAndThePlanesMakeRoomForTheBrush) {
    ShapeGround([](int, int) { return 160; });
    editor.rot_pitch = 30;
    // Ten units of height stand 10 cos 30 up the screen, which is 17.32 units of level ground.
    input.pointer.at = {500, 300};
    // The pointer is 100 pixels right of the middle of the view, which is 10 units: 64 + 10 = 74.
    Step();
    EXPECT_NEAR(frame.br.x, 74, 1e-3);
    EXPECT_NEAR(frame.br.y, 64 - 17.3205, 1e-3);
    EXPECT_EQ(frame.br.mode, 0.5);

    // Value of clip plane `i` at (64, 64) and height 0, which is why its third coefficient is left
    // out.
    const auto at_target = [&](int i) { return (frame.planes[i][0] + frame.planes[i][1]) * 64 + frame.planes[i][3]; };
    EXPECT_NEAR(at_target(0), 0.9, 1e-6);
    // A brush of radius 10 and strength 0.5 raises ground by up to 5 units, which stand 5 cos 30
    // up the screen. Half the view is 30 units high, hence the division. Without that margin,
    // ground just past the edge would be missing from the preview. A lowering brush needs the
    // margin at the opposite plane, as checked below.
    EXPECT_NEAR(at_target(2), 0.9 + 5 * 0.866025 / 30, 1e-6);
    EXPECT_NEAR(at_target(3), 0.9, 1e-6);
    editor.br_alpha = -0.5;
    Step();
    EXPECT_NEAR(at_target(3), 0.9 + 5 * 0.866025 / 30, 1e-6);
    input.keys.left_shift = true;
    EXPECT_EQ(Step().br.radius, -10);
}

TEST_F(View, AStrokeStampsEveryHalfRadiusHoweverFastItIs) {
    // Radius 10 puts stamps 5 apart: 40, 45, 50, 55, 60 and 65. The remaining 2 units to 67 are
    // 0.4 of a spacing, and the pending stamp is weakened by the square of that, 0.5 * 0.4 * 0.4 =
    // 0.08. Releasing the button applies it as the seventh stamp.
    Press(40, 64);
    MoveTo(67, 64);
    EXPECT_FALSE(URDO_CanUndo());
    EXPECT_NEAR(frame.br.mode, 0.5 * 0.4 * 0.4, 1e-6);
    Release();
    // Stamps at 45, 50 and 55 give 20, 80 and 20. At 74 the one at 65 gives 0, and the last, of 12.8 at 67, gives 1.
    EXPECT_EQ(HeightAt(50, 64), 120);
    EXPECT_EQ(HeightAt(74, 64), 1);
    const Records fast = SavedRecords();
    EXPECT_EQ(CountSteps(kUndoStep), 7);

    // The same path in moves of 3 units, which mostly end between stamps. The distance left over
    // has to carry from frame to frame for the result to match the single fast move.
    Press(40, 64);
    for (int x = 43; x <= 67; x += 3) MoveTo(x, 64);
    Release();
    EXPECT_TRUE(SavedRecords() == fast);
    EXPECT_EQ(CountSteps(kUndoAction), 1);
}

TEST_F(View, AStrokeEndsWhereverTheButtonIsReleased) {
    for (const bool alt : {false, true}) {
        for (const EditMode tool : {EditMode::kSculpt, EditMode::kMaterialId}) {
            for (const bool over_panel : {false, true}) {
                editor.edit_mode = tool;
                input.keys.alt = alt;
                input.ui_wants_mouse = false;
                editor.mouse.mouse_in = true;
                Press(60, 60);
                Step();
                const Records so_far = SavedRecords();

                // Two ways to lose the pointer: over a panel the UI wants the mouse, otherwise the
                // mouse is outside the window. Both pause the stroke without closing its action,
                // so the move to 90 leaves no mark, and neither does the release there.
                input.ui_wants_mouse = editor.mouse.mouse_in = over_panel;
                MoveTo(90, 60);
                EXPECT_FALSE(URDO_CanUndo()) << "paused";
                Release();
                EXPECT_TRUE(SavedRecords() == so_far);
                // Undoing the one action also restores the map for the next combination.
                EXPECT_EQ(CountSteps(kUndoAction), 1);
            }
        }
    }
}

// Each press leaves a stroke running with its action open in the journal, and the call after it
// purges that journal. The last press is not released, so the fixture is torn down in mid-stroke
// too.
TEST_F(View, AStrokeEndsBeforeAnyPurge) {
    ASSERT_EQ(Save(editor, "flat.vyk"), "");
    Press(60, 60);
    PurgeHistory(editor);
    Press(60, 60);
    EXPECT_EQ(Load(editor, "flat.vyk"), "");
    Press(60, 60);
    New(editor);
    EXPECT_EQ(URDO_Bytes(), 0);
    input.keys.alt = true;
    Press(60, 60);
    EXPECT_TRUE(editor.stroke.IsRunning()) << "while the editor closes";
}

TEST_F(View, ModifiersProbeAndFlip) {
    ShapeGround([](int x, int) { return 10 * x; });
    input.keys = {.ctrl = true, .shift = true};
    // Moving only shows the height under the pointer, 10 * 50 = 500. The click is what stores it
    // in `probe_z`.
    EXPECT_EQ(MoveTo(50, 60).pr.height, 500);
    EXPECT_EQ(probe_z, 0);
    Click(51, 60);
    EXPECT_EQ(probe_z, 510);

    input.keys.shift = false;
    Patch* patch = GetTerrainPatch(terrain, 8, 8);
    SetTerrainDiag(patch, 0);
    // Patch (8, 8) starts at 64 and its quads are 2 wide, so (67, 69) is in quad (1, 2), which
    // starts at (66, 68) and has bit 1 + 4 * 2 = 9. The extra step with the button held must not
    // flip it back.
    Press(67, 69);
    Step();
    Release();
    EXPECT_EQ(GetTerrainDiag(patch), 1 << 9);
    EXPECT_EQ(frame.qd.x, 66);
    EXPECT_EQ(frame.qd.y, 68);

    // The low byte is the material, 0x23, and the top bit is the elevation flag.
    VisualCellAt(67, 69) = 0x8123;
    for (const EditMode tool : {EditMode::kMaterialId, EditMode::kMaterialElev}) {
        editor.edit_mode = tool;
        Click(67.5, 69.5);
    }
    EXPECT_EQ(editor.active_material, 0x23);
    EXPECT_EQ(editor.active_elev, 1);
    // Only the diagonal flip was recorded; probing leaves nothing to undo.
    EXPECT_EQ(CountSteps(kUndoStep), 1);

    // The brush paints what was probed, over half of `br_radius` and, with Shift, below the probe.
    input.keys = {.shift = true};
    editor.br_limit = true;
    // Cells 46 to 50 are within 5 of the click and below the probed 510. Cell 45 is out of reach,
    // and from 51 on the ground is at 510 or higher. The elevation tool is still active, so only
    // the top bit is written and the probed material 0x23 is not.
    Click(50.5, 60);
    EXPECT_EQ((std::array{VisualCellAt(45, 60), VisualCellAt(46, 60), VisualCellAt(50, 60), VisualCellAt(51, 60)}),
              (std::array<uint16_t, 4>{0, 0x8000, 0x8000, 0}));
}

TEST_F(View, AltDragsRemoveAndAddPatches) {
    input.keys.alt = true;
    // The four positions lie in patch columns 5 to 8 of row 7, so 256 patches become 252. The
    // pointer ends over the hole it made at (8, 7), where the ghost now offers a patch.
    Press(44, 60);
    for (const int x : {52, 60, 68}) MoveTo(x, 60);
    Release();
    EXPECT_EQ(GetTerrainPatches(terrain), 252);
    ASSERT_TRUE(Step().patch_ghost);
    EXPECT_EQ(frame.patch_ghost->x, 8);
    EXPECT_EQ(frame.patch_ghost->y, 7);

    editor.rot_pitch = 30;
    probe_z = 320;
    // There is no ground at x = -20, so the pointer is resolved at the height of `probe_z`, and
    // the new patch is laid at that height.
    Click(-20, 60, 320);
    EXPECT_EQ(HeightAt(-20, 60), 320);
    EXPECT_EQ(CountSteps(kUndoAction), 2);
    EXPECT_EQ(GetTerrainPatches(terrain), 256);
}

TEST_F(View, AMeshIsScaledTurnedTiltedAndAligned) {
    editor.edit_mode = EditMode::kMesh;
    MeshCookie& cookie = *CookieOf(editor.active_mesh);
    // x goes to y by the turn, and y to z by the tilt about x.
    cookie = {.ScaleValue = {1, 0, -1}, .RotateLocZValue = 90, .RotateXYValue = {90, 0}};
    probe_z = 7;
    // Scale values are powers of two: 1, 0 and -1 give 2, 1 and 0.5. Heights have 16 steps to a
    // unit, so the doubled x axis, now upright, becomes 2 * 16 = 32. `MeshOrientation` has the
    // rotation alone.
    ExpectNear(MoveTo(60, 70).mesh_ghost.value().tm, {0, 0, 32, 0, -1, 0, 0, 0, 0, -0.5, 0, 0, 60, 70, 7, 1});
    ExpectNear(MeshOrientation(cookie), {0, 0, 1, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1});

    // A slope of 3 in 4.
    ShapeGround([](int x, int) { return 12 * x; });
    cookie = {.RotateAlign = 1};
    // The ground's normal is (-0.6, 0, 0.8). Times 16, the height parts are 0.6 * 16 = 9.6 and 0.8
    // * 16 = 12.8, and the origin is at 12 * 60 = 720.
    ExpectNear(Step().mesh_ghost.value().tm, {0.8, 0, 9.6, 0, 0, 1, 0, 0, -0.6, 0, 12.8, 0, 60, 70, 720, 1});
}

TEST_F(View, MeshesStackAndArePickedAndDeletedOnceInAPress) {
    editor.edit_mode = EditMode::kMesh;
    Mesh* const first = editor.active_mesh;
    Press(60, 60);
    MoveTo(70, 70);
    Release();
    Click(61, 60);
    const auto meshes = TakeCensus().meshes;
    ASSERT_EQ(meshes.size(), 2u);
    // Element 14 is the height. Adding both makes the check independent of the order in the
    // census: 0 for the mesh on the ground and 16, one unit, for the other.
    EXPECT_NEAR(meshes[0][14] + meshes[1][14], 16, 1e-6) << "halfway up the first";

    editor.active_mesh = GetNextMesh(first);
    input.keys = {.ctrl = true, .shift = true};
    Click(60.5, 60.2);
    EXPECT_EQ(editor.active_mesh, first);

    // With no ground behind them they are still found.
    URDO_Delete(terrain, GetTerrainPatch(terrain, 7, 7));
    input.keys.shift = false;
    // The press deletes one mesh. On the next frame the pointer finds the other, which stays
    // because the button has not been released in between.
    Press(60.5, 60.2);
    EXPECT_EQ(frame.hover, nullptr);
    EXPECT_NE(Step().hover, nullptr);
    EXPECT_EQ(TakeCensus().meshes.size(), 1u);
}

TEST_F(View, SpritesAndItemsArePlacedAndDeletedByTheirOwnTools) {
    editor.rot_pitch = 30;
    editor.edit_mode = EditMode::kSprite;
    CookieOf(editor.active_sprite)->frame = 5;
    Click(60, 60);
    editor.edit_mode = EditMode::kItem;
    Click(70, 60);
    editor.active_item = 1;
    Click(80, 60);

    const Census placed = TakeCensus();
    ASSERT_EQ(placed.sprites.size(), 1u);
    ASSERT_EQ(placed.templates.size(), 1u);
    int anim, still, reps[4];
    GetInstSprite(placed.sprites[0], nullptr, nullptr, &anim, &still, reps);
    // The tool's single frame number 5 is stored as animation 1 with still frame 2.
    EXPECT_EQ((std::array{anim, still, reps[0], reps[1]}), (std::array{1, 2, 0, 4}));

    editor.edit_mode = EditMode::kMesh;
    // A sprite under the pointer is reported as hovered, but picking with the mesh tool does not
    // take it for a mesh.
    input.keys = {.shift = true};
    Click(60, 60, 16);
    EXPECT_EQ(frame.hover, placed.sprites[0]);
    EXPECT_EQ(editor.active_mesh, GetFirstMesh(world));

    editor.edit_mode = EditMode::kItem;
    input.keys = {.ctrl = true};
    // The item tool leaves the sprite at 60 alone and deletes the template at 70. The item placed
    // at 80 with `active_item` 1 is the live one that remains.
    Click(60, 60, 16);
    Click(70, 60, 16);
    const Census left = TakeCensus();
    EXPECT_EQ(left.sprites.size(), 1u);
    EXPECT_EQ(left.templates.size(), 0u);
    EXPECT_EQ(left.live_items.size(), 1u);
}

TEST_F(View, NoZoomRadiusOrJumpOfTheMouseBreaksIt) {
    ASSERT_EQ(Save(editor, "flat.vyk"), "");
    std::mt19937 random(1);
    // Picks one of the values; repeating a value in the list makes it likelier. The seed is fixed,
    // so a failing `i` comes up again on the next run.
    const auto any = [&]<typename T>(std::initializer_list<T> values) {
        return values.begin()[random() % values.size()];
    };
    for (int i = 0; i < 1500; ++i) {
        // Bringing the camera back lets later rounds work on the map again after an extreme pan or
        // zoom.
        if (i % 10 == 0) pos_x = pos_y = 64;
        if (i % 100 == 0) {
            ASSERT_EQ(Load(editor, "flat.vyk"), "");
        }
        editor.edit_mode = static_cast<EditMode>(random() % 6);
        editor.font_size = any({0.0f, -1.0f, 1e-30f, 10.0f, 10.0f, INFINITY});
        editor.mouse.zoom_wheel = any({0.0f, 0.0f, 0.0f, 1e6f, -1e6f});
        editor.br_radius = any({0.0f, -5.0f, 1e-30f, 10.0f, 1e30f});
        editor.rot_pitch = any({0.0f, 45.0f, 180.0f});
        input.width = any({0, 1, 800, 800});
        // Between INT_MIN and INT_MAX the pointer moves further than an int can hold.
        input.pointer = {{any({INT_MIN, 0, 400, 400, 410, INT_MAX}), any({INT_MIN, 300, 300, 320, INT_MAX})},
                         any({true, true, false}),
                         random() % 9 == 0,
                         random() % 9 == 0};
        input.keys = {random() % 4 == 0, random() % 4 == 0, random() % 4 == 0, random() % 4 == 0};
        Step();
        ASSERT_TRUE(AllFinite(frame.tm) && AllFinite(frame.planes[2]) && std::abs(rot_yaw) <= 180) << i;
    }
}

TEST_F(View, TheModeLineNamesWhatAClickDoes) {
    editor.br_alpha = -0.1f;
    editor.br_limit = true;
    EXPECT_STREQ(DescribeClick(editor, EditMode::kSculpt, {.shift = true}), "SHARPENING");
    EXPECT_STREQ(DescribeClick(editor, EditMode::kMaterialId, {.shift = true}), "PAINT BELOW");
    EXPECT_STREQ(DescribeClick(editor, EditMode::kMaterialElev, {.ctrl = true}), "MAT-elev PROBE");
    // Alt takes precedence over Ctrl.
    EXPECT_STREQ(DescribeClick(editor, EditMode::kItem, {.ctrl = true, .alt = true}), "ADD/REMOVE TILES");
    Press(60, 60);
    EXPECT_STREQ(DescribeClick(editor, EditMode::kSculpt, {.ctrl = true}), "DESCENT") << "a stroke goes on";
}

}  // namespace
