// The release facts section.
#include "ui/list/release_facts.hpp"

#include "native/model/asset_choice.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/labels.hpp"
#include "ui/list/list_drawing.hpp"
#include "ui/list/notes_view.hpp"
#include "ui/text/local_date.hpp"

#include <imgui.h>

#include <algorithm>

namespace marovela::ui {
namespace {

using i18n::t;

// One fact in a bordered cell as wide as the area.
void fact_cell(const ReleaseFact& fact, const Palette& palette) {
    // The corner is kept because the cursor moves inside for the padding and returns here once the
    // height is known.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorScreenPos(ImVec2(start.x + 14, start.y + 12));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
    ImGui::BeginGroup();
    // The wrap position is relative to the window, so it is counted from the cursor, already 14
    // points in. Taking 28 off the width leaves the same padding at the right, and the floor of 1
    // keeps the wrap edge to the right of the text's start in a very narrow cell.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(1.0f, width - 28));
    mono_label(fact.label, palette.text_faint);
    ImGui::PushFont(font_for(FontFamily::Proportional, 14));
    ImGui::PushStyleColor(ImGuiCol_Text, to_packed(palette.text_strong));
    // Passing both ends prints the value as it is, so a percent sign in it isn't read as a format.
    ImGui::TextUnformatted(fact.value.data(), fact.value.data() + fact.value.size());
    ImGui::PopStyleColor();
    ImGui::PopFont();
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    // The last item is now the group, so this is the bottom of the label and the wrapped value
    // together. It must be read before another item is submitted.
    const float bottom = ImGui::GetItemRectMax().y + 12;
    // The cell has no fill, so its border may follow its content.
    hairline_rect(ImGui::GetWindowDrawList(), start, ImVec2(start.x + width, bottom), palette.hairline);
    ImGui::SetCursorScreenPos(start);
    // One item of the cell's full size makes the table row count the padding and the border, not
    // just the text.
    ImGui::Dummy(ImVec2(width, bottom - start.y));
}

}  // namespace

std::vector<PackageKind> download_kinds(Os os) {
    switch (os) {
    case Os::Windows: return {PackageKind::Msi, PackageKind::PortableZip};
    case Os::MacOs: return {PackageKind::Dmg};
    case Os::Linux: return {PackageKind::AppImage, PackageKind::TarGz};
    case Os::FreeBsd: return {PackageKind::TarGz};
    }
    // Only a value outside the four systems gets here; with no kinds listed, there is nothing to
    // prefer.
    return {};
}

std::vector<ReleaseFact> release_fact_list(const UiApp& app, const AppEntry& entry, const AppDetails& details) {
    const Release* release = entry.release.as_release();
    if (release == nullptr) return {};
    std::vector<ReleaseFact> facts;
    facts.push_back({std::string(t("Version")), release_version_text(*release)});
    if (release->published_at)
        facts.push_back({std::string(t("Released")), format_local_date(*release->published_at)});
    // The Download fact is left out both when the system is unknown and when no asset matches, so
    // an undated release without a matching file yields just Version and Platforms.
    if (app.platform.os) {
        const std::vector<std::string> stems = name_stems(entry);
        const std::vector<PackageKind> kinds = download_kinds(*app.platform.os);
        if (const auto asset = match_release_asset(*release, stems, *app.platform.os, app.platform.arch, kinds))
            facts.push_back({std::string(t("Download")), size_text(asset->asset.size_bytes)});
    }
    facts.push_back({std::string(t("Platforms")), std::string(details.platforms)});
    return facts;
}

void release_facts(UiApp& app, const AppEntry& entry, const AppDetails& details, const Palette& palette,
                   int columns) {
    // The heading comes before the test for a release, so the section is titled in both cases.
    numbered_heading("02", t("Latest release"));
    ImGui::Dummy(ImVec2(0, 4));
    const Release* release = entry.release.as_release();
    if (release == nullptr) {
        wrapped_paragraph(t("No release published yet"), palette.text_muted, FontFamily::Proportional, 14);
        return;
    }
    const std::vector<ReleaseFact> facts = release_fact_list(app, entry, details);
    // A count of 0 would never advance the loop below, and Dear ImGui tables need at least one
    // column.
    columns = std::max(columns, 1);
    // Each row is a table of its own: four facts in three columns give tables starting at facts 0
    // and 3, the second with a single cell.
    for (std::size_t row = 0; row < facts.size(); row += static_cast<std::size_t>(columns)) {
        // The tables all use the name "facts"; the row index on the id stack keeps them from
        // sharing one id and its state.
        ImGui::PushID(static_cast<int>(row));
        // EndTable may be called only when BeginTable returned true, while PopID is needed either
        // way.
        if (ImGui::BeginTable("facts", columns, ImGuiTableFlags_SizingStretchSame | ImGuiTableFlags_NoPadOuterX)) {
            ImGui::TableNextRow();
            // The second bound ends a last row that isn't full; its remaining columns stay empty,
            // so the cells keep the width of those above.
            for (int c = 0; c < columns && row + static_cast<std::size_t>(c) < facts.size(); ++c) {
                ImGui::TableSetColumnIndex(c);
                fact_cell(facts[row + static_cast<std::size_t>(c)], palette);
            }
            ImGui::EndTable();
        }
        ImGui::PopID();
    }
    ImGui::Dummy(ImVec2(0, 8));
    scoped_notes_view(release->notes, 1.0f);
}

}  // namespace marovela::ui
