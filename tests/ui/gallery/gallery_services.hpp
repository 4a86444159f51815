// What the gallery programs hand the views in place of the application shell: host
// services that answer with fixed values, and textures made in the gallery
// window's OpenGL context as the shell's renderer makes them.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/kit/textures.hpp"

#include <SDL_opengl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela::testing {

class GalleryHost final : public ui::HostServices {
public:
    ui::DesktopKind desktop_kind() const override { return ui::DesktopKind::Windows; }
    void notify(std::string_view, std::string_view) override {}
    bool reduced_motion() override { return true; }
    ui::FolderPick pick_folder(std::optional<std::string_view>) override { return std::nullopt; }
    std::string_view discord_link() const override { return {}; }
    void request_quit() override {}
    bool has_tray() const override { return true; }
    std::optional<bool> login_item_enabled() override { return false; }
};

class GlTextures final : public ui::TextureMaker {
public:
    ImTextureID create(std::span<const std::uint8_t> rgba, int width, int height) override {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
    }
    void destroy(ImTextureID texture) override {
        const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
        glDeleteTextures(1, &name);
    }
};

}  // namespace marovela::testing
