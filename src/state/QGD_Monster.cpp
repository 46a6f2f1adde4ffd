/*
 * Runs the enemy side of a battle, from building the troop to choosing actions and drawing.
 * SetupBattle creates the members from a troop record, loads their images, then places them, since
 * the placement needs the image sizes. Stats are read from the database record under MonsterID at
 * each call, while HP, SP, gauge and timers live in the member. ChooseAction fills Action and
 * leaves carrying it out to others; it looks at the party and, through the global QorgMonster, at
 * the whole troop. Update advances each member's timers and one battle animation shared by the
 * troop.
 */
#include "state/QGD_Monster.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Animation.h"
#include "data/QD_Battle.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Skill.h"
#include "data/RuntimeData.h"
#include "platform/Random.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

TLink<TQorgMonster> QorgMonster("QorgMonster");

namespace {

std::unique_ptr<TVistrelSheet> NewMonsterSheet() {
  auto sheet = std::make_unique<TVistrelSheet>();
  sheet->AutoSize = true;
  sheet->Transparent = true;
  return sheet;
}

bool IsPartyHeroAlive(int index) {
  return QorgPartyInfo->GetMember(index)->IsAlive();
}

// Draws again until a living member comes up, which gives each living hero the same chance. With
// no members at all it returns 0 before R is asked for a number.
int RandomHeroIndex() {
  const int size = QorgPartyInfo->MemberCount;
  bool anyAlive = false;
  for (int i = 0; i < size; ++i) anyAlive = anyAlive || IsPartyHeroAlive(i);
  // The battle ends before anyone chooses against a fallen party; never loop on one.
  if (!anyAlive) return 0;
  int index;
  do {
    index = R(size);
  } while (!IsPartyHeroAlive(index));
  return index;
}

} // namespace

// Members

TQorgMonsterItem::TQorgMonsterItem(int32_t id) : TQorgUnitItem(id) {
  // The qualified name fixes which Clear runs: while a constructor is at work, a virtual call does
  // not reach a further derived class.
  TQorgMonsterItem::Clear();
}

void TQorgMonsterItem::Clear() {
  TQorgUnitItem::Clear();
  MonsterID = 0;
  HP = 0;
  SP = 0;
  Gauge = 0;
  BlinkTimer = 0;
  // Empty sheets rather than null pointers, because placement, drawing and animation read the
  // sheet size without a check.
  Sheet = NewMonsterSheet();
  MirroredSheet = NewMonsterSheet();
  FlashStrength = 0;
  FlashFrames = 0;
  JobOverride = 0;
  // A random phase for the flying bob.
  PoseCounter = R(64);
}

// Looked up on each call, so changing MonsterID switches all base stats at once. The result is
// dereferenced directly: MonsterID must name a record before a stat is asked for.
const TQorMonsterItem& TQorgMonsterItem::Record() const {
  return *DBMonster->GetByID(MonsterID);
}

std::string TQorgMonsterItem::GetName() const {
  return Record().Name;
}
int32_t TQorgMonsterItem::GetMaxHP() const {
  return Record().MaxHP;
}
int32_t TQorgMonsterItem::GetMaxSP() const {
  return Record().MaxSP;
}
int32_t TQorgMonsterItem::GetBaseAttack() const {
  return Record().Attack;
}
int32_t TQorgMonsterItem::GetBaseDefense() const {
  return Record().Defense;
}
int32_t TQorgMonsterItem::GetBaseSpirit() const {
  return Record().Spirit;
}
int32_t TQorgMonsterItem::GetBaseAgility() const {
  return Record().Agility;
}

int32_t TQorgMonsterItem::GetAttributeRank(int32_t attribute) const {
  return Record().GetAttributeRank(attribute);
}

int32_t TQorgMonsterItem::GetConditionRank(int32_t condition) const {
  return Record().GetConditionRank(condition);
}

// A percentage: a divisor of 30 gives about 3.3. Monsters without the critical flag get 0 and
// their divisor is not read.
double TQorgMonsterItem::GetCriticalChance() const {
  const TQorMonsterItem& m = Record();
  return m.CriticalHits != 0 ? 100.0 / m.GetCriticalDivisor() : 0.0;
}

int32_t TQorgMonsterItem::GetHitRate() const {
  return Record().MissesOften != 0 ? 70 : 90;
}

// The pointer form of dynamic_cast yields null for a unit of another class, so the class alone
// decides the side.
bool TQorgMonsterItem::IsSameSide(const TQorgUnitItem& other) const {
  return dynamic_cast<const TQorgMonsterItem*>(&other) != nullptr;
}

// Fresh sheets come first, so a monster without an image file ends up with empty ones and not with
// the picture of its former MonsterID.
void TQorgMonsterItem::LoadImages() {
  const TQorMonsterItem& m = Record();
  Sheet = NewMonsterSheet();
  MirroredSheet = NewMonsterSheet();
  const std::string fileName = FindResourceFile(m.GraphicName, "Monster", ImageExtensions);
  if (fileName.empty()) return;
  Sheet->LoadFromFile(fileName, false);
  MirroredSheet->LoadFromFile(fileName, false);
  Sheet->RotateHue(m.Hue);
  MirroredSheet->RotateHue(m.Hue);
  MirroredSheet->Mirror();
}

// The order matters: Clear sets MonsterID to 0, and the maximum values and the image both come
// from the record that MonsterID selects.
void TQorgMonsterItem::Setup(int32_t monsterId) {
  Clear();
  MonsterID = monsterId;
  HP = GetMaxHP();
  SP = GetMaxSP();
  LoadImages();
}

int32_t TQorgMonsterItem::GetExp() const {
  return Record().Exp;
}
int32_t TQorgMonsterItem::GetGold() const {
  return Record().Gold;
}
int32_t TQorgMonsterItem::GetDropItem() const {
  return Record().DropItem;
}
int32_t TQorgMonsterItem::GetDropChance() const {
  return Record().DropChance;
}

// Y is the image's centre, so this is its bottom edge: Y 100 with height 48 gives 124. The extra
// 1000 lifts a self-destructing monster far above ordinary field positions.
int32_t TQorgMonsterItem::GetDrawOrder() const {
  return Y + Sheet->Height() / 2 + (SelfDestructTimer > 0 ? 1000 : 0);
}

void TQorgMonsterItem::Update() {
  UpdateEffects();
  if (BlinkTimer > 0) --BlinkTimer;
  if (CollapseTimer > 0) --CollapseTimer;
  if (SelfDestructTimer > 0) --SelfDestructTimer;
  if (PopupTimer > 0) PopupTimer -= 4;
  ++PoseCounter;
}

void TQorgMonsterItem::Draw(TVistrelBoard& board) {
  // HP 0 alone does not hide the monster; it stays visible until the collapse fade has run out.
  if (HP == 0 && CollapseTimer == 0) return;
  // Hidden while the timer's last digit is 5 to 9, shown at 0 to 4, so it flickers in spans of
  // five updates and ends visible at 0.
  if (BlinkTimer % 10 >= 5) return;
  const TQorMonsterItem& m = Record();
  int opacity = 255;
  // The fade follows the remaining time: 30 left in a collapse gives 210, 20 left in a
  // self-destruction gives 240. Collapse wins if both timers run.
  if (CollapseTimer > 0)
    opacity = 7 * CollapseTimer;
  else if (SelfDestructTimer > 0)
    opacity = 12 * SelfDestructTimer;
  // Scales whatever fade is in effect: 255 becomes 160, and 210 becomes 131 after integer
  // division.
  if (m.Transparent != 0) opacity = opacity * 160 / 255;
  const TScreenLook screen = QorgScreen->GetLook();
  const int strength = RoundEven(FlashStrength);
  // Both sheets get the same look, so a change of facing shows no outdated colours.
  for (TVistrelSheet* sheet : {Sheet.get(), MirroredSheet.get()}) {
    sheet->Opacity = opacity;
    sheet->ColorControl1.SetFlash(FlashRed, FlashGreen, FlashBlue, strength, true);
    sheet->ColorControl2.SetToneAndFlash(screen.ToneRed, screen.ToneGreen, screen.ToneBlue,
                                         screen.ToneSaturation, screen.FlashRed, screen.FlashGreen,
                                         screen.FlashBlue, screen.FlashStrength, true);
  }
  // Grows as the timer falls: 1.0 at 20, 1.5 at 10, 1.95 at 1.
  const double zoom = SelfDestructTimer > 0 ? 1 + (20 - SelfDestructTimer) / 20.0 : 1.0;
  const int bob = m.Flying != 0 ? static_cast<int>(std::trunc(Sin256(PoseCounter % 256) * 4)) : 0;
  TVistrelSheet& sheet = Facing == 0 ? *Sheet : *MirroredSheet;
  board.ZoomDraw(screen.ShakeX + X + ShakeOffsetX, screen.ShakeY + Y + ShakeOffsetY + bob, sheet,
                 sheet.GetBoundsRect(), sheet.Width() / 2, sheet.Height() / 2, zoom);
}

// Position 0 aims at the image's top edge, 2 at its bottom edge, other values at its centre. With
// Y 100 and height 48 that is 76, 124 or 100.
void TQorgMonsterItem::DrawAnimation(TVistrelBoard& board, TQorAnimationGraphic& renderer,
                                     int32_t animationId, int frame) {
  const TQorAnimationItem* animation = DBAnimation->GetByID(animationId);
  const int half = Sheet->Height() / 2;
  int y = Y;
  if (animation->Position == 0)
    y = Y - half;
  else if (animation->Position == 2)
    y = Y + half;
  renderer.DrawFrame(board, X, y, frame, animation->LargeCells != 0);
}

// HP and SP are capped, not refilled: 80 HP stays 80 under a maximum of 200 and drops to 50 under
// one of 50. MonsterID must change first, as the caps come from the new record. Position, gauge
// and timers carry over.
void TQorgMonsterItem::Transform(int32_t monsterId) {
  MonsterID = monsterId;
  HP = std::min(HP, GetMaxHP());
  SP = std::min(SP, GetMaxSP());
  LoadImages();
  StartFlash(31, 31, 31, 31, 20);
}

// Facing 0 draws the plain sheet, other values the mirrored one. In the surround conditions k
// alternates the result: 1, 0, 1. Otherwise one present hero decides: level with or right of the
// monster gives 0, or, in a back attack, level or left gives 1. If no hero qualifies, the opposite
// value is returned.
int TQorgMonsterItem::GetBattleFacing(int condition, int k) const {
  if (condition == bcPartySurrounds || condition == bcPartySurrounded) return (k + 1) % 2;
  const bool backAttack = condition == bcBackAttack;
  for (int i = 0; i < QorgPartyInfo->MemberCount; ++i) {
    const TQorgUnitItem* hero = QorgPartyInfo->GetMember(i);
    if (hero->Present == 0) continue;
    if (backAttack ? hero->X <= X : hero->X >= X) return backAttack ? 1 : 0;
  }
  return backAttack ? 0 : 1;
}

void TQorgMonsterItem::TargetRandomHero() {
  Action.Target = atOneHero;
  Action.TargetIndex = RandomHeroIndex();
}

bool TQorgMonsterItem::IsEffectiveOnTroop(int32_t skill) const {
  for (int i = 0; i < QorgMonster->GetCount(); ++i)
    if (QorgMonster->GetItem(i)->IsSkillEffective(skill)) return true;
  return false;
}

// Forced attacks come first, then a weighted draw among the record's acts whose conditions hold.
// Because of the Reset, each early return before a choice leaves an empty action.
void TQorgMonsterItem::ChooseAction() {
  Action.Reset();
  if (!CanAct()) return;
  if (AttacksOpponentsAtRandom() || Charged != 0) {
    Action.Kind = akBasic;
    Action.BasicAction = baAttack;
    TargetRandomHero();
    return;
  }
  if (AttacksAlliesAtRandom()) {
    Action.Kind = akBasic;
    Action.BasicAction = baAttack;
    Action.Target = atOneMonster;
    Action.TargetIndex = R(QorgMonster->GetCount());
    return;
  }

  const TQorMonsterAct& actions = Record().Actions;
  const int count = actions.GetCount();
  // Runs parallel to the act list; a weight of 0 means the act cannot be chosen.
  std::vector<int32_t> weights(count, 0);
  int32_t best = 0;
  auto within = [](int32_t v, const TQorMonsterActItem& a) {
    return v >= a.ConditionA && v <= a.ConditionB;
  };
  for (int i = 0; i < count; ++i) {
    const TQorMonsterActItem& a = *actions.GetItem(i);
    bool holds = false;
    switch (a.ConditionType) {
    case 0:
      holds = true;
      break;
    case 1:
      holds = QorgSystem->GetSwitch(a.ConditionSwitch) != 0;
      break;
    case 2:
      holds = QorgPartyInfo->IsTurnMatching(a.ConditionA, a.ConditionB);
      break;
    case 3:
      holds = within(QorgMonster->CountAlive(), a);
      break;
    case 4:
      // The first test guards the division. The percentage is cut to a whole number, so 50 of 120
      // HP counts as 41, and both ends of the range are included.
      holds = GetMaxHP() > 0 && within(HP * 100 / GetMaxHP(), a);
      break;
    case 5:
      holds = GetMaxSP() > 0 && within(SP * 100 / GetMaxSP(), a);
      break;
    case 6:
      holds = within(QorgPartyInfo->GetAverageLevel(), a);
      break;
    case 7:
      holds = within(QorgPartyInfo->GetFatigue(), a);
      break;
    default:
      break;
    }
    // Tested before the best rating is taken, so a skill that cannot be used does not push weaker
    // acts out of the draw.
    if (holds && a.Kind == akSkill) holds = CanUseSkill(a.SkillID);
    if (holds) {
      weights[i] = a.Rating;
      best = std::max(best, a.Rating);
    }
  }
  if (best == 0) return;

  int64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    int32_t& w = weights[i];
    // Keeps acts rated less than 10 below the best: with a best of 50, ratings 50, 45 and 40 weigh
    // 10, 5 and 0. The test for w > 0 matters when best is under 10, where an excluded act would
    // otherwise gain weight.
    if (w > 0) w = std::max(0, w + 10 - best);
    const TQorMonsterActItem& a = *actions.GetItem(i);
    if (w > 0 && a.Kind == akSkill) {
      const TQorSkillItem* skill = DBSkill->GetByID(a.SkillID);
      if (skill->IsNormalSkill()) {
        // Supporting skills that would help nobody drop out here. The best rating stays as it was,
        // so the remaining weights do not rise.
        if (skill->Scope == scpUser && !IsSkillEffective(a.SkillID))
          w = 0;
        else if ((skill->Scope == scpOneAlly || skill->Scope == scpAllAllies) &&
                 !IsEffectiveOnTroop(a.SkillID))
          w = 0;
      }
    }
    sum += w;
  }
  // The filter above may have removed each candidate, and the draw below needs a positive sum.
  if (sum <= 0) return;

  int64_t r = R(static_cast<int>(sum));
  int chosen = 0;
  // Walks the weights until r falls inside one. With weights 10, 0, 5 and r = 12, r becomes 2,
  // passes the zero and stops at the third act. Since r starts below the sum, the walk ends within
  // the list.
  while (r >= weights[chosen]) {
    r -= weights[chosen];
    ++chosen;
  }
  const TQorMonsterActItem& a = *actions.GetItem(chosen);
  Action.Kind = a.Kind;
  if (a.Kind == akBasic) {
    Action.BasicAction = a.BasicAction;
    if (a.BasicAction == baAttack || a.BasicAction == baDoubleAttack)
      TargetRandomHero();
    else if (a.BasicAction == baSelfDestruct)
      Action.Target = atAllHeroes;
  } else if (a.Kind == akSkill) {
    Action.SkillID = a.SkillID;
    const TQorSkillItem* skill = DBSkill->GetByID(a.SkillID);
    if (skill->IsNormalSkill()) {
      switch (skill->Scope) {
      case scpOneEnemy:
        TargetRandomHero();
        break;
      case scpAllEnemies:
        Action.Target = atAllHeroes;
        break;
      case scpUser:
        Action.Target = atOneMonster;
        // SetupBattle numbers members from 1, while target indexes start at 0.
        Action.TargetIndex = ID - 1;
        break;
      case scpOneAlly: {
        Action.Target = atOneMonster;
        Action.TargetIndex = 0;
        // Random tries keep the choice even among members the skill would help. The cap bounds the
        // loop, and index 0 stands if no try succeeds.
        for (int tries = 0; tries < 100; ++tries) {
          const int index = R(QorgMonster->GetCount());
          if (QorgMonster->GetItem(index)->IsSkillEffective(a.SkillID)) {
            Action.TargetIndex = index;
            break;
          }
        }
        break;
      }
      case scpAllAllies:
        Action.Target = atAllMonsters;
        break;
      default:
        break;
      }
    }
  } else if (a.Kind == akTransform) {
    Action.TransformID = a.TransformID;
  }
  // Applies to each kind of act. The switches are just noted in the action here, not set.
  if (a.SetSwitchOn != 0) Action.SwitchOnID = a.SwitchOnID;
  if (a.SetSwitchOff != 0) Action.SwitchOffID = a.SwitchOffID;
}

// Troop

TQorgMonster::TQorgMonster() : Renderer(std::make_unique<TQorAnimationGraphic>()) {
  // Clear uses Renderer, so it has to exist before this body runs.
  Clear();
}

void TQorgMonster::Clear() {
  TCatalog::Clear();
  TroopID = 0;
  Renderer->Clear();
  AnimationID = 0;
  AnimationTarget = 0;
  AnimationCounter = 0;
  AnimationRunning = false;
}

TQorgMonsterItem* TQorgMonster::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SMonsterNotFound);
}

void TQorgMonster::SetupBattle(int32_t troopId) {
  // The base Clear empties the member list but leaves the animation state alone.
  TCatalog::Clear();
  TroopID = troopId;
  const TQorMonGroupItem* troop = DBMonGroup->GetByID(troopId);
  const int count = troop->Members.GetCount();
  int present = 0;
  // A pass of its own, because the placement below needs the final number of present members.
  for (int i = 0; i < count; ++i) {
    const TQorMonGroupMonsterItem& source = *troop->Members.GetItem(i);
    TQorgMonsterItem* member = GetOrCreate(i + 1);
    member->Setup(source.MonsterID);
    member->Present = source.Hidden != 0 ? 0 : 1;
    // The first visible member is exempt, so chance cannot empty the field. Each later one stays
    // with 9 chances in 15, or 60 percent.
    if (troop->RandomMembers != 0 && present > 0 && member->Present != 0)
      member->Present = R(15) < 9 ? 1 : 0;
    if (member->Present != 0) ++present;
  }

  // Written back, so that the heroes' placement and the damage rows agree with the troop's.
  int32_t& condition = BattleSetup.BattleCondition;
  const bool autoLayout = DBBattle->AutoLayout != 0;
  // A surround needs automatic layout and at least two units on the side being split up: heroes
  // here, present monsters in the next case. A lone monster thus turns bcPartySurrounded into
  // bcBackAttack.
  if (condition == bcPartySurrounds && !(autoLayout && QorgPartyInfo->MemberCount >= 2))
    condition = bcPartyFirst;
  else if (condition == bcPartySurrounded && !(autoLayout && present >= 2))
    condition = bcBackAttack;
  const int formation = BattleSetup.Formation;
  const int terrain = BattleSetup.TerrainId;

  int k = 0;
  for (int i = 0; i < count; ++i) {
    const TQorMonGroupMonsterItem& source = *troop->Members.GetItem(i);
    TQorgMonsterItem& member = *GetItem(i);
    const int h = member.Sheet->Height() / 2;
    if (troop->AutoLayout != 0 || condition == bcPartySurrounds || condition == bcPartySurrounded) {
      const int n = member.Present != 0 ? present : count;
      member.X = DBBattle->GetMonsterBattleX(condition, formation, terrain, n, k,
                                             member.Sheet->Width() / 2);
      // The layout's y is taken as the foot line; subtracting half the height turns it into the
      // centre that Y stores.
      member.Y = DBBattle->GetMonsterBattleY(condition, formation, terrain, n, k) - h;
    } else {
      // A back attack mirrors the position across the 320 pixel width: 80 becomes 240.
      member.X = condition == bcBackAttack ? 320 - source.X : source.X;
      member.Y = source.Y;
    }
    // An image taller than the field sits with its top edge at the screen's top.
    member.Y = std::clamp(member.Y, h, std::max(h, 230 - h));
    member.Facing = DBBattle->GetMonsterFacing(condition, k);
    member.Gauge = 0;
    if (member.Present != 0) {
      switch (condition) {
      case bcNormal:
        // Outside the cases listed here the gauge stays at the 0 set above.
        member.Gauge = BattleSetup.FirstStrike ? 0 : FullGauge / 2;
        break;
      case bcBackAttack:
      case bcPartySurrounded:
        member.Gauge = FullGauge;
        break;
      default:
        break;
      }
      // Counts present members alone, so hidden ones leave no gap in the layout or in the
      // alternating facing.
      ++k;
    }
  }
}

void TQorgMonster::RefreshFacing() {
  const int condition = BattleSetup.BattleCondition;
  int k = 0;
  for (int i = 0; i < GetCount(); ++i) {
    TQorgMonsterItem& member = *GetItem(i);
    member.Facing = member.GetBattleFacing(condition, k);
    if (member.Present != 0) ++k;
  }
}

// Restarts the counter, replacing an animation still in progress. Id 0 stands for a short pause
// without a picture, which Update times itself.
void TQorgMonster::ShowAnimation(int32_t animationId, int mirror, int target) {
  AnimationID = animationId;
  AnimationTarget = target;
  AnimationCounter = 0;
  if (animationId == 0)
    Renderer->Clear();
  else
    Renderer->SetAnimation(DBAnimation->GetByID(animationId), mirror, target == -2);
  AnimationRunning = true;
}

// Counts all members, fallen and hidden included. The wide sum avoids overflow, and the result is
// not 0: agilities 1 and 0 average to 0, which becomes 1.
int32_t TQorgMonster::GetAverageAgility() const {
  if (GetCount() == 0) return 1;
  int64_t sum = 0;
  for (int i = 0; i < GetCount(); ++i) sum += GetItem(i)->GetAgility();
  const int64_t average = sum / GetCount();
  return average == 0 ? 1 : static_cast<int32_t>(average);
}

int TQorgMonster::CountAlive() const {
  int n = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (GetItem(i)->IsAlive()) ++n;
  return n;
}

void TQorgMonster::ResetTurnCounters() {
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->TurnCount = 0;
}

void TQorgMonster::Update() {
  // Member timers advance even when no animation is running.
  for (int i = 0; i < GetCount(); ++i) GetItem(i)->Update();
  if (!AnimationRunning) return;
  ++AnimationCounter;
  if (AnimationID == 0) {
    // A pause with the attack sound.
    if (AnimationCounter == 1) QorgSystem->PlaySound(QorgSystem->GetMonsterAttackSound());
    // The counter rises before this test, so the pause ends on the twentieth update.
    if (AnimationCounter >= 20) AnimationRunning = false;
    return;
  }
  // Borrowed pointers in list order, gathered anew at each step; the catalog keeps the members.
  std::vector<TQorgUnitItem*> members;
  for (int i = 0; i < GetCount(); ++i) members.push_back(GetItem(i));
  AnimationRunning = StepBattleAnimation(*Renderer, AnimationCounter, AnimationTarget, members);
}
