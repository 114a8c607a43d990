// The boats' meshes, built from a few convex pieces at build time so no model is kept in the
// repository: `qw_meshgen DIR` writes DIR/boats/Boat.json (the boat every racer starts with) and
// DIR/boats/BoatUpgrade.json (the sportier boat an upgrade gives). Each has four sub-meshes, one
// per material of the boat's renderer:
//   0 dark trim: the hull's bottom, its rubbing strake and the motor
//   1 glass: the windscreen and the cabin's windows
//   2 the racer's colour: the hull's sides and deck, the cabin roof (and the upgrade's spoiler)
//   3 the second colour (white): the cabin and the motor's cowl (and the upgrade's deck stripes)
// The origin is at the waterline, the bow along +z; the normal boat is 0.6 wide and 1.2 long from
// stern to bow (the motor hangs off the stern), about 0.5 high, so it sits well inside the flume's
// 1.85-unit water even enlarged. The same bytes come out on every build.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "MeshBuilder.h"

namespace meshgen {

namespace {

enum SubMesh { kTrim = 0, kGlass = 1, kColour = 2, kWhite = 3, kSubMeshCount = 4 };

// A level of the hull seen from above, symmetric about x = 0: a flat transom at the stern, straight
// sides at full beam, then a shoulder and the bow's point. Corners in order round it.
struct HullLevel {
  double y;
  double sternZ, sternHalf;
  double aftZ, foreZ, beamHalf;  // full beam between these
  double shoulderZ, shoulderHalf;
  double bowZ;

  std::vector<Vec> Ring() const {
    return {{-sternHalf, y, sternZ},       {sternHalf, y, sternZ},       {beamHalf, y, aftZ},
            {beamHalf, y, foreZ},          {shoulderHalf, y, shoulderZ}, {0, y, bowZ},
            {-shoulderHalf, y, shoulderZ}, {-beamHalf, y, foreZ},        {-beamHalf, y, aftZ}};
  }
};

// The hull from the keel up: dark bottom to the chine, the racer's colour up the sides, a dark
// strake bevelled in to the deck, and the deck in the racer's colour.
void Hull(MeshBuilder& mesh, const HullLevel& keel, const HullLevel& chine, const HullLevel& sheer,
          const HullLevel& deck) {
  mesh.Loft({keel.Ring(), chine.Ring(), sheer.Ring(), deck.Ring()}, {kTrim, kColour, kTrim}, kTrim, kColour);
}

// The cabin: a white block narrowing to its roof, between the deck at y0 and the roof at y1,
// footprint (x0, x1, z0, z1) below and above; a roof plate in the racer's colour overhanging it a
// little; a two-pane windscreen on its sloped front, a window down each side and one at the back.
void Cabin(MeshBuilder& mesh, double y0, std::array<double, 4> below, double y1, std::array<double, 4> above,
           double roofOverhang, double roofThickness) {
  mesh.Block(kWhite, y0, below, y1, above);
  const double o = roofOverhang;
  mesh.Block(kColour, y1, {above[0] - o, above[1] + o, above[2] - o, above[3] + o}, y1 + roofThickness,
             {above[0] - o * 0.6, above[1] + o * 0.6, above[2] - o * 0.6, above[3] + o * 0.6});

  const Vec centre{0, (y0 + y1) / 2, (below[2] + below[3] + above[2] + above[3]) / 4};
  auto corner = [&](bool top, int xi, int zi) {
    const std::array<double, 4>& r = top ? above : below;
    return Vec{r[static_cast<std::size_t>(xi)], top ? y1 : y0, r[static_cast<std::size_t>(2 + zi)]};
  };
  // Each face as corners a, b (along the deck) then c, d (along the roof), and its outward way.
  const std::array<Vec, 4> front = {corner(false, 0, 1), corner(false, 1, 1), corner(true, 1, 1), corner(true, 0, 1)};
  const std::array<Vec, 4> back = {corner(false, 1, 0), corner(false, 0, 0), corner(true, 0, 0), corner(true, 1, 0)};
  const std::array<Vec, 4> right = {corner(false, 1, 1), corner(false, 1, 0), corner(true, 1, 0), corner(true, 1, 1)};
  const std::array<Vec, 4> left = {corner(false, 0, 0), corner(false, 0, 1), corner(true, 0, 1), corner(true, 0, 0)};
  auto outward = [&](const std::array<Vec, 4>& q) {
    Vec n = Cross(q[1] - q[0], q[3] - q[0]);
    return Dot(n, Centroid({q[0], q[1], q[2], q[3]}) - centre) < 0 ? n * -1.0 : n;
  };
  constexpr double kGlassThickness = 0.008;
  mesh.Plate(kGlass, Patch(front, 0.07, 0.48, 0.3, 0.9), outward(front), kGlassThickness);
  mesh.Plate(kGlass, Patch(front, 0.52, 0.93, 0.3, 0.9), outward(front), kGlassThickness);
  mesh.Plate(kGlass, Patch(back, 0.2, 0.8, 0.42, 0.86), outward(back), kGlassThickness);
  for (const auto* side : {&right, &left})
    mesh.Plate(kGlass, Patch(*side, 0.1, 0.8, 0.4, 0.86), outward(*side), kGlassThickness);
}

// An outboard motor hanging off the transom at sternZ: a dark leg into the water and a white cowl.
void Motor(MeshBuilder& mesh, double sternZ, double halfWidth, double depth, double top) {
  mesh.Block(kTrim, -0.09, {-halfWidth * 0.55, halfWidth * 0.55, sternZ - depth * 0.8, sternZ}, top - 0.07,
             {-halfWidth * 0.7, halfWidth * 0.7, sternZ - depth * 0.85, sternZ});
  mesh.Block(kWhite, top - 0.07, {-halfWidth, halfWidth, sternZ - depth, sternZ + 0.005}, top,
             {-halfWidth * 0.8, halfWidth * 0.8, sternZ - depth * 0.9, sternZ - 0.01});
}

std::string NormalBoat() {
  MeshBuilder mesh(kSubMeshCount);
  Hull(mesh, {-0.06, -0.56, 0.19, -0.40, 0.02, 0.21, 0.26, 0.14, 0.42},
       {0.03, -0.59, 0.27, -0.40, 0.08, 0.29, 0.33, 0.22, 0.55},
       {0.15, -0.60, 0.28, -0.40, 0.10, 0.30, 0.36, 0.235, 0.60},
       {0.18, -0.575, 0.25, -0.38, 0.09, 0.27, 0.34, 0.205, 0.55});
  Cabin(mesh, 0.18, {-0.19, 0.19, -0.34, 0.07}, 0.39, {-0.165, 0.165, -0.30, -0.07}, 0.02, 0.03);
  Motor(mesh, -0.575, 0.075, 0.13, 0.27);
  return mesh.Json();
}

// Longer, lower and narrower in the bow, a raked cabin set further aft, white stripes down the
// foredeck and a spoiler over the stern: a wing in the racer's colour on two dark struts between
// dark end plates.
std::string UpgradeBoat() {
  MeshBuilder mesh(kSubMeshCount);
  Hull(mesh, {-0.06, -0.66, 0.18, -0.45, 0.00, 0.20, 0.30, 0.12, 0.48},
       {0.02, -0.69, 0.26, -0.45, 0.05, 0.28, 0.38, 0.20, 0.64},
       {0.13, -0.70, 0.27, -0.45, 0.08, 0.29, 0.42, 0.22, 0.70},
       {0.16, -0.675, 0.245, -0.43, 0.07, 0.265, 0.40, 0.19, 0.64});
  Cabin(mesh, 0.16, {-0.18, 0.18, -0.36, 0.12}, 0.33, {-0.15, 0.15, -0.28, -0.10}, 0.015, 0.025);
  for (double side : {-1.0, 1.0}) {
    const double inner = 0.04 * side, outer = 0.085 * side;
    mesh.Plate(kWhite, MeshBuilder::Rectangle(0.16, {std::min(inner, outer), std::max(inner, outer), 0.16, 0.46}),
               {0, 1, 0}, 0.006);
  }
  // The spoiler: struts from the deck, the wing (thicker at its leading edge), end plates.
  for (double x : {-0.17, 0.17})
    mesh.Block(kTrim, 0.16, {x - 0.018, x + 0.018, -0.62, -0.58}, 0.35, {x - 0.015, x + 0.015, -0.64, -0.61});
  mesh.Loft({{{-0.28, 0.35, -0.72}, {0.28, 0.35, -0.72}, {0.28, 0.35, -0.56}, {-0.28, 0.35, -0.56}},
             {{-0.28, 0.37, -0.72}, {0.28, 0.37, -0.72}, {0.28, 0.39, -0.58}, {-0.28, 0.39, -0.58}}},
            {kColour}, kColour, kColour);
  for (double x : {-0.295, 0.28})
    mesh.Block(kTrim, 0.33, {x, x + 0.015, -0.735, -0.6}, 0.41, {x, x + 0.015, -0.73, -0.64});
  Motor(mesh, -0.675, 0.085, 0.14, 0.25);
  return mesh.Json();
}

bool Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::cerr << "qw_meshgen: " << file.string() << ": cannot write (" << std::strerror(errno) << ")\n";
    return false;
  }
  return true;
}

}  // namespace

}  // namespace meshgen

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qw_meshgen DIR   (writes DIR/boats/Boat.json and DIR/boats/BoatUpgrade.json)\n";
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::path(argv[1]) / "boats";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "qw_meshgen: " << folder.string() << ": " << error.message() << "\n";
    return 1;
  }
  const bool written = meshgen::Write(folder / "Boat.json", meshgen::NormalBoat()) &&
                       meshgen::Write(folder / "BoatUpgrade.json", meshgen::UpgradeBoat());
  return written ? 0 : 1;
}
