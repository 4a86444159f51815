// The item log of the end-to-end tests.
#include "launcher/item_log.hpp"

#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace marovela {

#ifdef MAROVELA_ITEM_LOG_SEAM
namespace {

// One line per item: frame number, role number, min x, min y, max x, max y and
// the label, separated by tabs; the label comes last because it may hold blanks.
// The file is replaced whole, so a reader never sees half a frame, and only
// with frames whose windows have settled.
void write_items(ImGuiContext* context, ImGuiContextHook* hook) {
    // A window still fitting itself is drawn elsewhere in the pass that follows
    // at once; a script must not click where its items stood meanwhile.
    if (ui::toolkit_still_sizing())
        return;
    const auto* target = static_cast<const std::filesystem::path*>(hook->UserData);
    std::filesystem::path partial = *target;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        for (const ui::AccessRecord& record : ui::access_records()) {
            char numbers[160];
            std::snprintf(numbers, sizeof numbers, "%d\t%d\t%.0f\t%.0f\t%.0f\t%.0f\t", context->FrameCount,
                          static_cast<int>(record.role), record.min.x, record.min.y, record.max.x, record.max.y);
            out << numbers << record.label << '\n';
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, *target, error);
}

}  // namespace

void install_item_log(ImGuiContext* context) {
    const std::optional<std::string> value = platform::environment_variable(kItemLogVariable);
    if (!value || value->empty())
        return;
    const std::optional<std::filesystem::path> path = platform::path_from_utf8(*value);
    if (!path)
        return;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_RenderPost;
    hook.Callback = write_items;
    static std::filesystem::path target;
    target = *path;
    hook.UserData = &target;
    ImGui::AddContextHook(context, &hook);
}
#else
void install_item_log(ImGuiContext*) {}
#endif

}  // namespace marovela
