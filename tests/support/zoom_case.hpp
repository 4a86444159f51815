// A case of a table of window sizes and zooms: the window's size in pixels and
// the zoom it is shown at, named for the test's name.
#pragma once

#include <imgui.h>

#include <gtest/gtest.h>

#include <string>

namespace marovela::testing {

struct ZoomCase {
    const char* name;
    ImVec2 screen;
    float zoom;
};

inline std::string zoom_case_name(const ::testing::TestParamInfo<ZoomCase>& info) { return info.param.name; }

}  // namespace marovela::testing
