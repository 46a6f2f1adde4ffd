/*
 * Creates the game's global objects in dependency order and frees them again, the same closing
 * routine serving a normal end and an opening that stopped halfway.
 */
#include "state/SaveData.h"

#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "state/QGD_Map.h"

#include <memory>

void OpenGameData() {
  try {
    MapTree = new TQorMapTree();
    CurrentMap = new TQorMap(0);
    MapTree->Load();
    DataBase = new TQorDataBase();
    DataBase->Load();
    GameSaveData = new TQorgSaveData();
    // QorgMap is one of the state objects, so this must follow the creation of GameSaveData.
    QorgMap->SetGraphics(std::make_unique<TQorChipSetGraphic>(),
                         std::make_unique<TQorCharSetGraphic>());
    GameSaveData->Reset();
  } catch (...) {
    CloseGameData();
    throw;
  }
}

void CloseGameData() {
  FreeLinked(GameSaveData);
  FreeLinked(CurrentMap);
  FreeLinked(MapTree);
  FreeLinked(DataBase);
}
