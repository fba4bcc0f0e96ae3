// MESH: chooses the mesh to place, and shows it turned as it is set up.
#include "editor/panels/internal/panels.h"
#include "editor/panels/internal/widgets.h"
#include "editor/render/render.h"

void MeshWidget::draw_cb(const ImDrawList*, const ImDrawCmd* command) {
    // Runs when the draw data is rendered, after the panel's code has returned, so the widget and
    // its editor must still exist then. The cast names the type of the pointer that Show stored.
    const auto* widget = static_cast<const PreviewWidget*>(command->UserCallbackData);
    const double aspect = (widget->max.x - widget->min.x) / (widget->max.y - widget->min.y);
    if (widget->Aim(*command)) DrawMeshPreview(*widget->editor, aspect);
}

void ShowMeshPanel(Editor& editor, MeshWidget& mw) {
    if (BeginPanel("MESH", PanelPlace::kMeshBar)) {
        Mesh*& mesh = editor.active_mesh;
        const int step = Arrows("##mesh_prev", "##mesh_next");
        // At either end of the list there is no neighbour, and the mesh stays: the arrows do not
        // wrap around.
        if (step < 0 && GetPrevMesh(mesh)) mesh = GetPrevMesh(mesh);
        if (step > 0 && GetNextMesh(mesh)) mesh = GetNextMesh(mesh);
        ImGui::Text("%.255s", std::string(GetMeshName(mesh)).c_str());
        mw.Show("mesh_zonk", editor, MeshWidget::draw_cb);
    }
    ImGui::End();
}
