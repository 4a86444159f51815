// The screenshot state: which pictures a drawer opening requests, the lookups,
// navigation at both ends and after the list shrank, and JPEG decoding.
#include "ui/list/picture_textures.hpp"
#include "ui/list/pictures.hpp"

#include "../app/ui_app_fixture.hpp"
#include "../kit/fake_textures.hpp"

#include "image_writer.hpp"

namespace marovela::testing {
namespace {

constexpr std::string_view kPictureNames[] = {"mixer", "editor", "browser"};
// The built-in details of this app lead to no request, as NoPicturesNoRequest shows, so the tests
// that need pictures pass this record instead.
const AppDetails kThreePictures{"marovela-piano", "Headline", "Text", {}, kPictureNames, "Windows"};

class PictureRequests : public UiAppTest {
protected:
    void SetUp() override { make(); }
    void set(std::string_view name, ui::PictureState state) {
        app->pictures[{"marovela-piano", std::string(name)}] = std::move(state);
    }
    // Counts the fetch commands for this app since the last call. Clearing the record drops other
    // commands as well, so check those before calling this.
    std::size_t fetches() {
        std::size_t count = 0;
        for (const BackendCommand& command : state->submitted)
            if (const auto* fetch = std::get_if<commands::FetchPictures>(&command))
                count += fetch->app_id == "marovela-piano" ? 1 : 0;
        state->submitted.clear();
        return count;
    }
    // A picture without an entry makes at() throw, which fails the test instead of passing as "not
    // loading".
    bool loading(std::string_view name) {
        return std::holds_alternative<ui::pictures::Loading>(app->pictures.at({"marovela-piano", std::string(name)}));
    }
    // Three bytes are no picture, which is enough here: these tests look at the stored state and
    // never decode it.
    static ui::pictures::Loaded bytes() {
        return {std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3})};
    }
};

// One command covers both pictures that need fetching. The failed one is tried again, the one
// without an entry is asked for the first time, and the loaded one keeps its bytes.
TEST_F(PictureRequests, FailedAndMissingPicturesAreAskedForOnce) {
    set("mixer", bytes());
    set("editor", ui::pictures::Failed{"the answer isn't a JPEG picture"});
    // These stand for what an earlier drawer left behind. The request must reset them, or the new
    // drawer would open at the third picture with the lightbox up.
    app->picture_index = 2;
    app->lightbox_open = true;
    ui::request_pictures(*app, "marovela-piano", &kThreePictures);
    EXPECT_EQ(fetches(), 1u);
    EXPECT_TRUE(std::holds_alternative<ui::pictures::Loaded>(app->pictures.at({"marovela-piano", "mixer"})));
    EXPECT_TRUE(loading("editor"));
    EXPECT_TRUE(loading("browser"));
    EXPECT_EQ(app->picture_index, 0u);
    EXPECT_FALSE(app->lightbox_open);
    // Everything Loading or Loaded: nothing more to ask.
    ui::request_pictures(*app, "marovela-piano", &kThreePictures);
    EXPECT_EQ(fetches(), 0u);
    for (std::string_view name : kPictureNames)
        set(name, bytes());
    ui::request_pictures(*app, "marovela-piano", &kThreePictures);
    EXPECT_EQ(fetches(), 0u);
}

// Missing details and details without pictures both end quietly. The map must stay empty too,
// since an entry set to Loading with no command behind it would get no answer.
TEST_F(PictureRequests, NoPicturesNoRequest) {
    ui::request_pictures(*app, "marovela-piano", nullptr);
    ui::request_pictures(*app, "marovela-piano", app_details_for("marovela-piano"));
    EXPECT_EQ(fetches(), 0u);
    EXPECT_TRUE(app->pictures.empty());
}

// Each picture is in one state, and each lookup answers for just one of them. A picture still
// loading therefore gives neither bytes nor an error, and an app without entries gives no picture.
TEST_F(PictureRequests, LookupsAnswerOnlyForTheirState) {
    set("mixer", bytes());
    set("editor", ui::pictures::Failed{"this picture isn't published"});
    set("browser", ui::pictures::Loading{});
    const auto loaded = ui::loaded_picture(*app, "marovela-piano", "mixer");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->address, "bytes://screenshots/marovela-piano/mixer.jpg");
    EXPECT_EQ(loaded->bytes->size(), 3u);
    EXPECT_FALSE(ui::loaded_picture(*app, "marovela-piano", "editor"));
    EXPECT_FALSE(ui::loaded_picture(*app, "marovela-piano", "browser"));
    EXPECT_FALSE(ui::loaded_picture(*app, "trackloom", "mixer"));
    EXPECT_EQ(ui::picture_error(*app, "marovela-piano", "editor"), "this picture isn't published");
    EXPECT_FALSE(ui::picture_error(*app, "marovela-piano", "mixer"));
    EXPECT_FALSE(ui::picture_error(*app, "marovela-piano", "browser"));
}

// The index is brought into the list before the step is taken. With index 7 of 3 the current
// picture is 2, so next wraps to 0 and previous is 1. For UINT64_MAX, adding one first would
// overflow to 0. An empty list gives 0 throughout, so callers must check the count before using
// that as an index.
TEST(PictureNavigation, WrapsAtBothEndsAndNeverLeavesTheList) {
    struct Case {
        std::uint64_t index;
        std::size_t count;
        std::size_t current;
        std::uint64_t next;
        std::uint64_t previous;
    };
    const Case cases[] = {
        {0, 3, 0, 1, 2}, {2, 3, 2, 0, 1}, {1, 2, 1, 0, 0}, {0, 1, 0, 0, 0},
        {0, 0, 0, 0, 0},
        // The list shrank under the index: the last picture is current.
        {7, 3, 2, 0, 1}, {UINT64_MAX, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::current_picture(c.index, c.count), c.current) << c.index << " of " << c.count;
        EXPECT_EQ(ui::next_picture(c.index, c.count), c.next) << c.index << " of " << c.count;
        EXPECT_EQ(ui::previous_picture(c.index, c.count), c.previous) << c.index << " of " << c.count;
    }
}

TEST(PictureNavigation, ThumbnailWidths) {
    EXPECT_FLOAT_EQ(ui::thumbnail_width(600, 5), 113);
    EXPECT_FLOAT_EQ(ui::thumbnail_width(600, 2), 296);
    EXPECT_FLOAT_EQ(ui::thumbnail_width(10, 5), 1);
}

// Encodes a plain grey picture, three bytes per pixel with no padding between rows, which is why
// the PNG call gets a row length of width * 3.
std::vector<std::uint8_t> encode(bool jpeg, int width, int height) {
    std::vector<std::uint8_t> out;
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3, 200);
    // The writer may deliver the file in several pieces, so each call appends. The lambda captures
    // nothing, as it must convert to a C function pointer, and reaches the output through the
    // context pointer.
    const auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    if (jpeg)
        stbi_write_jpg_to_func(sink, &out, width, height, 3, pixels.data(), 90);
    else
        stbi_write_png_to_func(sink, &out, width, height, 3, pixels.data(), width * 3);
    return out;
}

// The result has four channels although the source has three, hence 16 * 10 * 4 bytes. The PNG is
// a valid picture and is still refused for its format. The 9000 by 1 picture is refused for its
// width alone, as it holds few pixels. Cut-off and empty input must give no picture rather than a
// partly filled one.
TEST(PictureDecoding, OnlyJpegPicturesOfSaneSizeDecode) {
    const auto decoded = ui::decode_picture(encode(true, 16, 10));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 16);
    EXPECT_EQ(decoded->height, 10);
    EXPECT_EQ(decoded->rgba.size(), 16u * 10 * 4);
    EXPECT_FALSE(ui::decode_picture(encode(false, 16, 10)));
    EXPECT_FALSE(ui::decode_picture(encode(true, 9000, 1)));
    EXPECT_FALSE(ui::decode_picture(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}));
    EXPECT_FALSE(ui::decode_picture({}));
}

// Textures are kept by address, so the second call with the same address returns the same handle
// and the creation count stays at 1. The inner block ends the first renderer's life before the
// second starts. A handle kept from the first would mean nothing to the second, whose own count
// must therefore reach 1.
TEST(PictureDecoding, ATextureIsMadeOncePerPictureAndRenderer) {
    const std::vector<std::uint8_t> jpeg = encode(true, 8, 5);
    {
        FakeTextures textures;
        const auto first = ui::picture_texture("bytes://screenshots/a/one.jpg", jpeg);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->size.x, 8);
        EXPECT_EQ(first->size.y, 5);
        EXPECT_EQ(ui::picture_texture("bytes://screenshots/a/one.jpg", jpeg)->texture, first->texture);
        EXPECT_EQ(textures.creations, 1);
        // A broken picture is not decoded again on every pass.
        EXPECT_FALSE(ui::picture_texture("bytes://screenshots/a/bad.jpg", std::vector<std::uint8_t>{1, 2}));
        EXPECT_FALSE(ui::picture_texture("bytes://screenshots/a/bad.jpg", std::vector<std::uint8_t>{1, 2}));
        EXPECT_EQ(textures.creations, 1);
    }
    FakeTextures renderer;  // a new renderer: the texture is made again
    ASSERT_TRUE(ui::picture_texture("bytes://screenshots/a/one.jpg", jpeg));
    EXPECT_EQ(renderer.creations, 1);
}

}  // namespace
}  // namespace marovela::testing
