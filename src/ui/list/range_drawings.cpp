// The instruments of the range view's illustrations, drawn from simple shapes.
#include "ui/list/range_cell.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace marovela::ui {
namespace {

// Paints each member of the range from lines, discs and rectangles given as offsets in points from
// the illustration's centre, with y growing downwards. paint_range_member builds a Pen, which
// turns the offsets into screen positions, and passes it to the one function for the member.
// Shapes are laid down back to front, so the order of the calls decides what covers what. The
// piano alone adapts to the illustration's width; the others have fixed sizes.
struct Pen {
    ImDrawList* draw;
    ImVec2 c;  // the illustration's centre
    ImVec2 at(float dx, float dy) const { return {c.x + dx, c.y + dy}; }
    void line(float x0, float y0, float x1, float y1, float width, Rgba colour) const {
        draw->AddLine(at(x0, y0), at(x1, y1), to_packed(colour), width);
    }
    void rect(float x0, float y0, float x1, float y1, float radius, Rgba colour) const {
        draw->AddRectFilled(at(x0, y0), at(x1, y1), to_packed(colour), radius);
    }
    void circle(float x, float y, float r, Rgba colour) const {
        draw->AddCircleFilled(at(x, y), r, to_packed(colour), 48);
    }
    void ring(float x, float y, float r, float width, Rgba colour) const {
        draw->AddCircle(at(x, y), r, to_packed(colour), 48, width);
    }
};

void piano(const Pen& pen, float illustration_width, const Palette& p) {
    // The body leaves 10 points at each side and stops growing at 270, reached when the
    // illustration is 290 wide.
    const float w = std::min(illustration_width, 290.0f) - 20;
    pen.rect(-w / 2, -50, w / 2, 50, 12, p.ink);
    // Fourteen white keys share the body less 9 points at each end: a body of 270 gives (270 - 18)
    // / 14 = 18 per key, starting at -126.
    const float pitch = (w - 18) / 14;
    const float left = -w / 2 + 9;
    for (int i = 0; i < 14; ++i) {
        const float x = left + static_cast<float>(i) * pitch;
        // Each key is 1.5 narrower than the pitch, so the ink body shows through as the gap
        // between keys. Two keys are picked out in the accent colour.
        pen.rect(x, -40, x + pitch - 1.5f, 40, 2, i == 5 || i == 9 ? p.accent_text : p.on_accent);
    }
    for (int j = 0; j <= 12; ++j) {
        // The black key j sits between white keys j and j + 1. Counting two octaves from C, the
        // gaps 2 and 9 are E to F and 6 is B to C, where a keyboard has no black key; ten remain.
        if (j == 2 || j == 6 || j == 9)
            continue;
        // A black key starts 0.3 of a pitch before the boundary and is 0.58 wide, so it lies
        // almost centred on it: at a pitch of 18 it reaches 5.4 to the left and about 5 to the
        // right.
        const float x = left + static_cast<float>(j + 1) * pitch - 0.3f * pitch;
        pen.rect(x, -40, x + 0.58f * pitch, 8, 2, p.ink);
    }
}

void drums(const Pen& pen, Rgba m, const Palette& p) {
    for (float x : {-66.0f, 66.0f}) {
        pen.line(x, -35, x, 50, 3, p.text);
        pen.line(x - 18, 50, x + 18, 50, 3, p.text);
        pen.rect(x - 28, -39, x + 28, -31, 4, m);
    }
    struct Drum {
        float x, y, r;
    };
    // Each drum is three shapes, outermost first: for r = 22 a disc of 22, a coloured one of 17
    // and a ring at 12. The large drum comes last because it slightly overlaps the two above it.
    for (const Drum& d : {Drum{-25, -22, 22}, Drum{25, -22, 22}, Drum{0, 27, 35}}) {
        pen.circle(d.x, d.y, d.r, p.text);
        pen.circle(d.x, d.y, d.r - 5, m);
        pen.ring(d.x, d.y, d.r - 10, 1.5f, p.on_accent);
    }
}

void saxo(const Pen& pen, Rgba m, const Palette& p) {
    // The 21 points are 3 for the neck and straight tube, 17 for the bow at the bottom and 1 for
    // the rise to the bell. Changing the arc's steps means changing this size and the last index
    // as well.
    std::array<ImVec2, 21> body{};
    body[0] = pen.at(-23, -53);
    body[1] = pen.at(-10, -45);
    body[2] = pen.at(-10, 25);
    for (int k = 0; k <= 16; ++k) {
        // The angle runs from pi down to 0. As y grows downwards, the positive sine makes the arc
        // hang below: from (-10, 25), where the tube ends, through (17, 52) at k = 8 to (44, 25).
        const float angle = std::numbers::pi_v<float> - static_cast<float>(k) * std::numbers::pi_v<float> / 16;
        body[3 + k] = pen.at(17 + 27 * std::cos(angle), 25 + 27 * std::sin(angle));
    }
    body[20] = pen.at(44, -13);
    pen.draw->AddPolyline(body.data(), static_cast<int>(body.size()), to_packed(m), ImDrawFlags_None, 15);
    const std::array<ImVec2, 4> bell = {pen.at(34, -8), pen.at(54, -8), pen.at(69, -32), pen.at(25, -32)};
    pen.draw->AddConvexPolyFilled(bell.data(), static_cast<int>(bell.size()), to_packed(m));
    for (float y : {-25.0f, -9.0f, 7.0f, 23.0f})
        pen.circle(-10, y, 3.5f, p.on_accent);
    pen.line(-25, -54, -37, -54, 7, p.text);
}

void guitar(const Pen& pen, Rgba m, const Palette& p) {
    // The neck is drawn before the body, whose discs then cover its lower end.
    pen.line(22, 14, -78, -48, 12, p.text);
    pen.rect(-89, -56, -67, -40, 4, p.text);
    pen.circle(36, 24, 40, m);
    pen.circle(8, 6, 30, m);
    pen.circle(18, 13, 12, p.text);
    for (int k = -2; k <= 3; ++k) {
        // Six strings lie 1.6 apart across the neck. With the 0.8 correction in the line below,
        // their shifts run from -4 to 4, evenly about the middle.
        const float o = 1.6f * static_cast<float>(k);
        pen.line(48 + o - 0.8f, 36 + 0.8f - o, -78 + o - 0.8f, -48 + 0.8f - o, 0.8f, p.on_accent);
    }
    pen.line(42, 40, 56, 30, 4, p.text);
}

void violin(const Pen& pen, Rgba m, const Palette& p) {
    pen.circle(-14, -22, 25, m);
    pen.circle(-14, 22, 31, m);
    // Fills the waist between the two discs; at 36 wide it stays narrower than both.
    pen.rect(-32, -15, 4, 15, 6, m);
    pen.line(-14, -47, -14, -66, 8, p.text);
    pen.circle(-14, -68, 6, p.text);
    for (float x : {-23.0f, -5.0f})
        pen.line(x, -6, x, 14, 2, p.text);
    for (float x : {-17.0f, -15.0f, -13.0f, -11.0f})
        pen.line(x, -60, x, 40, 0.8f, p.on_accent);
    pen.line(-60, 52, 66, -50, 3, p.text);
    // The bow's hair is the stick's line moved by 4 in both directions, so the two stay parallel.
    pen.line(-56, 56, 70, -46, 1, p.on_accent);
}

void notes(const Pen& pen, Rgba m) {
    for (float x : {-24.0f, 24.0f}) {
        pen.circle(x, 20, 12, m);
        pen.line(x + 10, 20, x + 10, -40, 5, m);
    }
    // The beam runs from stem to stem: the stems stand at x + 10, so at -14 and 34.
    pen.line(-14, -40, 34, -40, 9, m);
}

}  // namespace

Rgba range_member_colour(const Palette& palette, RangeMember member) {
    switch (member) {
    case RangeMember::Drums:
        return palette.attention;
    case RangeMember::Saxo:
        return palette.positive;
    case RangeMember::Guitar:
        return palette.danger;
    case RangeMember::Violin:
        return palette.accent_text;
    case RangeMember::Piano:
    case RangeMember::Other:
        return palette.accent;
    }
    // Reached only by a value outside the enumerators, which gets the same accent as Other.
    return palette.accent;
}

void paint_range_member(ImDrawList* draw, RangeMember member, ImVec2 centre, float width, const Palette& palette) {
    const Pen pen{draw, centre};
    const Rgba m = range_member_colour(palette, member);
    switch (member) {
    case RangeMember::Piano:
        piano(pen, width, palette);
        return;
    case RangeMember::Drums:
        drums(pen, m, palette);
        return;
    case RangeMember::Saxo:
        saxo(pen, m, palette);
        return;
    case RangeMember::Guitar:
        guitar(pen, m, palette);
        return;
    case RangeMember::Violin:
        violin(pen, m, palette);
        return;
    case RangeMember::Other:
        notes(pen, m);
        return;
    }
}

}  // namespace marovela::ui
