#include <random>

#include "editor/tools/map_files.h"
#include "editor_fixture.h"

namespace {

struct Journal : Workbench {
    /// An action whose stamps each write one of `values` into the first cell, in two snapshots.
    static void RecordStroke(std::initializer_list<int> values) {
        URDO_Open();
        for (const int value : values) {
            URDO_Open();
            for (const int written : {99, value}) {
                URDO_Patch(GetTerrainPatch(terrain, 0, 0), true);
                VisualCellAt(0, 0) = written;
            }
            URDO_Close();
            URDO_Open();
            URDO_Close();
        }
        URDO_Close();
    }

    /// Works the buttons, "<" and ">" for a step and "[" and "]" for an action. Returns the first cell after each.
    static std::string Walk(std::string_view buttons) {
        std::string seen;
        for (const char button : buttons) {
            const int level = button == '<' || button == '>' ? kUndoStep : kUndoAction;
            (button == '<' || button == '[' ? URDO_Undo : URDO_Redo)(level);
            seen += std::to_string(VisualCellAt(0, 0));
        }
        return seen;
    }

    double Between(double low, double high) { return std::uniform_real_distribution(low, high)(random); }
    bool OneIn(unsigned count) { return random() % count == 0; }

    /// One press with any tool and any keys near the terrain's corner, or a merge there.
    void EditAtRandom() {
        pos_x = static_cast<float>(Between(-16, 16));
        if (OneIn(15)) {
            EXPECT_EQ(MergeOpen(editor, "other.vyk"), "");
            EXPECT_EQ(MergeCommit(editor), "");
            return;
        }
        editor.edit_mode = static_cast<EditMode>(OneIn(3) ? 0 : random() % 6);
        editor.br_radius = static_cast<float>(Between(2, 12));
        editor.br_alpha = static_cast<float>(Between(-0.3, 0.5));
        editor.br_limit = OneIn(4);
        editor.active_material = static_cast<int>(random() % 256);
        editor.active_elev = OneIn(2);
        const bool shift = OneIn(4);
        input.keys = {.ctrl = OneIn(3), .shift = shift, .left_shift = shift, .alt = OneIn(6)};
        Press(Between(-6, 14), Between(-6, 14));
        while (!OneIn(3)) MoveTo(Between(-6, 14), Between(-6, 14));
        Release();
    }

    std::mt19937 random;
};

TEST_F(Journal, LevelsStepOverStampsOrWholeActions) {
    RecordStroke({1, 2});
    RecordStroke({});
    RecordStroke({3, 4, 5});
    EXPECT_EQ(Walk("<<<<<<"), "432100");
    EXPECT_FALSE(URDO_CanUndo());
    EXPECT_EQ(Walk(">]>]]"), "12355");
    EXPECT_FALSE(URDO_CanRedo());
    EXPECT_EQ(Walk("<<[]<<<["), "43254320");

    // A new edit keeps what is done of an action, as an action of its own.
    Walk("]>");
    RecordStroke({6});
    EXPECT_EQ(Walk("][[[]]]"), "6320236");
}

TEST_F(Journal, BytesCountThePatchesThatItHolds) {
    URDO_Delete(terrain, GetTerrainPatch(terrain, 3, 3));
    const int64_t holding = URDO_Bytes();
    URDO_Undo(kUndoAction);
    EXPECT_GT(holding - URDO_Bytes(), 178) << "the patch's two maps at least";
    EXPECT_GT(URDO_Bytes(), 0);
}

TEST_F(Journal, AnInstanceThatComesBackCanBePicked) {
    editor.edit_mode = EditMode::kMesh;
    Click(60, 60);
    URDO_Undo(kUndoAction);
    URDO_Redo(kUndoAction);
    input.keys.ctrl = true;
    EXPECT_NE(MoveTo(60.5, 60.2).hover, nullptr);
}

TEST_F(Journal, AnySequenceOfEditsIsUndoneAndRedoneExactly) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        random.seed(seed);
        WriteImage(kHeightImagePath, 9, 9, std::vector<uint8_t>(81, 4));
        New(editor);
        editor.rot_pitch = 45;
        probe_z = 20;
        if (seed % 3 == 1) {
            ASSERT_EQ(Save(editor, "other.vyk"), "");
        }

        std::vector<Records> history = {SavedRecords()};  // At first, and after each action.
        for (int i = 0; i < 140; ++i) {
            const int64_t bytes = URDO_Bytes();
            EditAtRandom();
            if (URDO_Bytes() != bytes) history.push_back(SavedRecords());
            if (history.size() == 1 || !OneIn(8)) continue;
            URDO_Undo(kUndoAction);
            RecordStroke({});  // Discards the action, with the patches and instances that it made.
            history.pop_back();
        }
        ASSERT_GT(history.size(), 40u);

        for (size_t action = history.size() - 1; action > 0; --action) {
            ASSERT_TRUE(SavedRecords() == history[action]) << "undone to action " << action;
            URDO_Undo(kUndoAction);
        }
        ASSERT_TRUE(SavedRecords() == history.front() && !URDO_CanUndo());

        std::vector<Records> steps;
        for (; URDO_CanRedo(); URDO_Redo(kUndoStep)) steps.push_back(SavedRecords());
        ASSERT_TRUE(SavedRecords() == history.back());
        for (; !steps.empty(); steps.pop_back()) {
            URDO_Undo(kUndoStep);
            ASSERT_TRUE(SavedRecords() == steps.back()) << "undone to step " << steps.size() - 1;
        }
        for (size_t action = 1; action < history.size(); ++action) {
            URDO_Redo(kUndoAction);
            ASSERT_TRUE(SavedRecords() == history[action]) << "redone to action " << action;
        }

        // The next round may merge this map, and its NEW purges a journal that is partly undone.
        ASSERT_EQ(Save(editor, "other.vyk"), "");
        for (int i = 0; i < 30; ++i) URDO_Undo(kUndoStep);
    }
}

}  // namespace
