// A window host for tests: fixed state, scripted buttons, a log of system sounds.
#pragma once

#include "graphics/GameWindows.h"
#include "support/TestSystemImage.h"

#include <map>
#include <stdexcept>
#include <vector>

// Gives window code its settings, input and party data from public fields, read afresh at each
// call. Reading the buttons does not clear them, so a press lasts until the test changes the
// field. What the windows do comes back through Sounds, in the order played, and through
// Variables. Hosts nest like a stack: each remembers the one installed before it, so they should
// be destroyed in the opposite order.
class TFakeWindowHost : public TQorWindowHost {
public:
  // Stands in for the host installed before it (the game state's) until it goes.
  TFakeWindowHost() : Previous(WindowHost.IfInstalled()) {
    // The board gets its size before the host is installed, so nobody can reach it through
    // WindowHost unsized.
    Test.Screen.SetSize(320, 240);
    WindowHost = this;
  }
  ~TFakeWindowHost() override {
    // Acts only while this host is still the installed one, so a host installed later is not
    // displaced. Previous may be null and is not owned here; it has to outlive this object.
    if (WindowHost.IfInstalled() == this) WindowHost = Previous;
  }

  TQorSystemGraphic& SystemGraphic() override { return Test.Graphic; }
  TSceneCode SceneNumber() override { return Scene; }
  bool SmallBattleWindows() override { return Small; }
  bool TranslucentWindows() override { return Translucent; }
  TInputButtons PressedButtons() override { return Pressed; }
  TInputButtons RepeatedButtons() override { return Repeated; }
  TInputButtons HeldButtons() override { return Held; }
  void PlaySystemSound(TSystemSoundKind kind) override { Sounds.push_back(kind); }
  bool IsTestPlay() override { return TestPlay; }
  int MessageTransparent() override { return Transparent; }
  int MessagePosition() override { return Position; }
  bool MessageAutoPosition() override { return AutoPosition; }
  bool IsFaceShown() override { return FaceShown; }
  int FacePosition() override { return FaceRight ? 1 : 0; }
  TVistrelSheet* FaceSheet() override { return &Face; }
  int32_t GetVariable(int id) override {
    auto found = Variables.find(id);
    // A variable never set reads as 0, and find adds no entry, so Variables keeps just the ids
    // that were written.
    return found == Variables.end() ? 0 : found->second;
  }
  void SetVariable(int id, int32_t value) override { Variables[id] = value; }
  int PartyMemberCount() override { return static_cast<int>(Party.size()); }
  int PartyMemberId(int index) override { return Party.at(index); }
  std::string HeroName(int heroId) override {
    // Ids 1 to 9 have names, whether or not they are in Party; 0 or 10 raises. The default party
    // gives "Hero3".
    if (heroId < 1 || heroId > 9) throw Exception("no hero " + std::to_string(heroId));
    return "Hero" + std::to_string(heroId);
  }
  int32_t PartyGold() override { return Gold; }
  std::string CurrencyWord() override { return "G"; }
  int PlayerScreenY() override { return FeetY; }

  TVistrelBoard& Screen() { return Test.Screen; }

  TTestSystemGraphic Test;
  TVistrelSheet Face;
  TSceneCode Scene = scField;
  bool Small = false, Translucent = false, TestPlay = false, AutoPosition = false;
  bool FaceShown = false, FaceRight = false;
  int Transparent = 0, Position = 2, FeetY = 0;
  int32_t Gold = 0;
  TInputButtons Pressed, Repeated, Held;
  std::vector<TSystemSoundKind> Sounds;
  std::map<int, int32_t> Variables;
  std::vector<int> Party{3};

private:
  TQorWindowHost* Previous;
};
