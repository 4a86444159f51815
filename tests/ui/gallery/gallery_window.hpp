// What the gallery programs share: an SDL2 + OpenGL window with a Dear ImGui
// context (under Xvfb when run by the scripts), the test catalogue text and the
// capture of the back buffer to a PNG file.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing {

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The items of a comma-separated list ("de,fr" -> de, fr); none for an empty text.
inline std::vector<std::string> comma_list(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        if (comma != 0) items.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

// Whether a scene is among the chosen ones (all when none is chosen).
inline bool chosen(const std::vector<std::string>& names, const std::string& name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// The lower left width x height pixels of the frame just rendered, written as a
// PNG file whose path is printed; false, with a complaint, where it can't be.
inline bool save_frame_png(const std::filesystem::path& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    if (stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4) == 0) {
        std::fprintf(stderr, "couldn't write %s\n", path.string().c_str());
        return false;
    }
    std::printf("%s\n", path.string().c_str());
    return true;
}

class GalleryWindow {
public:
    GalleryWindow(const char* title, int width, int height) : m_width(width), m_height(height) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL);
        if (m_window == nullptr) {
            std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
            return;
        }
        m_gl = SDL_GL_CreateContext(m_window);
        SDL_GL_MakeCurrent(m_window, m_gl);
        m_context = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui_ImplSDL2_InitForOpenGL(m_window, m_gl);
        ImGui_ImplOpenGL3_Init("#version 130");
    }
    ~GalleryWindow() {
        if (m_context != nullptr) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext(m_context);
            SDL_GL_DeleteContext(m_gl);
        }
        if (m_window != nullptr)
            SDL_DestroyWindow(m_window);
        SDL_Quit();
    }
    GalleryWindow(const GalleryWindow&) = delete;
    GalleryWindow& operator=(const GalleryWindow&) = delete;

    bool is_open() const { return m_context != nullptr; }
    SDL_Window* window() const { return m_window; }
    ImGuiContext* context() const { return m_context; }

    // The back buffer of the frame just rendered, saved as a PNG file.
    bool save_png(const std::filesystem::path& path) const { return save_frame_png(path, m_width, m_height); }

private:
    int m_width;
    int m_height;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_gl = nullptr;
    ImGuiContext* m_context = nullptr;
};

}  // namespace marovela::testing
