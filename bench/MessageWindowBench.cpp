// A full message window of text: four lines typed at once and drawn onto the screen.
#include "graphics/GameWindows.h"

#include <benchmark/benchmark.h>

namespace {

// Answers the window's questions with fixed values and no game behind them, so each iteration
// meets the same state. FaceSheet may return null here because IsFaceShown answers false.
class TBenchHost : public TQorWindowHost {
public:
  TBenchHost() {
    Screen.SetSize(320, 240);
    // Graphic keeps a bare pointer to the Screen member, so the host has to stay at the same
    // address for as long as its windows draw.
    Graphic.Screen = &Screen;
    TVistrelSheet& system = Graphic.SystemSheet;
    // Gives the system sheet a repeatable pattern of palette indices from 1 to 255, leaving index
    // 0 out: x = 0, y = 0 gives 1, and x = 1, y = 0 gives 8.
    for (int y = 0; y < system.Height(); ++y)
      for (int x = 0; x < system.Width(); ++x)
        system.GetScanLine(y)[x] = static_cast<uint8_t>(1 + (x * 7 + y * 13) % 255);
    for (int i = 0; i < 256; ++i) system.SetPaletteEntry(i, i, 255 - i, i * 3);
    system.UpdatePalette();
  }
  TQorSystemGraphic& SystemGraphic() override { return Graphic; }
  TSceneCode SceneNumber() override { return scMenu; }
  bool SmallBattleWindows() override { return false; }
  bool TranslucentWindows() override { return false; }
  TInputButtons PressedButtons() override { return {}; }
  TInputButtons RepeatedButtons() override { return {}; }
  TInputButtons HeldButtons() override { return {ibShift}; }
  void PlaySystemSound(TSystemSoundKind) override {}
  bool IsTestPlay() override { return true; }
  int MessageTransparent() override { return 0; }
  int MessagePosition() override { return 2; }
  bool MessageAutoPosition() override { return false; }
  bool IsFaceShown() override { return false; }
  int FacePosition() override { return 0; }
  TVistrelSheet* FaceSheet() override { return nullptr; }
  int32_t GetVariable(int) override { return 0; }
  void SetVariable(int, int32_t) override {}
  int PartyMemberCount() override { return 0; }
  int PartyMemberId(int) override { return 0; }
  std::string HeroName(int) override { return "Hero"; }
  int32_t PartyGold() override { return 0; }
  std::string CurrencyWord() override { return "G"; }
  int PlayerScreenY() override { return 0; }

  TQorSystemGraphic Graphic;
  TVistrelBoard Screen;
};

void FullMessageWindow(benchmark::State& state) {
  TBenchHost host;
  // WindowHost is global while the host is a local variable, so the pointer is taken back before
  // this function returns.
  WindowHost = &host;
  // 24 full-width kana a line, and one line of half-width letters.
  std::string kana;
  // Each kana is two bytes, 0x82 and then 0xA0 to 0xB7, so the line is 48 bytes long.
  for (int i = 0; i < 24; ++i) kana += std::string{'\x82', static_cast<char>(0xA0 + i)};
  const std::string letters = "The quick brown fox jumps over the lazy dog, 0123456789!";
  TQorMessageWindow window;
  for (auto _ : state) {
    window.OpenMessage();
    window.AddLine(kana);
    window.AddLine(letters);
    window.AddLine(kana);
    window.AddLine(letters);
    window.Update();
    window.Draw();
    benchmark::DoNotOptimize(host.Screen.GetBits());
  }
  WindowHost = nullptr;
}

} // namespace

BENCHMARK(FullMessageWindow)->Unit(benchmark::kMicrosecond);
