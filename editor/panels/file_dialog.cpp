// The window in which a map is chosen for saving, loading or merging.
#include <optional>
#include <string_view>

#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/widgets.h"

namespace {

/// It first fills the window's lower left corner, which leaves the middle free for the preview of a merge.
const ImVec2 kFirstSize = {360, 300};
const ImVec4 kFolderColor = {1, 1, 0, 1};

/// What the user did in one frame. It is acted on afterwards, since entering a folder replaces the list.
struct Choice {
    std::optional<DirItem> item;
    bool confirmed = false;
    bool cancelled = false;
};

void ShowEntry(const FileDialog& dialog, const DirItem& item, Choice& choice) {
    const bool is_folder = item.kind == VYK_DIR;
    const bool selected = !is_folder && std::string_view(dialog.save_path.data()).ends_with("/" + item.name);
    // The name is not the label, in which "##" would mean something.
    const bool clicked = ImGui::Selectable("##entry", selected, ImGuiSelectableFlags_AllowDoubleClick);
    ImGui::SameLine(0, 0);
    ImGui::TextColored(is_folder ? kFolderColor : ImGui::GetStyleColorVec4(ImGuiCol_Text), "%s", item.name.c_str());
    if (!clicked) return;

    // The first half of a double click on a folder enters it. The second must not save over what then lies there.
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        choice.confirmed = selected;
        return;
    }
    choice.item = item;
    if (is_folder) ImGui::SetScrollY(0);
}

void ShowListing(const FileDialog& dialog, Choice& choice) {
    if (!ImGui::BeginListBox("###dir", {-FLT_MIN, -ImGui::GetFrameHeightWithSpacing()})) return;
    ImGuiListClipper visible;
    visible.Begin(dialog.dir_arr.size());
    while (visible.Step()) {
        for (int i = visible.DisplayStart; i < visible.DisplayEnd; ++i) {
            ImGui::PushID(i);
            ShowEntry(dialog, dialog.dir_arr[i], choice);
            ImGui::PopID();
        }
    }
    ImGui::EndListBox();
}

Choice ShowDialogWindow(FileDialog& dialog) {
    ImGui::SetNextWindowPos({0, ImGui::GetIO().DisplaySize.y}, ImGuiCond_FirstUseEver, {0, 1});
    ImGui::SetNextWindowSize(kFirstSize, ImGuiCond_FirstUseEver);
    Choice choice;
    bool open = true;
    if (ImGui::Begin(DialogTitle(dialog.save), &open)) {
        ImGui::SetNextItemWidth(-FLT_MIN);
        choice.confirmed = ImGui::InputText("###path", dialog.save_path.data(), dialog.save_path.size(),
                                            ImGuiInputTextFlags_EnterReturnsTrue);
        ErrorText(dialog.error);
        ShowListing(dialog, choice);
        choice.confirmed |= ImGui::Button(DialogTitle(dialog.save));
        ImGui::SameLine();
        choice.cancelled = ImGui::Button("CANCEL");
    }
    ImGui::End();
    choice.cancelled |= !open;
    return choice;
}

}  // namespace

void ShowFileDialog(Editor& editor) {
    if (editor.dialog.save == DialogMode::kClosed) return;
    const Choice choice = ShowDialogWindow(editor.dialog);
    if (choice.cancelled) return CloseDialog(editor);
    if (choice.item) ChooseDialogItem(editor, *choice.item);
    if (choice.confirmed) ConfirmDialog(editor);
}
