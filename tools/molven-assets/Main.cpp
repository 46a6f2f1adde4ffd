// molven-assets: draws, composes and synthesises the game assets of the demo and the fixtures.
//   molven-assets game FOLDER     every image, music and sound file, in the game's folders
//   molven-assets inn-tune FILE   the wave the build turns into the MP3 (Music/InnTune.mp3)
#include "Art.h"
#include "ImageFiles.h"
#include "Music.h"
#include "media/VistrelPng.h"
#include "media/VistrelXyz.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct TImageFile {
  const char* Path;
  std::function<TCanvas()> Draw;
};

// PNG for most; a few BMP and XYZ files so that every reader of the player is used.
const TImageFile ImageFiles[] = {
    {"System/Classic.png", DrawSystem},
    {"System2/Classic.png", DrawSystem2},
    {"ChipSet/World.png", [] { return DrawChipSet(0); }},
    {"ChipSet/Dungeon.xyz", [] { return DrawChipSet(1); }},
    {"CharSet/People.png", [] { return DrawCharSet(0); }},
    {"CharSet/Villagers.bmp", [] { return DrawCharSet(1); }},
    {"CharSet/Objects.png", [] { return DrawCharSet(2); }},
    {"CharSet/Vehicles.png", [] { return DrawCharSet(3); }},
    {"FaceSet/Faces.png", DrawFaceSet},
    {"Title/Title.png", DrawTitle},
    {"GameOver/GameOver.png", DrawGameOver},
    {"Frame/Frame.png", DrawFrameOverlay},
    {"Panorama/Sky.png", [] { return DrawPanorama(0); }},
    {"Panorama/Stars.xyz", [] { return DrawPanorama(1); }},
    {"Panorama/Depths.png", [] { return DrawPanorama(2); }},
    {"Backdrop/Grassland.png", [] { return DrawBackdrop(0); }},
    {"Backdrop/Cave.bmp", [] { return DrawBackdrop(1); }},
    {"Battle/Strikes.png", [] { return DrawBattleAnimation(96); }},
    {"Battle2/Strikes.png", [] { return DrawBattleAnimation(128); }},
    {"BattleCharSet/Hero.png", [] { return DrawBattleCharSet(0); }},
    {"BattleCharSet/Mage.png", [] { return DrawBattleCharSet(1); }},
    {"BattleCharSet/Healer.png", [] { return DrawBattleCharSet(2); }},
    {"BattleCharSet/Guard.png", [] { return DrawBattleCharSet(3); }},
    {"BattleWeapon/Weapons.png", DrawBattleWeapon},
    {"Monster/Slime.png", [] { return DrawMonster(0); }},
    {"Monster/RedSlime.bmp", [] { return DrawMonster(1); }},
    {"Monster/Bat.png", [] { return DrawMonster(2); }},
    {"Monster/Wolf.png", [] { return DrawMonster(3); }},
    {"Monster/Golem.xyz", [] { return DrawMonster(4); }},
    {"Picture/Emblem.png", [] { return DrawPicture(0); }},
    {"Picture/Map.bmp", [] { return DrawPicture(1); }},
};

// PNG and XYZ go through the engine's own writers; BMP, which the engine only reads, through ours.
std::string EncodeImage(const TCanvas& image, const std::string& fileName) {
  std::string ext = std::filesystem::path(fileName).extension().string();
  if (ext == ".bmp") return EncodeBmp(image);
  TPlatformBitmap bitmap;
  bitmap.SetFormat(image.Width, image.Height, 8);
  bitmap.Palette = image.Palette;
  bitmap.PaletteCount = 256;
  bitmap.Pixels = image.Pixels;
  if (ext == ".png") return WritePngImage(bitmap);
  if (ext == ".xyz") return WriteXyzImage(bitmap);
  throw std::runtime_error("no image writer for " + fileName);
}

void WriteGame(const std::string& folder) {
  for (const TImageFile& f : ImageFiles) {
    std::string path = folder + "/" + f.Path;
    WriteBytes(path, EncodeImage(f.Draw(), path));
  }
  for (const TNamedFile& f : ComposeMusic()) WriteBytes(folder + "/Music/" + f.Name, f.Bytes);
  for (const TNamedFile& f : SynthesiseSounds()) WriteBytes(folder + "/Sound/" + f.Name, f.Bytes);
}

} // namespace

int main(int argc, char** argv) {
  try {
    std::string command = argc > 1 ? argv[1] : "";
    if (argc == 3 && command == "game") {
      WriteGame(argv[2]);
      return 0;
    }
    if (argc == 3 && command == "inn-tune") {
      WriteBytes(argv[2], RenderInnTune());
      return 0;
    }
    const bool help = argc == 2 && command == "--help";
    std::fputs("usage: molven-assets game FOLDER | inn-tune FILE\n", help ? stdout : stderr);
    return help ? 0 : 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "molven-assets: %s\n", e.what());
    return 1;
  }
}
