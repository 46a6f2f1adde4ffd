/*
 * Builds a database in memory with values set in many tables, saves it to bytes and sends those
 * bytes through the data tool to JSON and back. The DB globals reach the tables of the database
 * object constructed first, so that object must exist before a table is filled and stay alive
 * until it is saved. The JSON is then searched for table names and for a few values in the form
 * the tool writes them: texts in UTF-8, byte arrays and scripts in hex.
 */
#include "data/DataBaseObj.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A database with something other than the defaults in every table of heroes, classes, items,
// skills, conditions, attributes, terrain, monsters, troops, animations and battle settings.
std::string SampleDataBase() {
  TQorDataBase db;
  DBStatus->Reset(3);
  DBStatus->GetByID(2)->Name = std::string("\x93\xc5"); // CP932
  DBStatus->GetByID(2)->Messages[2] = "falls ill";
  DBAttrib->Reset(2);
  DBAttrib->GetByID(2)->Rate[4] = -50;
  TQorPlayerItem* hero = DBPlayer->GetOrCreate(1);
  hero->Name = "Ann";
  hero->SetStatAtLevel(skAttack, 99, 999);
  hero->SetInitialEquipment(0, 2);
  hero->Learning.GetOrCreate(1)->SkillID = 2;
  hero->SetConditionRankCount(2);
  // Byte 0 keeps the 2 that the resize gave it, so the array reads 02 04 and is looked for as
  // "0204".
  hero->ConditionRanks.Bytes[1] = 4;
  hero->BattleCommands.Fill({1, 2, -1, -1, -1, -1, 9});
  TQorJobItem* job = DBJob->GetOrCreate(2);
  job->Name = "Mage";
  job->SetAttributeRankCount(2);
  job->AttributeRanks.Bytes[0] = 0;
  TQorSkillItem* skill = DBSkill->GetOrCreate(2);
  skill->Sound.FileName = "Up";
  skill->SetConditionCount(2);
  skill->Conditions.Bytes[1] = 1;
  skill->HeroAnimations.GetOrCreate(3)->Pose = 5;
  TQorItemItem* item = DBItem->GetOrCreate(2);
  item->Kind = ikWeapon;
  item->HeroUsable.SetCount(2, 1);
  // SetCount filled both bytes with 1; clearing the first gives 00 01, the "0001" the test looks
  // for.
  item->HeroUsable.Bytes[0] = 0;
  item->HeroAnimations.GetByID(1)->Ranged = 1;
  TQorMonsterItem* monster = DBMonster->GetOrCreate(1);
  monster->GraphicName = "Slime";
  monster->Actions.GetOrCreate(2)->Kind = 1;
  monster->SetConditionRankCount(1);
  monster->ConditionRanks.Bytes[0] = 3;
  TQorMonGroupItem* troop = DBMonGroup->GetOrCreate(1);
  troop->Members.GetOrCreate(1)->X = 100;
  troop->Terrains.SetCount(2, 1);
  troop->Terrains.Bytes[1] = 0;
  TQorBattleEventPageItem* page = troop->Pages.FindItem(1);
  page->Trigger.SetFlags(btTurn);
  TQorEventScriptLine* line = page->Script.GetLine(0);
  line->Code = 10110;
  // The script comes out as hex, so this text shows up in the JSON as 48656c6c6f and not as a
  // word.
  line->Text = "Hello";
  page->Script.Add(); // the end line
  TQorGroundItem* ground = DBGround->GetOrCreate(1);
  ground->StepSound.FileName = "Step";
  ground->LayoutAngle = 100;
  TQorAnimationItem* animation = DBAnimation->GetOrCreate(1);
  animation->Timings.GetOrCreate(1)->FlashRed = 3;
  animation->Frames.FindItem(2)->Cells.GetOrCreate(1)->Pattern = 7;
  TQorAnimation2Item* set = DBAnimation2->GetOrCreate(1);
  set->Poses.GetByIndex(2)->FileName = "Hero";
  set->Weapons.GetByIndex(0)->Row = 2;
  DBBattle->DefeatContinues = 1;
  DBBattle->Commands.GetOrCreate(2)->Name = "Run";
  TMemoryStream s;
  db.SaveToStream(s);
  return s.Bytes();
}

} // namespace

TEST(MolvenDataTables, EveryTableRoundTripsThroughJson) {
  TTempFolder temp;
  std::string original = SampleDataBase();
  std::string json = RoundTripThroughJson(temp, original);
  for (const char* expected :
       {"\"DBPlayer\": [", "\"DBJob\": [", "\"DBSkill\": [", "\"DBItem\": [", "\"DBMonster\": [",
        "\"DBMonGroup\": [", "\"DBGround\": [", "\"DBAttrib\": [", "\"DBStatus\": [",
        "\"DBAnimation\": [", "\"DBAnimation2\": [", "\"DBBattle\": {",
        "\"Name\": \"\xe6\xaf\x92\"", "\"ConditionRanks\": \"0204\"", "\"HeroUsable\": \"0001\"",
        "\"Idle Stance\"", "48656c6c6f"})
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
}
