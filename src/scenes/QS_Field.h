// The field scene: the map seen from above. Each frame steps the map's characters, the common
// events, the message window, the timers, the screen effects, the pictures, the foreground
// interpreter and the panorama, then carries out a pending transfer; its picture is the map in
// layers with the characters between them. It is the field's services of the game state.
#pragma once

#include "graphics/QS_Base.h"
#include "platform/SysUtils.h"
#include "state/SceneServices.h"

#include <cstdint>
#include <vector>

class TQorChipSetGraphic;
class TQorgCharacter;

// A character with its place on the screen, worked out once a frame for sorting and drawing.
struct TPlacedCharacter {
  TQorgCharacter* Character = nullptr;
  int32_t X = 0, Y = 0;
};
TPlacedCharacter PlaceCharacter(TQorgCharacter& character);

// Drawing order within a layer list: layer, foot, the player after others on the same row,
// then x. Negative when a comes first.
int ComparePlacedCharacters(const TPlacedCharacter& a, const TPlacedCharacter& b);
int CompareCharacters(TQorgCharacter& a, TQorgCharacter& b);

class TQorFieldScene : public TQorScene, public TFieldServices {
public:
  // Installs itself as the field's services.
  TQorFieldScene();
  ~TQorFieldScene() override;

  void Update() override;
  void Draw() override;
  void Reset() override;
  bool ForceDraw() const override { return ForceDrawFlag; }

  void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) override;
  void PerformTransfer() override;
  void StartBattle() override;
  void CheckGameOver() override;
  void RestAtInn() override;
  void EraseFieldScreen(int32_t transition) override;
  void ShowFieldScreen(int32_t transition) override;
  void FadeOutField(int32_t step) override;
  // Every common event, then every map event, takes one step of its frame (the player does not),
  // as after a transfer or a journey from the menu.
  virtual void StepEvents();

  // Passes of the transfer loop in one call; events that keep asking for a transfer on every
  // refresh leave the rest to the next frame.
  static constexpr int MaxTransferPasses = 20;
  // Frames the inn's rest waits at most for its music.
  static constexpr int MaxInnFrames = 600;

  bool FadedIn = false;
  bool TransferPending = false;
  int32_t TransferMap = 0;
  int32_t TransferX = 0;
  int32_t TransferY = 0;
  bool ForceDrawFlag = false;
  int32_t TransferDirection = 0;

private:
  struct TCellLayers {
    int32_t Lower, Upper;
    bool LowerAbove, UpperAbove;
  };
  void GatherCharacters();
  void ReadCells(int tx, int ty);
  void DrawTiles(TQorChipSetGraphic& tiles, bool above, int ox, int oy);
  void DrawMap(TQorChipSetGraphic& tiles, int ox, int oy);
  void DrawTimers();
  void ChooseBattleCondition();

  std::vector<TPlacedCharacter> Below, Middle, Above;
  // Cells j = -1..20, i = -1..15 of the view, row by row.
  static constexpr int ViewColumns = 22, ViewRows = 17;
  TCellLayers Cells[ViewRows][ViewColumns] = {};
};

extern TLink<TQorFieldScene> QorFieldScene;
