// The "Latest release" section of the details drawer: a few facts about the
// app's current release in bordered cells (version, date, download size,
// platforms), followed by its release notes. UI thread, between NewFrame and Render.
#pragma once

#include "native/model/catalogue.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <string>
#include <vector>

namespace marovela::ui {

struct ReleaseFact {
    std::string label;
    std::string value;
    friend bool operator==(const ReleaseFact&, const ReleaseFact&) = default;
};

// The package kinds whose file size the Download fact shows, tried in order.
std::vector<PackageKind> download_kinds(Os os);

// Version, Released (when dated), Download (when this system has a file) and
// Platforms, in that order; empty when the entry holds no release.
std::vector<ReleaseFact> release_fact_list(const UiApp& app, const AppEntry& entry, const AppDetails& details);

// The "02 / Latest release" heading, then the facts in rows of `columns` and the
// notes, or "No release published yet".
void release_facts(UiApp& app, const AppEntry& entry, const AppDetails& details, const Palette& palette,
                   int columns);

}  // namespace marovela::ui
