/*
 * Runs the file dialog as plain state inside the Editor. Opening starts from a cleared dialog in
 * the working directory, choosing an entry updates the path or the listing, and confirming hands
 * over to the map operations. Opening, choosing and closing each go through MergeCancel, so an
 * earlier preview is dropped before the next step.
 */
#include "editor/tools/dialog.h"

#include <cerrno>
#include <cstring>

#include "editor/tools/editor.h"
#include "editor/tools/map_files.h"

namespace {

void SetPath(FileDialog& dialog, const std::string& path) {
    // `copy` returns how many characters it took, at most kMaxPath - 1, so the terminator fits and
    // a longer path is cut.
    dialog.save_path[path.copy(dialog.save_path.data(), kMaxPath - 1)] = '\0';
}

void ShowWorkingDir(FileDialog& dialog) {
    SetPath(dialog, GetWorkingDir());
    dialog.dir_arr = AllocDir();
}

}  // namespace

const char* DialogTitle(DialogMode mode) {
    return mode == DialogMode::kSave ? "SAVE" : mode == DialogMode::kLoad ? "LOAD" : "MERGE";
}

void OpenDialog(Editor& editor, DialogMode mode) {
    CloseDialog(editor);
    editor.dialog.save = mode;
    ShowWorkingDir(editor.dialog);
}

void ChooseDialogItem(Editor& editor, const DirItem& item) {
    FileDialog& dialog = editor.dialog;
    MergeCancel(editor);
    dialog.error.clear();
    if (item.kind == VYK_FILE) {
        SetPath(dialog, GetWorkingDir() + item.name);
        if (dialog.save == DialogMode::kMerge) dialog.error = MergeOpen(editor, dialog.save_path.data());
    } else {
        if (!vykSetCurDir(item.name.c_str())) dialog.error = item.name + ": " + std::strerror(errno);
        // Replaces the listing that `item` may belong to, so its name is read before this. It runs
        // after a failed change too, and leaves `error` standing.
        ShowWorkingDir(dialog);
    }
}

void ConfirmDialog(Editor& editor) {
    FileDialog& dialog = editor.dialog;
    switch (dialog.save) {
        case DialogMode::kSave: dialog.error = Save(editor, dialog.save_path.data()); break;
        case DialogMode::kLoad: dialog.error = Load(editor, dialog.save_path.data()); break;
        case DialogMode::kMerge: dialog.error = MergeCommit(editor); break;
        case DialogMode::kClosed: break;
    }
    if (dialog.error.empty()) CloseDialog(editor);
}

void CloseDialog(Editor& editor) {
    MergeCancel(editor);
    editor.dialog = {};
}
