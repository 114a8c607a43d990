// The UI's pictures, drawn from numbers at build time so no image is kept in the repository:
// `qw_spritegen DIR` writes DIR/Ui.png (one atlas), DIR/Ui.json (its sprite set: every sprite by
// name) and DIR/coin_icon.json (a set of just the coin on the same atlas, so a label's
// <sprite="coin_icon" index=0> finds it by the set's name). No randomness: every build writes the
// same bytes.
//
// Sizes are pixels of the 1080x1920 reference screen (PixelsPerUnit 1). Button backgrounds and
// panels are white and light grey, so an Image's colour tints them; icons carry their own colours.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "Shapes.h"

namespace spritegen {

namespace {

const Colour kWhite = Hex(0xFFFFFF);
const Colour kInk = Hex(0x2B2B3A);  // the dark outline of icons that sit on anything
const Colour kGold = Hex(0xFFC83D), kGoldLight = Hex(0xFFDD73), kGoldDark = Hex(0xD99A1E);

struct Entry {
  std::string name;
  Picture picture;
  int border[4] = {0, 0, 0, 0};  // left, bottom, right, top
  int x = 0, y = 0;              // place in the atlas, y down from its top
};

// A cone from the centre towards +x, within halfAngle of it.
Shape Wedge(P centre, double halfAngle) {
  return [=](P p) {
    const P q = p - centre;
    const double s = std::sin(halfAngle), c = std::cos(halfAngle);
    return std::max(q.y * c - q.x * s, -q.y * c - q.x * s);
  };
}

Colour Lighter(Colour c) {
  return {std::min(1.0, c.r + 0.12), std::min(1.0, c.g + 0.12), std::min(1.0, c.b + 0.12), c.a};
}

// A raised round button: a darker lip below the face, the face lighter at the top. Returns the
// face's shading, for painting parts of the face again.
std::function<Colour(P)> RoundButton(Picture& pic, Colour face, Colour lip) {
  const P c{pic.Width() / 2.0, pic.Height() / 2.0 - 4};
  const double r = pic.Width() / 2.0 - 8;
  pic.Paint(Circle(c + P{0, 7}, r), lip);
  const auto shading = Vertical(Lighter(face), face, c.y - r, c.y + r);
  pic.PaintWith(Circle(c, r), shading);
  return shading;
}

// A wide raised button with rounded ends.
void WideButton(Picture& pic, Colour face, Colour lip) {
  const double w = pic.Width(), h = pic.Height();
  const P half{w / 2 - 6, h / 2 - 10};
  pic.Paint(RoundRect({w / 2, h / 2 + 4}, half, 48), lip);
  pic.PaintWith(RoundRect({w / 2, h / 2 - 6}, half, 48), Vertical(Lighter(face), face, 4, h - 16));
  pic.Paint(Capsule({64, 28}, {w - 64, 28}, 7), Hex(0xFFFFFF, 0.28));
}

Picture Coin() {
  Picture pic(128, 128);
  const P c{64, 64};
  pic.Paint(Circle(c, 60), kGoldDark);
  pic.PaintWith(Circle(c, 50), Vertical(kGoldLight, kGold, 14, 114));
  pic.Paint(Ring(c, 40, 5), Hex(0xE8A92A));
  pic.Paint(RoundRect(c, {8, 22}, 8), Hex(0xE8A92A));
  pic.Paint(Capsule({38, 44}, {48, 32}, 4), Hex(0xFFFFFF, 0.55));
  return pic;
}

Picture Speaker(bool on) {
  Picture pic(160, 160);
  RoundButton(pic, on ? Hex(0x3DA5FF) : Hex(0x9AA5B1), on ? Hex(0x2378C8) : Hex(0x6E7884));
  const P o{60, 76};
  pic.Paint(RoundRect(o + P{-16, 0}, {10, 13}, 3), kWhite);
  pic.Paint(Polygon({o + P{-10, -13}, o + P{12, -30}, o + P{12, 30}, o + P{-10, 13}}), kWhite);
  if (on) {
    const P w = o + P{14, 0};
    for (double radius : {22.0, 38.0}) pic.Paint(Intersect(Ring(w, radius, 8), Wedge(w, 0.8)), kWhite);
  } else {
    pic.Paint(Capsule(o + P{26, -14}, o + P{54, 14}, 5), kWhite);
    pic.Paint(Capsule(o + P{26, 14}, o + P{54, -14}, 5), kWhite);
  }
  return pic;
}

Picture Haptic(bool on) {
  Picture pic(160, 160);
  const auto face = RoundButton(pic, on ? Hex(0xA56BFF) : Hex(0x9AA5B1), on ? Hex(0x7A45D6) : Hex(0x6E7884));
  const P c{80, 76};
  pic.Paint(Subtract(RoundRect(c, {20, 32}, 8), RoundRect(c + P{0, -3}, {13, 22}, 3)), kWhite);
  if (on) {
    for (double side : {-1.0, 1.0}) {
      pic.Paint(Capsule(c + P{side * 34, -16}, c + P{side * 34, 16}, 4), kWhite);
      pic.Paint(Capsule(c + P{side * 46, -8}, c + P{side * 46, 8}, 4), kWhite);
    }
  } else {
    const Shape slash = Capsule(c + P{-34, -38}, c + P{34, 38}, 5);
    pic.PaintWith(Grow(slash, 5), face);  // a gap around the slash keeps it readable
    pic.Paint(slash, kWhite);
  }
  return pic;
}

Picture Home() {
  Picture pic(160, 160);
  RoundButton(pic, Hex(0xFF8A3D), Hex(0xD0631F));
  const Shape roof = Grow(Polygon({{80, 40}, {118, 74}, {42, 74}}), 4);
  const Shape walls = RoundRect({80, 92}, {28, 22}, 4);
  pic.Paint(Subtract(Union(roof, walls), RoundRect({80, 104}, {9, 12}, 3)), kWhite);
  return pic;
}

Picture PlayButton() {
  Picture pic(440, 150);
  WideButton(pic, Hex(0x4CD14C), Hex(0x2F9A34));
  pic.Paint(Grow(Polygon({{202, 46}, {202, 98}, {246, 72}}), 5), kWhite);
  return pic;
}

Picture ContinueButton() {
  Picture pic(440, 150);
  WideButton(pic, Hex(0x3DA5FF), Hex(0x2378C8));
  pic.Paint(Capsule({180, 69}, {236, 69}, 9), kWhite);
  pic.Paint(Grow(Polygon({{230, 42}, {262, 69}, {230, 96}}), 4), kWhite);
  return pic;
}

// A white rounded box with a light grey lip at the bottom.
Picture RoundedBox(int lip, double radius, Colour lipColour) {
  Picture pic(128, 128);
  const P half{60, 60 - lip / 2.0};
  pic.Paint(RoundRect({64, 64 + lip / 2.0}, half, radius), lipColour);
  pic.Paint(RoundRect({64, 64 - lip / 2.0}, half, radius), kWhite);
  return pic;
}

Picture BarBack() {
  Picture pic(96, 64);
  pic.Paint(RoundRect({48, 32}, {46, 30}, 30), Hex(0x1E2A3A, 0.55));
  return pic;
}

Picture BarFill() {
  Picture pic(96, 64);
  pic.PaintWith(RoundRect({48, 32}, {44, 28}, 28), Vertical(Hex(0xFFB060), Hex(0xFF7A2A), 4, 60));
  pic.Paint(Capsule({22, 18}, {74, 18}, 4), Hex(0xFFFFFF, 0.4));
  return pic;
}

// A hand pointing up, white with a dark outline so it reads over any panel.
Picture Hand() {
  Picture pic(128, 160);
  Shape hand = Capsule({56, 26}, {56, 86}, 14);
  hand = Union(hand, Capsule({76, 82}, {76, 98}, 12));
  hand = Union(hand, Capsule({94, 88}, {94, 102}, 11));
  hand = Union(hand, Capsule({108, 96}, {108, 108}, 9));
  hand = Union(hand, RoundRect({76, 118}, {36, 32}, 20));
  hand = Union(hand, Capsule({44, 110}, {26, 90}, 12));
  pic.Paint(Grow(hand, 5), kInk);
  pic.PaintWith(hand, Vertical(kWhite, Hex(0xDCE3EC), 20, 150));
  return pic;
}

Picture StarPicture() {
  Picture pic(128, 128);
  const Shape star = Star({64, 70}, 52, 23, 5);
  pic.Paint(Grow(star, 6), Hex(0xC98A12));
  pic.PaintWith(star, Vertical(kGoldLight, kGold, 16, 116));
  return pic;
}

Picture Crown() {
  Picture pic(128, 112);
  const Shape body = Polygon({{16, 96}, {16, 42}, {40, 64}, {64, 26}, {88, 64}, {112, 42}, {112, 96}});
  Shape crown = Union(body, Union(Circle({16, 36}, 9), Union(Circle({64, 20}, 10), Circle({112, 36}, 9))));
  pic.Paint(Grow(crown, 5), Hex(0xC98A12));
  pic.PaintWith(crown, Vertical(kGoldLight, kGold, 14, 96));
  pic.Paint(RoundRect({64, 88}, {48, 8}, 3), Hex(0xE8A92A));
  return pic;
}

// A thick arrow running clockwise round a circle, orange with the icons' dark outline: the flip.
Picture FlipArrow() {
  Picture pic(128, 128);
  const P c{64, 64};
  const double radius = 38, gap = 0.62;  // the arc leaves a gap of twice `gap` radians on the right
  const Shape arc = Subtract(Ring(c, radius, 20), Wedge(c, gap));
  // The head at the arc's upper end, pointing on round the circle (clockwise on screen, y down).
  const double at = -gap;
  const P radial{std::cos(at), std::sin(at)}, along{-std::sin(at), std::cos(at)};
  const P base = c + radial * radius;
  const Shape head = Polygon({base + radial * 25 - along * 4, base - radial * 25 - along * 4, base + along * 30});
  const Shape arrow = Union(arc, head);
  pic.Paint(Grow(arrow, 7), kInk);
  pic.PaintWith(arrow, Vertical(Hex(0xFFB060), Hex(0xFF7A2A), 20, 108));
  return pic;
}

// A ribbon: a band with notched tails folded behind it. Only its middle stretches.
Picture Banner() {
  Picture pic(512, 128);
  const Colour tail = Hex(0xC8383F), fold = Hex(0x8E2530);
  pic.Paint(Polygon({{4, 40}, {84, 40}, {84, 112}, {4, 112}, {30, 76}}), tail);
  pic.Paint(Polygon({{508, 40}, {428, 40}, {428, 112}, {508, 112}, {482, 76}}), tail);
  pic.Paint(Polygon({{60, 100}, {84, 100}, {84, 116}}), fold);
  pic.Paint(Polygon({{452, 100}, {428, 100}, {428, 116}}), fold);
  pic.PaintWith(RoundRect({256, 58}, {196, 44}, 14), Vertical(Hex(0xFF7070), Hex(0xFF4650), 14, 102));
  return pic;
}

std::vector<Entry> AllSprites() {
  std::vector<Entry> all;
  auto add = [&](std::string name, Picture picture, std::initializer_list<int> border = {0, 0, 0, 0}) {
    Entry e{std::move(name), std::move(picture)};
    std::copy(border.begin(), border.end(), e.border);
    all.push_back(std::move(e));
  };
  // The coin first: in the Ui set too, index 0 is the coin.
  add("coin_icon", Coin());
  add("SoundOn", Speaker(true));
  add("SoundOff", Speaker(false));
  add("HapticOn", Haptic(true));
  add("HapticOff", Haptic(false));
  add("PlayButton", PlayButton());
  add("ContinueButton", ContinueButton());
  add("HomeButton", Home());
  add("ProgressBarBack", BarBack(), {32, 30, 32, 30});
  add("ProgressBarFill", BarFill(), {32, 30, 32, 30});
  add("HandIcon", Hand());
  add("PanelBackground", RoundedBox(6, 36, Hex(0xD5DCE5)), {44, 48, 44, 44});
  add("ButtonBackground", RoundedBox(10, 40, Hex(0xBFC8D3)), {48, 56, 48, 48});
  add("Star", StarPicture());
  add("Crown", Crown());
  add("Banner", Banner(), {120, 0, 120, 0});
  add("FlipArrow", FlipArrow());
  return all;
}

// Shelves in a fixed-width atlas, tallest first (ties keep the list's order). Returns the height.
int Pack(std::vector<Entry>& sprites, int width, int gap) {
  std::vector<Entry*> order;
  for (Entry& e : sprites) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry* a, const Entry* b) { return a->picture.Height() > b->picture.Height(); });
  int x = gap, y = gap, shelf = 0;
  for (Entry* e : order) {
    if (x + e->picture.Width() + gap > width) x = gap, y += shelf + gap, shelf = 0;
    e->x = x, e->y = y;
    x += e->picture.Width() + gap;
    shelf = std::max(shelf, e->picture.Height());
  }
  return (y + shelf + gap + 15) / 16 * 16;
}

// Transparent pixels take the colour of their opaque neighbours, so linear filtering at an edge
// blends towards the shape's own colour instead of black.
void BleedEdges(Picture& atlas, int passes) {
  for (int pass = 0; pass < passes; ++pass) {
    Picture before = atlas;
    for (int y = 0; y < atlas.Height(); ++y)
      for (int x = 0; x < atlas.Width(); ++x) {
        if (before.At(x, y).a > 0) continue;
        double r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= atlas.Width() || ny >= atlas.Height()) continue;
            const Colour& c = before.At(nx, ny);
            if (c.a <= 0 && (c.r + c.g + c.b) <= 0) continue;
            r += c.r, g += c.g, b += c.b, n += 1;
          }
        if (n > 0) atlas.At(x, y) = {r / n, g / n, b / n, 0};
      }
  }
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "qw_spritegen: cannot write %s (%s)\n", path.c_str(), std::strerror(errno));
  return static_cast<bool>(out);
}

bool WritePng(const std::filesystem::path& path, const Picture& pic) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(pic.Width() * pic.Height() * 4));
  for (int y = 0; y < pic.Height(); ++y)
    for (int x = 0; x < pic.Width(); ++x) {
      const Colour& c = pic.At(x, y);
      unsigned char* p = &bytes[static_cast<std::size_t>((y * pic.Width() + x) * 4)];
      const double channels[] = {c.r, c.g, c.b, c.a};
      for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(std::lround(std::clamp(channels[i], 0.0, 1.0) * 255));
    }
  std::string png;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &png, pic.Width(), pic.Height(), 4, bytes.data(), pic.Width() * 4)) {
    std::fprintf(stderr, "qw_spritegen: the PNG encoder failed for %s\n", path.c_str());
    return false;
  }
  return WriteFile(path, png);
}

std::string SpriteJson(const Entry& e) {
  auto list = [](std::initializer_list<int> v) {
    std::string s = "[";
    for (int i : v) s += (s.size() > 1 ? ", " : "") + std::to_string(i);
    return s + "]";
  };
  return "    { \"Name\": \"" + e.name + "\", \"Rect\": " + list({e.x, e.y, e.picture.Width(), e.picture.Height()}) +
         ", \"Border\": " + list({e.border[0], e.border[1], e.border[2], e.border[3]}) + " }";
}

std::string SetJson(const std::vector<const Entry*>& sprites, const std::string& atlas) {
  std::string json = "{\n";
  if (!atlas.empty()) json += "  \"Atlas\": \"" + atlas + "\",\n";
  json += "  \"PixelsPerUnit\": 1,\n  \"Sprites\": [\n";
  for (std::size_t i = 0; i < sprites.size(); ++i)
    json += SpriteJson(*sprites[i]) + (i + 1 < sprites.size() ? ",\n" : "\n");
  return json + "  ]\n}\n";
}

}  // namespace

}  // namespace spritegen

int main(int argc, char** argv) {
  using namespace spritegen;
  if (argc != 2) {
    std::fprintf(stderr, "usage: qw_spritegen OUTPUT_DIR\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);

  std::vector<Entry> sprites = AllSprites();
  const int width = 1024;
  Picture atlas(width, Pack(sprites, width, 4));
  for (const Entry& e : sprites)
    for (int y = 0; y < e.picture.Height(); ++y)
      for (int x = 0; x < e.picture.Width(); ++x) atlas.At(e.x + x, e.y + y) = e.picture.At(x, y);
  BleedEdges(atlas, 3);

  std::vector<const Entry*> all;
  for (const Entry& e : sprites) all.push_back(&e);
  const bool ok = WritePng(folder / "Ui.png", atlas) && WriteFile(folder / "Ui.json", SetJson(all, "")) &&
                  WriteFile(folder / "coin_icon.json", SetJson({all.front()}, "sprites/Ui"));
  return ok ? 0 : 1;
}
