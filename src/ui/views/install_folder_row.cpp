// The install folder row.
#include "ui/views/install_folder_row.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui.h>

namespace marovela::ui {
namespace {

using i18n::t;

// Lets the toolkit grow the string while the user types.
int grow_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

void plain_label(std::string_view text) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    report_access(AccessRole::Label, text, Response{at, ImGui::GetItemRectMax()});
}

}  // namespace

void install_folder_row(std::string& folder, std::optional<std::string_view> default_folder, HostServices& host) {
    const std::string_view caption = t("Install folder");
    plain_label(caption);

    const std::string hint(default_folder ? *default_folder : t("System default"));
    ImGui::SetNextItemWidth(available_width());
    ImGui::InputTextWithHint("##install-folder", hint.c_str(), folder.data(), folder.capacity() + 1,
                             ImGuiInputTextFlags_CallbackResize, grow_string, &folder);
    // The field is announced by its caption.
    report_access(AccessRole::Label, caption, Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});

    plain_label(t("Apps are placed inside this folder."));

    begin_row(kRowHeight, false);
    if (styled_button(t("Browse…"), ButtonStyle::Secondary, 100).clicked) {
        std::optional<std::string_view> start = default_folder;
        if (!folder.empty()) start = folder;
        if (std::optional<std::string> picked = host.pick_folder(start)) folder = std::move(*picked);
    }
    if (styled_button(t("Use default"), ButtonStyle::Secondary, 120).clicked) folder.clear();
    end_row();
}

}  // namespace marovela::ui
