// The picture generators: each draws one image kind at the size and cell layout the player
// reads it with. Every generator is deterministic (its own fixed seed).
#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

TCanvas DrawSystem();
TCanvas DrawSystem2();
TCanvas DrawChipSet(int variant); // 0 the outdoor and town set, 1 the dungeon set
TCanvas DrawCharSet(int variant); // 0 the people, 1 more people, 2 objects (chests, doors),
                                  // 3 vehicles (a boat)
TCanvas DrawFaceSet();
TCanvas DrawBattleCharSet(int hero); // 0 the wanderer, 1 the mage, 2 the healer, 3 the guard
TCanvas DrawBattleWeapon();
TCanvas DrawBattleAnimation(int cellSize); // 96: "Battle", 128: "Battle2"
TCanvas DrawMonster(int kind);
TCanvas DrawTitle();
TCanvas DrawGameOver();
TCanvas DrawFrameOverlay();
TCanvas DrawPanorama(int kind); // 0 a sky, 1 a starry night, 2 the dark below a cave
TCanvas DrawBackdrop(int kind);
TCanvas DrawPicture(int kind);

// The symbol glyph sheet (156x48) and the start-up logo (320x240) compiled into the program,
// and the window icon (32x32).
TCanvas DrawGlyphSheet();
TCanvas DrawLogo();
TCanvas DrawIcon();
