// The file dialog without its widgets. Going into a folder changes the process's working directory.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "editor/tools/folders.h"

struct Editor;

enum class DialogMode { kClosed, kSave, kLoad, kMerge };

struct FileDialog {
    DialogMode save = DialogMode::kClosed;
    std::array<char, kMaxPath> save_path = {};  ///< The text field's buffer; always terminated.
    std::vector<DirItem> dir_arr;               ///< The working directory, as AllocDir lists it.
    std::string error;                          ///< Why the last step failed; empty if it did not.
};

/// "SAVE", "LOAD" or "MERGE": the window's title and the label of its button.
const char* DialogTitle(DialogMode mode);

void OpenDialog(Editor& editor, DialogMode mode);
/// A click on an entry. A file becomes the path, and for a merge the preview. A folder is entered, which replaces
/// `dir_arr`: call this after walking it.
void ChooseDialogItem(Editor& editor, const DirItem& item);
/// Saves or loads the path, or commits the preview, and closes the dialog. After a failure it stays open with `error`.
void ConfirmDialog(Editor& editor);
void CloseDialog(Editor& editor);
