// A texture maker for tests: hands out numbered handles, keeps each texture's
// pixels, and can be told to refuse. Installed for the fixture's lifetime.
#pragma once

#include "ui/kit/textures.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace marovela::testing {

class FakeTextures : public ui::TextureMaker {
public:
    struct Texture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    FakeTextures() { ui::set_texture_maker(this); }
    ~FakeTextures() override { ui::set_texture_maker(nullptr); }
    FakeTextures(const FakeTextures&) = delete;
    FakeTextures& operator=(const FakeTextures&) = delete;

    ImTextureID create(std::span<const std::uint8_t> rgba, int width, int height) override {
        ++creations;
        if (refuse) return nullptr;
        const std::uintptr_t handle = ++m_next;
        live[handle] = Texture{width, height, {rgba.begin(), rgba.end()}};
        return reinterpret_cast<ImTextureID>(handle);
    }
    void destroy(ImTextureID texture) override {
        ++destructions;
        live.erase(reinterpret_cast<std::uintptr_t>(texture));
    }

    // The pixels behind a handle, or nullptr when it is not a live texture.
    const Texture* find(ImTextureID texture) const {
        const auto found = live.find(reinterpret_cast<std::uintptr_t>(texture));
        return found == live.end() ? nullptr : &found->second;
    }

    bool refuse = false;
    int creations = 0;
    int destructions = 0;
    std::map<std::uintptr_t, Texture> live;

private:
    std::uintptr_t m_next = 0;
};

}  // namespace marovela::testing
