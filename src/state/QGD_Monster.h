// The enemies of the running battle: one battler per troop member, placed on the battle screen,
// drawn with a normal and a mirrored image, choosing their own actions.
#pragma once

#include "data/Catalog.h"
#include "graphics/GR_Animation.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"
#include "state/QGD_Unit.h"

#include <cstdint>
#include <memory>
#include <string>

class TQorMonsterItem;

// Start value of CollapseTimer. The timer stands apart from life, so a fallen monster goes on
// counting as visible while it is above 0.
inline constexpr int32_t CollapseFrames = 36;
inline constexpr int32_t SelfDestructFrames = 20;

// A battler whose side is fixed by its type: IsMonster answers true and IsHero false whatever its
// state. It owns both sheets through unique_ptr, so an item cannot be copied.
class TQorgMonsterItem : public TQorgUnitItem {
public:
  explicit TQorgMonsterItem(int32_t id);

  void Clear() override;
  std::string GetName() const override;
  int32_t GetMaxHP() const override;
  int32_t GetMaxSP() const override;
  int32_t GetBaseAttack() const override;
  int32_t GetBaseDefense() const override;
  int32_t GetBaseSpirit() const override;
  int32_t GetBaseAgility() const override;
  // Never asked of a monster.
  int32_t GetHandAgility() const override { return 0; }
  int32_t GetAttributeRank(int32_t attribute) const override;
  int32_t GetConditionRank(int32_t condition) const override;
  double GetCriticalChance() const override;
  int32_t GetHitRate() const override;
  bool IsSameSide(const TQorgUnitItem& other) const override;
  bool IsHero() const override { return false; }
  bool IsMonster() const override { return true; }
  void ChooseAction() override;

  void Setup(int32_t monsterId);
  int32_t GetExp() const;
  int32_t GetGold() const;
  int32_t GetDropItem() const;
  int32_t GetDropChance() const;
  // Replaces whatever is left of an earlier blink instead of adding to it, so a smaller value
  // shortens it.
  void SetBlink(int32_t frames) { BlinkTimer = frames; }
  void StartCollapse() { CollapseTimer = CollapseFrames; }
  void StartSelfDestruct() { SelfDestructTimer = SelfDestructFrames; }
  // Life is asked first, so the timers matter once the monster has fallen. With no life left and
  // SelfDestructTimer at 20 it is still visible; with both timers at 0 it is not, which is also
  // the case when neither start method was called.
  bool IsVisible() const { return IsAlive() || CollapseTimer > 0 || SelfDestructTimer > 0; }
  int32_t GetDrawOrder() const;
  void Update();
  void Draw(TVistrelBoard& board);
  void DrawAnimation(TVistrelBoard& board, TQorAnimationGraphic& renderer, int32_t animationId,
                     int frame);
  void Transform(int32_t monsterId);
  int GetBattleFacing(int condition, int k) const;

  int32_t MonsterID = 0;
  // Null until images are loaded, as is MirroredSheet.
  std::unique_ptr<TVistrelSheet> Sheet;
  std::unique_ptr<TVistrelSheet> MirroredSheet;
  int32_t BlinkTimer = 0;
  int32_t CollapseTimer = 0;
  int32_t SelfDestructTimer = 0;

private:
  const TQorMonsterItem& Record() const;
  void LoadImages();
  // A random living hero; assumes one lives.
  void TargetRandomHero();
  bool IsEffectiveOnTroop(int32_t skill) const;
};

// The animation fields describe a single animation for the whole group, so there is room for one
// at a time, not one per member.
class TQorgMonster : public TCatalogOf<TQorgMonsterItem> {
public:
  TQorgMonster();
  void Clear();
  TQorgMonsterItem* GetByIndex(int index) const;
  void SetupBattle(int32_t troopId);
  void RefreshFacing();
  void ShowAnimation(int32_t animationId, int mirror, int target);
  int32_t GetAverageAgility() const;
  int CountAlive() const;
  void Update();
  void ResetTurnCounters();

  bool AnimationRunning = false;
  // Starts out null and is owned by the group.
  std::unique_ptr<TQorAnimationGraphic> Renderer;
  int32_t AnimationID = 0;
  int AnimationTarget = 0; // member index; -1 all members; -2 the whole screen
  int32_t AnimationCounter = 0;
  int32_t TroopID = 0;
};

extern TLink<TQorgMonster> QorgMonster;
