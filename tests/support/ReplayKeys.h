// Key scripts for molven-replay, written one way: a TPlayScript, which gives the script's lines
// ("FRAME KEY down|up|tap") in the order its keys were added.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A key script for playing a game through. Two ways of timing a key, which can be mixed:
// - step by step from the cursor Frame: walking by whole tiles (a step takes 8 frames at the
//   party's speed), keys for windows, and the frames of shots and saves, each moving Frame on;
//   tapWait: the frames a tap waits for unless it says otherwise;
// - at frames given by hand (TapAt, Press, Presses, PressEach), which leave Frame alone.
class TPlayScript {
public:
  explicit TPlayScript(int frame = 0, int tapWait = 30) : Frame(frame), TapWait(tapWait) {}

  // ---- From the cursor.

  // The direction held until the n-th step has begun, then a few frames to settle.
  void Walk(const char* key, int tiles) {
    Line(Frame, key, "down");
    Line(Frame + 8 * tiles - 4, key, "up");
    Frame += 8 * tiles + 12;
  }
  // Each leg of a route walked in turn: its direction for its tiles.
  void Walk(std::initializer_list<std::pair<const char*, int>> route) {
    for (const auto& [key, tiles] : route) Walk(key, tiles);
  }
  void Tap(const char* key) { Tap(key, TapWait); }
  void Tap(const char* key, int wait) {
    Line(Frame, key, "tap");
    Frame += wait;
  }
  // Held for two frames, which moves a cursor by one entry.
  void Move(const char* key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Press(Frame, key);
      Frame += 8;
    }
    Frame += 4;
  }
  // Pressed, or let go, and kept so across the keys that follow; two frames on.
  void Down(const char* key) {
    Line(Frame, key, "down");
    Frame += 2;
  }
  void Up(const char* key) {
    Line(Frame, key, "up");
    Frame += 2;
  }
  void Wait(int frames) { Frame += frames; }
  // The frame of a shot once the picture has settled.
  int Shot() {
    Frame += 10;
    const int at = Frame;
    Frame += 2;
    return at;
  }
  // A shot kept in Shots under its name.
  void Shot(const std::string& name) { Shots[name] = Shot(); }

  // ---- At given frames.

  // Down at the frame and up at the next: seen pressed and held once, so a cursor steps.
  TPlayScript& TapAt(int frame, const std::string& key) {
    Line(frame, key, "tap");
    return *this;
  }
  // Down at the frame and up held frames later; two frames let the poller see the key pressed
  // and repeating once, which moves a cursor by one entry.
  TPlayScript& Press(int frame, const std::string& key, int held = 2) {
    Line(frame, key, "down");
    Line(frame + held, key, "up");
    return *this;
  }
  // Pairs "FRAME KEY FRAME KEY ..." (any white space between them), each key pressed as Press.
  TPlayScript& Presses(const std::string& framesAndKeys) {
    std::istringstream in(framesAndKeys);
    int frame = 0;
    std::string key;
    while (in >> frame >> key) Press(frame, key);
    return *this;
  }
  // Each key pressed as Press, the first at the frame and each next one spacing frames later;
  // gives the frame after the last.
  int PressEach(int frame, const std::vector<std::string>& keys, int spacing = 6) {
    for (const std::string& key : keys) {
      Press(frame, key);
      frame += spacing;
    }
    return frame;
  }

  int Frame;
  int TapWait;
  std::string Lines;
  std::map<std::string, int> Shots; // name to frame

private:
  void Line(int frame, const std::string& key, const char* action) {
    Lines += std::to_string(frame) + " " + key + " " + action + "\n";
  }
};

// The keys of the first script, then those of the second, each at its frame; the cursor the
// later of the two.
inline TPlayScript operator+(TPlayScript first, const TPlayScript& second) {
  first.Lines += second.Lines;
  first.Shots.insert(second.Shots.begin(), second.Shots.end());
  first.Frame = std::max(first.Frame, second.Frame);
  return first;
}

// New Game, chosen on the title that is up by frame 220.
inline TPlayScript TitleNewGame() {
  return TPlayScript().TapAt(220, "RETURN");
}
// Continue, chosen on the title that is up by frame 220, and the first slot of the list.
inline TPlayScript TitleContinue() {
  return TPlayScript().Press(220, "DOWN").TapAt(240, "RETURN").TapAt(300, "RETURN");
}
