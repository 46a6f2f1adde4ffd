// The run-time state of the database heroes: what play has changed about each hero, the
// stats derived from curves, modifiers and equipment, the equipment rules and the progression.
#pragma once

#include "data/Catalog.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_Player.h"
#include "graphics/GR_Animation.h"
#include "platform/SysUtils.h"
#include "state/QGD_Unit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TQorCBADataItem;
class TQorItemItem;
class TQorJobItem;

enum TEquipSlot : int { esWeapon = 0, esShield = 1, esArmor = 2, esHelmet = 3, esAccessory = 4 };
inline constexpr int EquipSlotCount = 5;
inline constexpr int32_t MaxExp = 9999999;
// The one-byte name or title that stands for the database hero's.
inline const std::string DatabaseText = "\001";

class TQorgPlayerItem : public TQorgUnitItem {
public:
  explicit TQorgPlayerItem(int32_t id);

  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;
  // The skills, equipment, battle commands and condition counters as the record's chunks last
  // gave them (since Clear); LoadFromStream ends with it, and a record set chunk by chunk
  // otherwise (the data tool's JSON) takes its arrays so too.
  void TakeReadArrays();

  std::string GetName() const override;
  int32_t GetMaxHP() const override;
  int32_t GetMaxSP() const override;
  int32_t GetBaseAttack() const override;
  int32_t GetBaseDefense() const override;
  int32_t GetBaseSpirit() const override;
  int32_t GetBaseAgility() const override;
  int32_t GetHandAgility() const override;
  int32_t GetAttributeRank(int32_t attribute) const override;
  int32_t GetConditionRank(int32_t condition) const override;
  bool WeaponHasAttribute(int32_t attribute) const override;
  int32_t GetWeaponConditionChance(int32_t condition) const override;
  int32_t GetConditionResistance(int32_t condition) const override;
  double GetCriticalChance() const override;
  int32_t GetHitRate() const override;
  bool HasStrongDefense() const override { return StrongDefense != 0; }
  bool HasFirstStrike() const override;
  bool AttacksTwice() const override;
  bool AttacksAll() const override;
  bool IgnoresEvasion() const override;
  bool PreventsCritical() const override;
  bool RaisesEvasion() const override;
  bool HalvesSPCost() const override;
  bool NoTerrainDamage() const override;
  int32_t GetWeaponSPCost() const override;
  bool IsSameSide(const TQorgUnitItem& other) const override { return other.IsHero(); }
  bool IsHero() const override { return true; }
  bool IsMonster() const override { return false; }
  bool CanUseItem(int32_t item) override;
  // The automatic action: under a random-attack condition, or the best scored skill or attack.
  void ChooseAction() override;

  // Battle rules of the hand now striking (QGD_PlayerBattle.cpp)
  bool HandHasAttribute(int32_t attribute) const;
  int32_t GetHandConditionChance(int32_t condition) const;
  // A normal attack with the weapon of the hand now striking.
  int32_t CalcHandAttackDamage(const TQorgUnitItem& target) const;
  int32_t GetFirstHandAnimation() const;
  // 0 when no second strike follows.
  int32_t GetSecondHandAnimation() const;
  double ScoreSkill(int32_t skill);
  double ScoreSkillOnTarget(int32_t skill, TQorgUnitItem& target);
  double ScoreAttack();
  double ScoreAttackOnTarget(const TQorgUnitItem& target);
  static int32_t GetInitialFacing(int32_t condition, int index);
  int32_t GetBattleFacing(int32_t condition, int index) const;

  // Names and looks
  void SetName(const std::string& name);
  std::string GetTitle() const;
  void SetTitle(const std::string& title);
  std::string GetSpriteName() const;
  int32_t GetSpriteIndex() const;
  int32_t GetSpriteTransparency() const;
  void SetSprite(const std::string& name, int32_t index, bool transparent);
  std::string GetFaceName() const;
  int32_t GetFaceIndex() const;
  void SetFace(const std::string& name, int32_t index);
  int32_t GetBattleGraphicSet() const;
  void SetBattleGraphicSet(int32_t set) { BattleSetOverride = set; }
  int32_t GetJobID() const;

  // Level
  int32_t GetLevel() const { return Level; }
  int32_t GetExp() const { return Exp; }
  int32_t GetMaxLevel() const;
  int32_t GetNextLevelExp() const { return ExpForLevel(Level + 1); }
  int32_t ExpForLevel(int32_t level) const;

  // Stats
  int32_t GetHandAttack() const;
  int32_t GetStatTotal() const;
  // The curve value of the curve owner at the level.
  int32_t GetCurve(int kind, int32_t level) const;

  // Skills
  int GetSkillCount() const { return static_cast<int>(Skills.size()); }
  int32_t GetSkill(int index) const;
  void LearnSkill(int32_t skill);
  void ForgetSkill(int32_t skill);
  bool HasSkill(int32_t skill) const;

  // Equipment
  int32_t GetEquipment(int slot) const;
  bool CanEquip(int slot, int32_t item) const;
  bool IsEquipped(int32_t item) const;
  void SetEquipment(int slot, int32_t item);
  void Equip(int slot, int32_t item);
  void Unequip(int slot) { Equip(slot, 0); }
  int CountEquippable(int slot) const;
  int32_t GetEquippable(int slot, int k) const;
  void ApplyArmourConditions();

  // Items and skills used on the hero (QGD_PlayerItemUse.cpp), one rule for every scene
  // The item's usability set allows the hero: the class's set when the database decides by
  // class, else the hero's.
  bool MayUse(const TQorItemItem& item) const;
  // The hero may use the medicine and is dead when it is only for the dead.
  bool MayTakeMedicine(const TQorItemItem& item) const;
  // Each answers whether anything changed; nothing changes for a hero who may not use the item.
  // Medicine heals HP and SP by its percent and amount and cures its conditions; a hero it
  // revives ends at the healing amount, at least 1.
  bool ApplyMedicine(const TQorItemItem& item);
  // A book teaches its skill to a living hero who does not know it.
  bool ApplyBook(const TQorItemItem& item);
  // A seed raises the stat modifiers of a living hero by its gains.
  bool ApplySeed(const TQorItemItem& item);
  // The skill cast on the hero by the user outside a battle: HP and SP gained, conditions cured
  // or inflicted; a hero it revives ends at the skill's amount.
  bool ApplySkillEffect(TQorgPlayerItem& user, int32_t skill);

  // Usable items
  void BuildItemList();
  int GetListedItemCount() const { return static_cast<int>(ItemListIDs.size()); }
  int32_t GetListedItem(int i) const;
  int32_t GetListedItemCount(int i) const;

  // Battle commands
  int32_t GetBattleCommand(int position) const;
  void SetBattleCommand(int position, int32_t id);

  // Progression
  void GainExp(int32_t n, bool showMessages);
  void LoseExp(int32_t n);
  void GainLevels(int32_t n, bool showMessages);
  void LoseLevels(int32_t n);
  void ChangeStatModifier(int kind, int32_t d);
  void ReduceStatModifier(int kind, int32_t d) { ChangeStatModifier(kind, -d); }
  void ChangeJob(int32_t job, int32_t resetLevel, int32_t skillMode, int32_t statMode,
                 bool showMessages);
  void ChangeBattleCommand(int32_t command, bool add);
  // stepCount is the party's step counter, already raised for this step.
  void ApplyStepEffects(int32_t stepCount);

  std::string Title;
  std::string SpriteName;
  int32_t SpriteIndex = 0;
  int32_t SpriteTransparency = 0;
  std::string FaceName;
  int32_t FaceIndex = 0;
  int32_t Level = 1;
  int32_t Exp = 0;
  int32_t MaxHPModifier = 0, MaxSPModifier = 0;
  int32_t AttackModifier = 0, DefenseModifier = 0, SpiritModifier = 0, AgilityModifier = 0;
  std::vector<int32_t> Skills;
  std::array<int32_t, EquipSlotCount> Equipment{};
  std::array<int32_t, 7> BattleCommands{};
  uint8_t CustomCommands = 0;
  uint8_t TwoWeapons = 0, EquipmentFixed = 0, AutoBattle = 0, StrongDefense = 0;
  int32_t BattleSetOverride = 0;

  std::vector<int32_t> SkillsBeforeChange;
  bool ClassChanged = false;
  std::vector<int32_t> ItemListIDs;
  std::vector<uint8_t> ItemListCounts;
  int32_t CurrentHand = 0;

  // Battle sprite: motion and timing (QGD_PlayerSprite.cpp)
  // Loads the pose strips of the hero's battler set and the strips of the weapons it holds.
  void LoadBattleGraphics();
  void InitBattle();
  void RefreshIdlePose() override;
  int32_t GetDrawOrder() const { return Y + 24; }
  // One battle frame: effects, row change, pose rules, the action's motion and strikes.
  void Update();
  void Draw(TVistrelBoard& board);
  void DrawAnimation(TVistrelBoard& board, TQorAnimationGraphic& graphic, int32_t animationId,
                     int frame);
  void SetPoseAnimation(int32_t animationId, int32_t mirror);
  bool IsPoseFinished();
  bool UsesAnimationPose() const;
  // The strikes of poses 1, 2 and 5; true when they are over.
  bool RunStrikes();
  void StrikeAttack();
  void StrikeSkill();
  void PlayWeaponAnimation(int32_t animationId);
  void RunAway();
  // The jump or run to the target; true on arrival.
  bool StepForward();
  // The way back home; true on arrival.
  bool StepBack();
  // Moves the hero by one row step when the requested row differs.
  void ChangeRow();
  // The cell of the current strip for the pose and its counter.
  void UpdateStripFrame(int32_t framePeriod);
  void SetProjectile(int i, int32_t tx, int32_t ty);
  // Moves the shots one frame toward their targets; true once the flight time is over.
  bool FlyProjectiles();
  // Takes the strikes and shot of the hand's weapon; false for hand 0 when the second hand
  // strikes instead.
  bool SelectHand(int hand);
  // The pose of the hero's battler set that the current battle pose shows.
  int32_t GetSetPose() const;
  // Which trail positions (newest first) show an afterimage this frame; then the trail shifts
  // and its newest position becomes the hero's.
  std::array<bool, 3> AdvanceTrail();

  // Sheet Facing * 32 + set pose: three 48x48 cells, the second half mirrored cell by cell.
  std::array<TVistrelSheet, 2 * BattlerPoseCount> PoseSheets;
  // Weapon, its mirror, projectile, its mirror: slot 0, then slot 1; three 64x64 cells each.
  std::array<TVistrelSheet, 8> WeaponSheets;
  int32_t StripFrame = 0;
  int32_t StrikesDone = 0, StrikesApplied = 0;
  int32_t ProjectileFrames = 20;
  std::array<int32_t, 8> ProjectileX{}, ProjectileY{};
  std::array<int32_t, 3> TrailX{}, TrailY{};
  int32_t MovementKind = 0, AfterimageKind = 0, StrikeCount = 0;
  uint8_t Ranged = 0;
  int32_t ProjectileArc = 0, ProjectileTarget = 0, ProjectileSpeed = 0;
  std::unique_ptr<TQorAnimationGraphic> PoseAnimation = std::make_unique<TQorAnimationGraphic>();
  int32_t PoseAnimationID = 0;
  int32_t PoseAnimationCounter = 0;
  uint8_t PoseAnimationPose = 0;
  // The battle command chosen this turn (-1 for an automatic action), and the combo an event
  // set: the command that repeats and how often.
  int32_t LastCommandID = 0;
  int32_t ComboCommandID = 0, ComboCount = 1;
  uint8_t AutomaticThisBattle = 0;
  int32_t TotalStrikes = 0;
  uint8_t GraphicsLoaded = 0;

protected:
  bool IsConditionHeldByEquipment(int32_t condition) const override;
  void AfterRecoverAll() override;

private:
  friend class TQorgPlayer;
  const TQorPlayerItem& Hero() const;
  // The item in slot CurrentHand when it is a weapon, else nullptr.
  const TQorItemItem* HandWeapon() const;
  // Whether a weapon in slot 0 or 1, or an armour item of slots 1 to 4, satisfies test.
  bool AnyWeapon(const std::function<bool(const TQorItemItem&)>& test) const;
  bool AnyArmour(const std::function<bool(const TQorItemItem&)>& test) const;
  // The hero's place in the party; 0 outside it.
  int PartyIndex() const;
  // The home position for party index k of n.
  void PlaceHome(int k, int n);
  // The hero's battler set; nullptr when it names none.
  const TQorAnimation2Item* BattleSet() const;
  const TQorBattleMyCharacterItem* SetPoseEntry() const;
  // The hero's battle-animation entry of the weapon in the slot; nullptr without one.
  const TQorCBADataItem* WeaponEntry(int slot) const;
  // The strike pose's weapon shows a battle animation instead of the body strip.
  bool IsAnimatedWeapon(int slot) const;
  void LoadWeaponStrips(int slot, const TQorAnimation2Item& set);
  void ApplyPoseRules();
  void RunActionMachine();
  void StartStriking();
  void StrikeWithSecondHand();
  void EndMotion(uint8_t returnPose);
  void AdvancePoseAnimation();
  // The weapon animation of the hand now striking.
  int32_t GetHandAnimation() const;
  int PoseAnimationFrames() const;
  void DrawStrip(TVistrelBoard& board, TVistrelSheet& sheet, int x, int y, int cell, int size);
  // The class when one is set, else nullptr: the hero's own record holds the curves.
  const TQorJobItem* CurveJob() const;
  const TQorItemItem* EquippedItem(int slot) const;
  bool FitsSlot(int slot, const TQorItemItem& item) const;
  int32_t BaseStat(int kind, int32_t modifier, int32_t TQorItemItem::*bonus, int32_t high) const;
  int32_t HandStat(int kind, int32_t battleBonus, int32_t modifier,
                   int32_t TQorItemItem::*bonus) const;
  void AddInflictedConditions(const TQorItemItem& item);
  void LearnOwnerSkills(int32_t above, int32_t upTo, bool showMessages);
  void CutToMaxima();
  int32_t* Modifier(int kind);
  // The value kept inside the modifier's limits: 9999 either way for max HP, 999 for the others.
  static int32_t ClampedModifier(int kind, int64_t value);

  // Save scratch: the 16-bit and 32-bit arrays as the file holds them.
  int32_t SkillCountField = 0;
  TByteBuffer SkillBytes;
  std::array<uint8_t, EquipSlotCount * 2> EquipmentBytes{};
  std::array<uint8_t, 28> CommandBytes{};
  int32_t ConditionCountField = 0;
  TByteBuffer ConditionBytes;
  bool ReadSkills = false, ReadEquipment = false, ReadCommands = false, ReadConditions = false;
};

// The roster: one hero state per database hero, and the battle animation played on heroes.
class TQorgPlayer : public TCatalogOf<TQorgPlayerItem> {
public:
  TQorgPlayer();
  void ResetHeroes();
  void LoadFromStream(TMemoryStream& stream) override;
  TQorgPlayerItem* GetByIndex(int index) const;
  TQorgPlayerItem* GetByID(int32_t id) const;

  // The party's battle services (QGD_PlayerBattle.cpp)
  // Places the party at battle start, after the troop has been chosen.
  void SetupBattle();
  void RefreshFacing();
  // Places the party again after a member joined during the battle.
  void Relayout();
  // target: a party index, -1 all heroes, -2 the whole screen.
  void ShowAnimation(int32_t animationId, int mirror, int target);
  void StopAnimation();
  // Each member's sprite, then the animation.
  void Update();
  void ResetTurnCounters();

  std::unique_ptr<TQorAnimationGraphic> AnimationGraphic = std::make_unique<TQorAnimationGraphic>();
  int32_t AnimationID = 0;
  int32_t AnimationTarget = 0;
  int32_t AnimationCounter = 0;
  bool AnimationRunning = false;
};

extern TLink<TQorgPlayer> QorgPlayer;

// The party's members or the troop's, in order.
std::vector<TQorgUnitItem*> GetBattleSide(bool party);
