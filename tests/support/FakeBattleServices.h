// The battle scene's services for tests: settable answers and a log of what was asked.
// Stands in as BattleServices for the one installed before it while it lives.
#pragma once

#include "state/QGD_Player.h"
#include "state/QGD_Unit.h"
#include "state/SceneServices.h"

#include <array>
#include <string>
#include <vector>

// Answers battle queries from public fields that a test sets beforehand, and writes the requested
// actions to Log as short texts in call order. Nothing is simulated: an attack or a skill leaves
// only its entry. The setters change the same fields the getters read, so a test can also check
// what the code under test stored. Construction installs the object and remembers the one before
// it, so fakes can nest if they are destroyed in reverse order.
class TFakeBattleServices : public TBattleServices {
public:
  TFakeBattleServices() : Previous(BattleServices.IfInstalled()) { BattleServices = this; }
  ~TFakeBattleServices() override {
    // Restores the earlier services only while this object is still the installed one, so a
    // replacement installed later stays in place.
    if (BattleServices.IfInstalled() == this) BattleServices = Previous;
  }
  // The installed pointer and the destructor's check both depend on this object's address, so it
  // cannot be copied.
  TFakeBattleServices(const TFakeBattleServices&) = delete;
  TFakeBattleServices& operator=(const TFakeBattleServices&) = delete;

  bool MonstersMayAct() override { return MayAct; }
  void SetMonstersMayAct(bool value) override { MayAct = value; }
  void SetEscapeChance(int32_t percent) override { EscapeChance = percent; }
  void SetEventsMayRun(bool value) override { EventsMayRun = value; }
  bool IsPartyAuto() override { return PartyAuto; }
  bool HasStarted() override { return Started; }
  int32_t GetEndPhase() override { return EndPhase; }
  uint8_t GetLastTargetKind() override { return LastTargetKind; }
  int32_t GetLastTargetIndex() override { return LastTargetIndex; }
  int32_t GetLastActorId() override { return LastActorId; }

  int32_t GetReadyHero(int slot) const override {
    // A slot outside 0 to 4 reads as -1, the same as an empty one.
    return slot >= 0 && slot < static_cast<int>(ReadyQueue.size())
               ? ReadyQueue[static_cast<size_t>(slot)]
               : -1;
  }
  void SetReadyHero(int slot, int32_t partyIndex) override {
    // The last slot is not writable here: slots 0 to 3 are stored, while slot 4 and beyond are
    // ignored, so slot 4 keeps its -1 unless a test writes the array itself.
    if (slot >= 0 && slot < static_cast<int>(ReadyQueue.size()) - 1)
      ReadyQueue[static_cast<size_t>(slot)] = partyIndex;
  }
  void ReopenStatusWindow() override { Log.push_back("status"); }
  void LoadBackdrop() override { Log.push_back("backdrop"); }
  void AbortBattle() override { Log.push_back("abort"); }
  void ExecuteEscape(TQorgUnitItem& unit) override {
    Log.push_back("escape " + std::to_string(unit.ID));
  }
  void RunBattleEvents(TQorgUnitItem* unit, int32_t timing) override {
    // A null unit is logged as 0, so "events 0 2" means timing 2 with no unit.
    Log.push_back("events " + std::to_string(unit != nullptr ? unit->ID : 0) + " " +
                  std::to_string(timing));
  }
  void FadeOut(int32_t step) override { Log.push_back("fade out " + std::to_string(step)); }
  void EraseBattleScreen(int32_t transition) override {
    Log.push_back("erase " + std::to_string(transition));
  }
  void ShowBattleScreen(int32_t transition) override {
    Log.push_back("show " + std::to_string(transition));
  }

  void HeroAttackTarget(TQorgPlayerItem& hero, TQorgUnitItem& target) override {
    Log.push_back("attack " + std::to_string(hero.ID) + " " + std::to_string(target.ID));
  }
  void PlaySkillAnimation(TQorgPlayerItem& hero) override {
    Log.push_back("skill animation " + std::to_string(hero.ID));
  }
  bool CheckSkillReflection(TQorgPlayerItem& hero) override {
    Log.push_back("reflection? " + std::to_string(hero.ID));
    return Reflects;
  }
  void ApplySkillToTargets(TQorgPlayerItem& hero) override {
    Log.push_back("skill " + std::to_string(hero.ID));
  }
  bool RetargetAction(TQorgUnitItem& unit) override {
    Log.push_back("retarget " + std::to_string(unit.ID));
    // The answer is whatever the test chose; the unit's target is not changed.
    return TargetAlive;
  }

  std::array<int32_t, 5> ReadyQueue{-1, -1, -1, -1, -1};
  bool MayAct = true;
  int32_t EscapeChance = 0;
  bool EventsMayRun = true;
  bool PartyAuto = false;
  bool Started = true;
  int32_t EndPhase = 0;
  uint8_t LastTargetKind = 0;
  int32_t LastTargetIndex = -1;
  int32_t LastActorId = 0;
  bool Reflects = false;
  bool TargetAlive = true;
  std::vector<std::string> Log;

private:
  TBattleServices* Previous;
};
