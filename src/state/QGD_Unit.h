// The common base of everything that fights: heroes and the monsters of the current battle.
// It keeps HP and SP, battle bonuses, held conditions, attribute shifts, the chosen action and
// the presentation state the battle scene shares with the battler sprites.
#pragma once

#include "data/Catalog.h"
#include "data/HelperUtils.h"
#include "data/QD_Battle.h"
#include "media/VistrelSheet.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TQorAnimationGraphic;
class TQorSkillItem;
class TQorSystemGraphic;
class TVistrelBoard;

enum TActionKind : uint8_t {
  akBasic = 0,
  akSkill = 1,
  akTransform = 2,
  akItem = 3,
  akNone = 4,
  akAutomatic = 5,
};

enum TBasicBattleAction : uint8_t {
  baAttack = 0,
  baDoubleAttack = 1,
  baDefend = 2,
  baObserve = 3,
  baChargeUp = 4,
  baSelfDestruct = 5,
  baEscape = 6,
  baEscapeFailed = 7,
  baChangeRow = 8,
};

enum TActionTarget : uint8_t {
  atNone = 0,
  atOneHero = 1,
  atAllHeroes = 2,
  atOneMonster = 3,
  atAllMonsters = 4,
};

enum TBattleRow : uint8_t { brFront = 0, brBack = 1 };

inline constexpr int32_t FullGauge = 300000;
inline constexpr int32_t DeathCondition = 1;
inline constexpr uint8_t ConditionPose = 9;
inline constexpr uint8_t DeadPose = 7;

// The scene byte of the system state says battle.
bool IsInBattle();
// A battle runs: the scene byte says so and the battle has begun, its troop set up. A parallel
// runner later in the field frame that called a battle still runs a line before it has.
bool BattleRuns();

// The battle action chosen for a battler.
class TQorgUnitActItem {
public:
  TQorgUnitActItem() { Reset(); }
  void Reset();

  uint8_t Kind;        // TActionKind
  uint8_t BasicAction; // TBasicBattleAction
  int32_t SkillID;
  int32_t TransformID;
  int32_t ItemID;
  int32_t SkillTopRow;
  int32_t SwitchOnID;
  int32_t SwitchOffID;
  uint8_t Target; // TActionTarget
  int32_t TargetIndex;
};

class TQorgUnitItem : public TCatalogItem {
public:
  // The popup sheet takes the system graphic's palette.
  explicit TQorgUnitItem(int32_t id);

  // Battlers are not saved as such.
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  virtual std::string GetName() const = 0;
  virtual int32_t GetMaxHP() const = 0;
  virtual int32_t GetMaxSP() const = 0;
  virtual int32_t GetBaseAttack() const = 0;
  virtual int32_t GetBaseDefense() const = 0;
  virtual int32_t GetBaseSpirit() const = 0;
  virtual int32_t GetBaseAgility() const = 0;
  virtual int32_t GetHandAgility() const = 0;
  virtual int32_t GetAttributeRank(int32_t attribute) const = 0;
  virtual int32_t GetConditionRank(int32_t condition) const = 0;
  virtual bool WeaponHasAttribute(int32_t attribute) const;
  virtual int32_t GetWeaponConditionChance(int32_t condition) const;
  virtual int32_t GetConditionResistance(int32_t condition) const;
  virtual double GetCriticalChance() const = 0;
  virtual int32_t GetHitRate() const = 0;
  virtual bool HasStrongDefense() const;
  virtual bool HasFirstStrike() const;
  virtual bool AttacksTwice() const;
  virtual bool AttacksAll() const;
  virtual bool IgnoresEvasion() const;
  virtual bool PreventsCritical() const;
  virtual bool RaisesEvasion() const;
  virtual bool HalvesSPCost() const;
  virtual bool NoTerrainDamage() const;
  virtual int32_t GetWeaponSPCost() const;
  virtual bool IsSameSide(const TQorgUnitItem& other) const = 0;
  virtual bool IsHero() const = 0;
  virtual bool IsMonster() const = 0;
  virtual bool CanUseItem(int32_t item);
  virtual bool CanUseSkill(int32_t skill);
  // The SP the skill costs this battler: a share of its maximum or the fixed cost, halved when
  // it halves SP costs (unless halving is off).
  int32_t GetSkillCost(int32_t skill, bool halving = true) const;
  virtual void ChooseAction() = 0;

  // HP and SP.
  int32_t GainHP(int32_t n);
  int32_t LoseHP(int32_t n, bool mayKill);
  void DeductHP(int32_t n, bool mayKill);
  int32_t LoseHPNonFatal(int32_t n);
  int32_t GainSP(int32_t n);
  int32_t LoseSP(int32_t n);
  int32_t GetHPColor() const;
  int32_t GetSPColor() const;

  // Battle bonuses of stat kinds 2 to 5.
  int32_t ChangeBattleBonus(int kind, int32_t d);
  int32_t ReduceBattleBonus(int kind, int32_t d);

  int32_t GetAttack() const;
  int32_t GetDefense() const;
  int32_t GetSpirit() const;
  int32_t GetAgility() const;

  int32_t GetEffectiveAttributeRank(int32_t attribute) const;
  bool DecAttributeRank(int32_t attribute);
  bool IncAttributeRank(int32_t attribute);
  // The shift of the attribute, -1..+1; 0 outside the database.
  int32_t GetAttributeShift(int32_t attribute) const;

  int32_t GetConditionTurns(int32_t condition) const;
  void SetConditionTurns(int32_t condition, int32_t value);
  void AddCondition(int32_t condition);
  void RemoveCondition(int32_t condition);
  int32_t GetTopCondition() const;
  std::string GetConditionName() const;
  int32_t GetConditionColor() const;
  void UpdateTopConditions();
  int32_t GetHitRateLimit() const;
  bool EvadesAllAttacks() const;
  bool HasReflect() const;
  bool IsEquipmentLocked() const;
  void RecoverAll();
  bool IsAlive() const { return Present != 0 && HP > 0; }
  bool CanAct() const;
  bool AttacksOpponentsAtRandom() const;
  bool AttacksAlliesAtRandom() const;
  bool ActsNormally() const;
  bool IsIncapacitated() const;
  void ResetAfterBattle();

  int32_t CalcAttackDamage(const TQorgUnitItem& target) const;
  int32_t CalcSkillEffect(int32_t skill, TQorgUnitItem& target);
  bool IsSkillEffective(int32_t skill) const;

  void IncTurnCount() { ++TurnCount; }
  bool IsTurnMatching(int32_t a, int32_t b) const;

  void StartFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames);
  void StartShake(int32_t strength, int32_t speed, int32_t frames);
  void UpdateEffects();
  int32_t GetAnimationMirror(bool sameFacing) const;
  void ShowPopupText(const std::string& text);
  void ShowPopupNumber(int32_t value, int32_t color);
  void DrawPopup(TVistrelBoard& board, int originX, int originY);

  uint8_t Present = 1;
  TQorgUnitActItem Action;
  int32_t HP = 0;
  int32_t SP = 0;
  int32_t AttackBonus = 0;
  int32_t DefenseBonus = 0;
  int32_t SpiritBonus = 0;
  int32_t AgilityBonus = 0;
  // Entry i is for id i + 1; they grow to the database counts when first used. A stored
  // attribute value is the shift + 1.
  mutable std::vector<uint16_t> AttributeShifts;
  mutable std::vector<uint16_t> ConditionTurns;
  uint8_t Charged = 0;
  int32_t Gauge = 0;
  int32_t Facing = 0;
  int32_t PoseCounter = 0;
  uint8_t Pose = 0;
  int32_t X = 0, Y = 0;
  int32_t HomeX = 0, HomeY = 0;
  int32_t MotionX = 0, MotionY = 0;
  int32_t RequestedRow = 0;
  int32_t Row = 0;
  int32_t PopupTimer = 0;
  TVistrelSheet PopupSheet;
  int32_t FlashRed = 0, FlashGreen = 0, FlashBlue = 0;
  double FlashStrength = 0;
  int32_t FlashFrames = 0;
  int32_t ShakeStrength = 0, ShakeSpeed = 0, ShakeOffsetX = 0, ShakeOffsetY = 0, ShakeFrames = 0;
  int32_t TurnCount = 0;
  uint8_t ActionPhase = 0;
  int32_t ActionState = 0;
  int32_t JobOverride = -1;
  uint8_t RememberedPose = 0;
  std::array<int32_t, 5> TopConditions{};

  // The last number shown in the popup and its text colour.
  int32_t PopupValue = 0;
  int32_t PopupColor = 0;

protected:
  // A normal attack's damage with this attack and the attributes for which hasAttribute holds.
  int32_t CalcNormalDamage(int32_t attack, const std::function<bool(int32_t)>& hasAttribute,
                           const TQorgUnitItem& target) const;
  // A hero keeps a condition its equipment inflicts.
  virtual bool IsConditionHeldByEquipment(int32_t condition) const;
  // A hero re-applies its armour's conditions and refreshes its idle pose.
  virtual void AfterRecoverAll() {}
  virtual void RefreshIdlePose() {}

private:
  bool IsHeld(int32_t condition) const;
  int32_t HeldPriorityTop() const;
  void GrowConditions() const;
  void GrowAttributes() const;
  void ClearBattleChanges();
  void PopupNumber(int32_t timer, int32_t value, int32_t color);
  void DrawPopupText(const std::string& text, int32_t color);
  // d scaled by the rates of the attributes for which inSet holds, on the target.
  template <class InSet>
  static int32_t AttributeFactor(int32_t d, InSet inSet, const TQorgUnitItem& target);
  int32_t ApplyCombinedRule(int32_t v, bool attack) const;
  int32_t ApplyFirstRule(int32_t v, bool spirit) const;
};

// One tick of a battle animation played on battlers, its counter already raised: the flashes,
// shakes and sounds of the frame. False once the animation has ended. target: an index of
// members, -1 all of them, -2 the whole screen.
bool StepBattleAnimation(TQorAnimationGraphic& renderer, int32_t counter, int target,
                         const std::vector<TQorgUnitItem*>& members);
