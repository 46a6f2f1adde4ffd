/*
 * Plays small hand-built songs through TMidiPlayer and compares the messages that reach the
 * recording output, with their times, against exact lists. Advance moves the headless clock, and
 * the log grows until Take empties it. After Play, start-up messages go out until 130 ms and song
 * events follow from 141 ms, so many tests drop records up to 140 ms. At one tick per millisecond,
 * tick t sounds at 140 + t minus the start position. Other tests cover broken files, event limits,
 * tempo arithmetic and a missing output.
 */
#include "media/MidiPlay.h"

#include "AudioTestSupport.h"
#include "support/SharedData.h"

#include <algorithm>
#include <map>

using namespace audiotest;

namespace {

class MidiPlay : public TAudioTest {
protected:
  // Division 500 at the default tempo: one tick per millisecond.
  std::string Write(const std::string& bytes) { return Temp.Write("song.mid", bytes); }

  // Picks the records of the half-open time span from..to and keeps their order.
  std::vector<TMidiRecord> Between(const std::vector<TMidiRecord>& log, uint32_t from,
                                   uint32_t to) {
    std::vector<TMidiRecord> part;
    for (const auto& r : log)
      if (r.Ms >= from && r.Ms < to) part.push_back(r);
    return part;
  }

  // Builds the same message for the 16 channels in channel order. The channel is added to the
  // status byte, so its low four bits must be 0: B0 gives B0 to BF.
  static std::vector<TMidiRecord> OnAllChannels(uint32_t ms, int status, int data1, int data2) {
    std::vector<TMidiRecord> records;
    for (int c = 0; c < 16; ++c) {
      uint8_t bytes[3] = {uint8_t(status + c), uint8_t(data1), uint8_t(data2)};
      records.push_back({ms, Hex(bytes, 3)});
    }
    return records;
  }
};

// Program change and volume at 0, a note and the loop point at 1000, note off at 1500, end at
// 2000.
std::string LoopingSong() {
  // B0 6F is controller 111, the loop point. It stands after the note of the same tick, so a loop
  // that returned to the controller itself would miss that note.
  return MidiFile(500, {Track({{0, Bytes({0xC0, 0x05})},
                               {0, Bytes({0xB0, 0x07, 0x64})},
                               {1000, Bytes({0x90, 0x3C, 0x64})},
                               {0, Bytes({0xB0, 0x6F, 0x00})},
                               {500, Bytes({0x80, 0x3C, 0x00})},
                               {500, Bytes({0xFF, 0x2F, 0x00})}})});
}

TEST_F(MidiPlay, PlaysTheStartUpSequenceThenTheEventsAndLoopsAtController111) {
  TMidiPlayer player;
  player.LoadFromFile(Write(LoopingSong()));
  player.Play();
  EXPECT_EQ(player.Position(), 750); // half a beat before the first note
  // Long enough for one loop at 1390 ms but not for the next note-off, which would come at 1890
  // ms.
  Advance(1500);

  std::vector<TMidiRecord> log = Midi->Take();
  std::vector<TMidiRecord> expected = OnAllChannels(0, 0xB0, 121, 0); // at load
  // The General MIDI System On message.
  expected.push_back({50, "F0 7E 7F 09 01 F7"});
  // Controllers 101 and 100 select the pitch-bend range, and 6 and 38 set it to two semitones and
  // no cents.
  for (int c = 0; c < 16; ++c)
    for (auto [number, value] : {std::pair{101, 0}, {100, 0}, {6, 2}, {38, 0}}) {
      uint8_t bytes[3] = {uint8_t(0xB0 + c), uint8_t(number), uint8_t(value)};
      expected.push_back({100, Hex(bytes, 3)});
    }
  // The start-up sets volume 100 and centre pan (64) on every channel before the first song event.
  for (const auto& r : OnAllChannels(120, 0xB0, 7, 100)) expected.push_back(r);
  for (const auto& r : OnAllChannels(130, 0xB0, 10, 64)) expected.push_back(r);
  // Events from 141 ms on, from tick 751: the tick-0 events at once, the note at tick 1000.
  expected.push_back({141, "C0 05"});
  expected.push_back({141, "B0 07 64"});
  expected.push_back({390, "90 3C 64"});
  expected.push_back({390, "B0 6F 00"});
  expected.push_back({890, "80 3C 00"});
  // Tick 2000 ends the list: back to the loop point in the same step.
  expected.push_back({1390, "90 3C 64"});
  expected.push_back({1390, "B0 6F 00"});
  // The program change and the volume lie before the loop point, so the loop does not send them
  // again.
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(player.Playing());
  EXPECT_TRUE(player.PlayedOnce());
}

TEST_F(MidiPlay, PlayedOnceTurnsTrueOnlyAtTheFirstLoop) {
  TMidiPlayer player;
  player.LoadFromFile(Write(LoopingSong()));
  player.Play();
  Advance(1390); // steps up to 1389 ms
  EXPECT_FALSE(player.PlayedOnce());
  // This is 1999, one tick before the song's end.
  EXPECT_EQ(player.Position(), 750 + (1389 - 140));
  Advance(1);
  EXPECT_TRUE(player.PlayedOnce());
  // The step that reaches tick 2000 already ends at the loop point, so the end tick does not show
  // as the position.
  EXPECT_EQ(player.Position(), 1000);
}

TEST_F(MidiPlay, WithoutController111TheSongRestartsFromItsFirstEvent) {
  std::string song = MidiFile(500, {Track({{0, Bytes({0xC0, 0x07})},
                                           {400, Bytes({0x90, 0x40, 0x50})},
                                           {100, Bytes({0x80, 0x40, 0x00})}})});
  TMidiPlayer player;
  player.LoadFromFile(Write(song));
  player.Play(); // starts at tick 150
  // Covers two passes of 500 ms each, the first one shortened by the start at tick 150.
  Advance(1000);
  std::vector<TMidiRecord> events;
  for (const auto& r : Midi->Take())
    if (r.Ms > 140) events.push_back(r);
  // Tick 151 at 141 ms; after tick 500 straight back to tick 0.
  std::vector<TMidiRecord> expected = {{141, "C0 07"}, {390, "90 40 50"}, {490, "80 40 00"},
                                       {490, "C0 07"}, {890, "90 40 50"}, {990, "80 40 00"},
                                       {990, "C0 07"}};
  // The program change comes again at 490 and 990, as the whole song repeats here.
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(player.PlayedOnce());
}

TEST_F(MidiPlay, ALoopPointOnTheLastTickPlaysOnceAndRests) {
  std::string song = MidiFile(500, {Track({{0, Bytes({0x90, 0x40, 0x50})},
                                           {300, Bytes({0x80, 0x40, 0x00})},
                                           {0, Bytes({0xB0, 0x6F, 0x00})}})});
  TMidiPlayer player;
  player.LoadFromFile(Write(song));
  player.Play();
  // The song ends about 440 ms after Play, so a replay would have ample time to show up in the
  // count.
  Advance(1000);
  int noteOns = 0;
  for (const auto& r : Midi->Take()) noteOns += r.Bytes == "90 40 50";
  // Going from tick 300 back to tick 300 takes no time, so the player must rest instead of
  // looping; it still counts as playing.
  EXPECT_EQ(noteOns, 1);
  EXPECT_TRUE(player.Playing());
  EXPECT_TRUE(player.PlayedOnce());
}

TEST_F(MidiPlay, WithoutController111ASongThatStartsLateLoopsToItsFirstTick) {
  std::string song =
      MidiFile(500, {Track({{300, Bytes({0x90, 0x40, 0x50})}, {300, Bytes({0x80, 0x40, 0x00})}})});
  TMidiPlayer player;
  player.LoadFromFile(Write(song));
  player.Play(); // starts at tick 50: tick t sounds at t + 90 ms
  // The repeat lasts 300 ms, from tick 300 to 600. A loop to tick 0 would bring the second note at
  // 990 ms, not at 690.
  Advance(1000);
  std::vector<TMidiRecord> events;
  for (const auto& r : Midi->Take())
    if (r.Ms > 140) events.push_back(r);
  std::vector<TMidiRecord> expected = {{390, "90 40 50"},
                                       {690, "80 40 00"},
                                       {690, "90 40 50"},
                                       {990, "80 40 00"},
                                       {990, "90 40 50"}};
  EXPECT_EQ(events, expected);
}

// A loop that spans no time must not replay itself within one step: such a song plays once
// and rests, whatever its tick.
TEST_F(MidiPlay, ASongOnASingleTickPlaysOnceAndRests) {
  struct TCase {
    uint32_t Tick;
    bool LoopPoint;
  };
  // The ticks cover a song at the very start, one just after it and one far enough in to start
  // before its note; the last case adds an explicit loop point on the same tick.
  for (const TCase& c : {TCase{1, false}, TCase{400, false}, TCase{0, false}, TCase{400, true}}) {
    std::vector<std::pair<uint32_t, std::string>> events = {{c.Tick, Bytes({0x90, 0x40, 0x50})},
                                                            {0, Bytes({0x80, 0x40, 0x00})}};
    if (c.LoopPoint) events.push_back({0, Bytes({0xB0, 0x6F, 0x00})});
    events.push_back({0, Bytes({0xFF, 0x2F, 0x00})});
    TMidiPlayer player;
    player.LoadFromFile(Write(MidiFile(500, {Track(events)})));
    player.Play();
    // Read before the clock moves, to show later that the position went on.
    int start = player.Position();
    Advance(1000);
    int noteOns = 0;
    // Take empties the log, so a pass counts its own notes alone.
    for (const auto& r : Midi->Take()) noteOns += r.Bytes == "90 40 50";
    EXPECT_EQ(noteOns, 1) << c.Tick << (c.LoopPoint ? " with a loop point" : "");
    EXPECT_TRUE(player.Playing());
    EXPECT_TRUE(player.PlayedOnce());
    EXPECT_GT(player.Position(), start); // time goes on at the resting end
  }
}

TEST_F(MidiPlay, TheOneTickSongFromOutsideRestsAtItsEnd) {
  // One track holding only "delta 1, end of track".
  std::string path = SharedFaultFile("one-tick-song.mid");
  if (path.empty()) GTEST_SKIP() << "no shared fault files";
  TMidiPlayer player;
  player.LoadFromFile(path);
  // The end-of-track event counts as an event, so the song is not empty and Play can start it.
  EXPECT_EQ(player.EventCount(), 1);
  player.Play();
  Advance(500);
  EXPECT_TRUE(player.Playing());
  EXPECT_TRUE(player.PlayedOnce());
}

TEST_F(MidiPlay, LoopGoesBackToTheFirstEventAtTheLoopTick) {
  // Two tracks: a note on track 0 and the loop controller on track 1 at the same tick 600.
  std::string song =
      MidiFile(500, {Track({{600, Bytes({0x91, 0x30, 0x40})}, {200, Bytes({0x81, 0x30, 0x00})}}),
                     Track({{600, Bytes({0xB0, 0x6F, 0x00})}, {400, Bytes({0xFF, 0x2F, 0x00})}})});
  // Events of the same tick are ordered by track, which puts the note before the controller. The
  // loop must go to the first event of that tick, not to the controller.
  TMidiPlayer player;
  player.LoadFromFile(Write(song));
  player.Play();
  Advance(1100);
  std::vector<TMidiRecord> events;
  for (const auto& r : Midi->Take())
    if (r.Ms > 140) events.push_back(r);
  // Start 350; tick 600 at 390; the end at tick 1000 (790) loops to the note that comes before
  // the controller.
  std::vector<TMidiRecord> expected = {{390, "91 30 40"}, {390, "B0 6F 00"}, {590, "81 30 00"},
                                       {790, "91 30 40"}, {790, "B0 6F 00"}, {990, "81 30 00"}};
  // The end of the longer track, tick 1000, sets the loop's length; the first track's last event
  // at tick 800 does not.
  EXPECT_EQ(events, expected);
}

TEST_F(MidiPlay, StartsHalfABeatBeforeTheFirstNote) {
  std::string song =
      MidiFile(480, {Track({{0, Bytes({0xC0, 0x01})}, {1920, Bytes({0x90, 0x40, 0x40})}})});
  TMidiPlayer player;
  player.LoadFromFile(Write(song));
  player.Play();
  // Half a beat is 240 of the 480 ticks, so 1920 - 240. The program change at tick 0 is no note
  // and does not pull the start forward.
  EXPECT_EQ(player.Position(), 1680);
}

TEST_F(MidiPlay, VolumeAndBalanceScaleControllers7And10) {
  struct TCase {
    int Volume, Balance;
    const char* Volume7;
    const char* Pan10;
  };
  // Volume is a percentage: 50 of 100 gives 50, hex 32. Balance 50 leaves the song's pan of 64 as
  // it is, while 0 and 100 push it to the ends, 00 and 7F.
  for (const TCase& c :
       {TCase{50, 50, "B0 07 32", "B0 0A 40"}, TCase{100, 0, "B0 07 64", "B0 0A 00"},
        TCase{100, 100, "B0 07 64", "B0 0A 7F"}}) {
    std::string song = MidiFile(500, {Track({{0, Bytes({0xB0, 0x07, 100})},
                                             {0, Bytes({0xB0, 0x0A, 64})},
                                             {10, Bytes({0x90, 0x40, 0x40})}})});
    // The clock runs on from case to case, so times are taken relative to this one.
    uint32_t t0 = Headless->TimeMs();
    TMidiPlayer player;
    player.LoadFromFile(Write(song));
    player.Play();
    // Set after Play but before the clock moves, so the start-up's volume and pan updates at 120
    // and 130 ms already use them.
    player.SetVolume(c.Volume);
    player.SetBalance(c.Balance);
    Advance(200);
    std::vector<TMidiRecord> log = Midi->Take();
    std::vector<TMidiRecord> events;
    for (const auto& r : log)
      if (r.Ms > t0 + 140) events.push_back(r);
    ASSERT_GE(events.size(), 2u) << c.Volume << " " << c.Balance;
    EXPECT_EQ(events[0].Bytes, c.Volume7);
    EXPECT_EQ(events[1].Bytes, c.Pan10);
    // The start-up's own updates use the same scaling.
    EXPECT_EQ(Between(log, t0 + 120, t0 + 121).at(0).Bytes, c.Volume7);
    EXPECT_EQ(Between(log, t0 + 130, t0 + 131).at(0).Bytes, c.Pan10);
  }
}

TEST_F(MidiPlay, FadesMoveInStepsAndAFadeOutStartsFromTheCurrentLevel) {
  TMidiPlayer player;
  player.LoadFromFile(Write(LoopingSong()));
  player.Play();
  Advance(200); // start-up done
  // Drops the start-up messages so that the next front() is the fade's own.
  Midi->Take();
  player.FadeIn(1000);
  // A fade-in sends level 0 at once, without waiting for its first step.
  EXPECT_EQ(Midi->Take().front().Bytes, "B0 07 00");
  // The fade began at 200 ms and the clock now stands at 700, but the step due at 700 has not run
  // yet. Steps at 300, 400, 500 and 600 give 40, hex 28.
  Advance(500);         // steps every 100 ms: 40 at 600 ms
  player.FadeOut(1000); // from the level it has
  std::vector<TMidiRecord> log = Midi->Take();
  std::vector<TMidiRecord> out;
  for (const auto& r : log)
    if (r.Bytes.rfind("B0 07", 0) == 0) out.push_back(r);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().Bytes, "B0 07 28");
  // Steps at 800 and 900 ms take 10 each from 40; the one due at 1000 has not run yet. That leaves
  // 20, hex 14.
  Advance(300);
  log = Midi->Take();
  out.clear();
  for (const auto& r : log)
    if (r.Bytes.rfind("B0 07", 0) == 0) out.push_back(r);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().Bytes, "B0 07 14"); // 40 - 20 at 900 ms
  // Durations of 0 or below take effect at once.
  player.FadeIn(-5);
  EXPECT_EQ(Midi->Take().front().Bytes, "B0 07 64");
  player.FadeOut(0);
  EXPECT_EQ(Midi->Take().front().Bytes, "B0 07 00");
}

TEST_F(MidiPlay, TempoFactorisation) {
  struct TCase {
    int32_t Micros;
    int Percent;
    int Quotient, Factor, Divisor;
  };
  // The percentage divides the tempo first: 500000 at 150 percent is 333333, or 47619 * 7. The
  // divisor is the factor times the undivided part: 500001 loses its remainder and gives 62500 *
  // 8. In the last case the quotient stops at 65535, but the divisor keeps the full 1638399 *
  // 1024. A tempo that comes to 0 still gives factor and divisor 1.
  for (const TCase& c : {TCase{500000, 100, 62500, 8, 500000}, TCase{500000, 150, 47619, 7, 333333},
                         TCase{500001, 100, 62500, 8, 500000}, TCase{1, 10000, 0, 1, 1},
                         TCase{0, 100, 0, 1, 1}, TCase{16777215, 1, 65535, 1024, 1677720576}}) {
    TMidiPlayer::TTempoFactors f = TMidiPlayer::FactoriseTempo(c.Micros, c.Percent);
    EXPECT_EQ(f.Quotient, c.Quotient) << c.Micros << " " << c.Percent;
    EXPECT_EQ(f.Factor, c.Factor) << c.Micros << " " << c.Percent;
    EXPECT_EQ(f.Divisor, c.Divisor) << c.Micros << " " << c.Percent;
  }
}

TEST_F(MidiPlay, TempoPercentAndTempoEventsChangeTheTickRate) {
  // A tempo of 250,000 us per quarter at tick 0: two ticks per millisecond.
  std::string song = MidiFile(500, {Track({{0, Bytes({0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90})},
                                           {8000, Bytes({0x90, 0x40, 0x40})},
                                           {2000, Bytes({0x80, 0x40, 0x00})}})});
  TMidiPlayer player;
  player.LoadFromFile(Write(song));
  player.Play();
  // Half a beat is counted in ticks, 250 here, so the faster tempo does not change the start
  // position.
  EXPECT_EQ(player.Position(), 7750);
  player.SetTempo(200); // and twice as fast again
  // Steps at 141 to 240 ms make the 100. Four ticks in each show that the tempo event at tick 0 is
  // in force from the first step, though the start lies far past it.
  Advance(241);         // 100 steps of 4 ticks
  EXPECT_EQ(player.Position(), 7750 + 100 * 4);
}

// A tempo so fast that a quarter note would be shorter than a step is played at one quarter
// note a step: each step plays the next of the song's notes (two where the step starts at the
// first note or loops to it), not the whole song again.
TEST_F(MidiPlay, ATempoFasterThanAQuarterNoteAStepPlaysAQuarterNoteAStep) {
  // Microseconds per quarter note, all below the 1000 of one step. At 1, an unlimited step would
  // cover 1000 quarter notes, 50 times this 20-beat song.
  for (int tempo : {0, 1, 999}) {
    SCOPED_TRACE(tempo);
    std::vector<std::pair<uint32_t, std::string>> events = {
        {0, Bytes({0xFF, 0x51, 0x03, 0x00, uint8_t(tempo >> 8), uint8_t(tempo)})}};
    // The notes stand one quarter note apart, so notes per step show how many quarter notes a step
    // covered.
    for (int i = 0; i < 20; ++i) {
      events.push_back({i == 0 ? 0u : 500u, Bytes({0x90, 0x40, 0x50})});
    }
    events.push_back({500, Bytes({0xFF, 0x2F, 0x00})});
    TMidiPlayer player;
    player.LoadFromFile(Write(MidiFile(500, {Track(events)})));
    player.Play();
    Midi->Take();
    // About 140 ms go to the start-up, which leaves some 260 steps, enough for the 200 asked for
    // below.
    Advance(400);
    std::map<uint32_t, int> noteOnsByStep;
    for (const auto& r : Midi->Take())
      if (r.Bytes == "90 40 50") ++noteOnsByStep[r.Ms];
    ASSERT_GE(noteOnsByStep.size(), 200u);
    // Two notes in a step are allowed for the start and the loop; more would mean that the step
    // ran too far.
    for (const auto& [ms, count] : noteOnsByStep) EXPECT_LE(count, 2) << "at " << ms << " ms";
  }
}

TEST_F(MidiPlay, ASysExEventIsSentOnItsOwnStep) {
  std::string song = MidiFile(500, {Track({{0, Bytes({0xF0, 0x04, 0x41, 0x10, 0x42, 0xF7})},
                                           {0, Bytes({0x90, 0x40, 0x40})}})});
  TMidiPlayer player;
  player.LoadFromFile(Write(song));
  player.Play();
  Advance(200);
  std::vector<TMidiRecord> events;
  for (const auto& r : Midi->Take())
    if (r.Ms > 140) events.push_back(r);
  // The length byte 04 belongs to the file format and is not sent. The note has the same tick but
  // waits for the next step, at 142 ms.
  std::vector<TMidiRecord> expected = {{141, "F0 41 10 42 F7"}, {142, "90 40 40"}};
  EXPECT_EQ(events, expected);
}

// Only a message framed F0 ... F7 reaches the output; an empty or unterminated one is dropped
// without holding up the events after it.
TEST_F(MidiPlay, ASysExWithoutItsEndIsDropped) {
  struct TCase {
    const char* What;
    std::string Event;
    std::vector<TMidiRecord> Expected;
  } cases[] = {
      {"framed", Bytes({0xF0, 0x03, 0x41, 0x10, 0xF7}), {{141, "F0 41 10 F7"}, {142, "90 40 40"}}},
      {"the end alone", Bytes({0xF0, 0x01, 0xF7}), {{141, "F0 F7"}, {142, "90 40 40"}}},
      {"empty", Bytes({0xF0, 0x00}), {{141, "90 40 40"}}},
      {"unterminated", Bytes({0xF0, 0x02, 0x41, 0x10}), {{141, "90 40 40"}}},
      {"ended by F7 early", Bytes({0xF0, 0x03, 0x41, 0xF7, 0x10}), {{141, "90 40 40"}}},
  };
  // A dropped message does not use up a step: the note then sounds at 141 ms, while after a sent
  // message it comes at 142.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMidiPlayer player;
    player.LoadFromFile(
        Write(MidiFile(500, {Track({{0, c.Event}, {0, Bytes({0x90, 0x40, 0x40})}})})));
    player.Play();
    // Play does not move the clock, so this is the song's zero time, though earlier cases have
    // moved the clock on.
    const uint32_t start = Headless->TimeMs();
    Advance(200);
    std::vector<TMidiRecord> events;
    // Taken by value because the time is rewritten relative to the start before the record is
    // kept.
    for (TMidiRecord r : Midi->Take())
      if (r.Ms > start + 140) {
        r.Ms -= start;
        events.push_back(r);
      }
    EXPECT_EQ(events, c.Expected);
    player.Stop();
    // Removes what Stop sent, so the next case starts with an empty log.
    Midi->Take();
  }
}

TEST_F(MidiPlay, StopSilencesEveryChannel) {
  TMidiPlayer player;
  player.LoadFromFile(Write(LoopingSong()));
  player.Play();
  // The note sounds from 390 to 890 ms, so Stop comes while it is held.
  Advance(500);
  Midi->Take();
  player.Stop();
  std::vector<TMidiRecord> log = Midi->Take();
  // Two messages on each of 16 channels: controller 64 at 0 lifts the sustain pedal, and
  // controller 123 turns the notes off.
  ASSERT_EQ(log.size(), 32u);
  EXPECT_EQ(log[0].Bytes, "B0 40 00");
  EXPECT_EQ(log[1].Bytes, "B0 7B 00");
  EXPECT_EQ(log[31].Bytes, "BF 7B 00");
  EXPECT_FALSE(player.Playing());
  Advance(500);
  // With the clock running on, not even the note-off due at 890 ms may be sent after Stop.
  EXPECT_TRUE(Midi->Take().empty());
}

TEST_F(MidiPlay, HeaderErrorsRaiseInvalidMidiFile) {
  std::string track = Track({{0, Bytes({0x90, 0x40, 0x40})}});
  std::string good = MidiFile(480, {track});
  // The header is 14 bytes: signature, length at 4, format at 8, track count at 10, division at
  // 12. The first track follows at 14. In E728 the top bit marks time-code division (25 frames of
  // 40 ticks), which is refused. The missing track leaves a header that announces one track with
  // nothing after it.
  std::vector<std::pair<const char*, std::string>> cases = {
      {"signature", "MThx" + good.substr(4)},
      {"header length", good.substr(0, 4) + Be(7, 4) + good.substr(8)},
      {"division 0", MidiFile(0, {track})},
      {"time-code division", MidiFile(0xE728, {track})},
      {"track signature", good.substr(0, 14) + "MTrx" + good.substr(18)},
      {"track past the end", good.substr(0, good.size() - 1)},
      {"missing track", MidiFile(480, {track}).substr(0, 14)},
      {"short header", good.substr(0, 12)},
  };
  for (const auto& [what, bytes] : cases) {
    TMidiPlayer player;
    try {
      player.LoadFromFile(Write(bytes));
      // Not fatal, so the remaining cases still run when one loads.
      ADD_FAILURE() << what << " loaded";
    } catch (const EInvalidMidiFile& e) {
      EXPECT_STREQ(e.what(), "Invalid MIDI File") << what;
    }
  }
}

TEST_F(MidiPlay, BrokenTrackDataLoadsAsEmptyAndPlaysNothing) {
  // Unlike header errors, faults inside a track raise nothing. The cases are data bytes with no
  // earlier status to repeat, a tempo without its three bytes, a note-on lacking its velocity and
  // a text event that claims 127 bytes but has one.
  std::vector<std::pair<const char*, std::string>> cases = {
      {"running status first", Track({{0, Bytes({0x40, 0x40})}})},
      {"tempo of 2 bytes", Track({{0, Bytes({0xFF, 0x51, 0x02, 0x07, 0xA1})}})},
      {"event cut short", Track({{0, Bytes({0x90, 0x40})}})},
      {"meta longer than the track", Track({{0, Bytes({0xFF, 0x01, 0x7F, 0x41})}})},
  };
  for (const auto& [what, track] : cases) {
    TMidiPlayer player;
    player.LoadFromFile(Write(MidiFile(480, {track})));
    EXPECT_EQ(player.EventCount(), 0) << what;
    // Playing an empty song is allowed and leaves the player stopped.
    player.Play();
    EXPECT_FALSE(player.Playing()) << what;
  }
}

TEST_F(MidiPlay, MoreThan100000EventsLoadAsEmpty) {
  std::vector<std::pair<uint32_t, std::string>> events(100001, {0, Bytes({0xB0, 0x01, 0x00})});
  TMidiPlayer player;
  player.LoadFromFile(Write(MidiFile(480, {Track(events)})));
  // One event over the limit empties the song; it is not cut down to the first 100000.
  EXPECT_EQ(player.EventCount(), 0);
  events.pop_back();
  // Loads into the same player, so the refused song must leave nothing behind that blocks or adds
  // to this one.
  player.LoadFromFile(Write(MidiFile(480, {Track(events)})));
  EXPECT_EQ(player.EventCount(), 100000);
}

TEST_F(MidiPlay, ManyTracksMergeByTickThenTrackNumber) {
  std::vector<std::string> tracks;
  for (int t = 0; t < 30000; ++t)
    tracks.push_back(Track({{uint32_t(t % 3 * 10), Bytes({0x90, t % 128, 0x40})}}));
  TMidiPlayer player;
  player.LoadFromFile(Write(MidiFile(500, tracks)));
  EXPECT_EQ(player.EventCount(), 30000);
  player.Play(); // from tick 0: the 10000 notes of tick 0 (tracks 0, 3, 6, ...) at the first step
  // Runs just past the first song step at 141 ms. The notes of tick 10 would follow at 150 ms.
  Advance(142);
  std::vector<TMidiRecord> notes;
  for (const auto& r : Midi->Take())
    if (r.Ms == 141) notes.push_back(r);
  ASSERT_EQ(notes.size(), 10000u);
  // Note numbers are the track number modulo 128, so 0, 3, 6 show that events of one tick come in
  // track order.
  EXPECT_EQ(notes[0].Bytes, "90 00 40");
  EXPECT_EQ(notes[1].Bytes, "90 03 40");
  EXPECT_EQ(notes[2].Bytes, "90 06 40");
}

TEST(MidiEventList, BucketsHoldAtMost100000Events) {
  TMidiEventList list;
  // Five more than the list holds. Each tick equals its index, so Get can be checked for returning
  // the right event.
  for (int i = 0; i < 100005; ++i) {
    auto event = std::make_unique<TMidiEvent>();
    event->Tick = uint32_t(i);
    list.Add(std::move(event));
  }
  // The surplus is dropped without an error, and the events already held stay in place.
  EXPECT_EQ(list.Count(), 100000);
  EXPECT_EQ(list.Get(12345)->Tick, 12345u);
  EXPECT_EQ(list.Get(99999)->Tick, 99999u);
  // An index outside the list, above or below, gives null and does not throw.
  EXPECT_EQ(list.Get(100000), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  // After Clear even index 0, valid before, gives null.
  EXPECT_EQ(list.Get(0), nullptr);
}

TEST_F(MidiPlay, NoMidiOutputRaisesMidiError) {
  // Replaces the recorder that SetUp installed; TearDown clears it again.
  SetMidiOutFactory([]() -> std::unique_ptr<TPlatformMidiOut> { throw Exception("no device"); });
  // The output is opened in the constructor, before any song is loaded, and the factory's general
  // exception comes out as EMidiError.
  EXPECT_THROW(TMidiPlayer(), EMidiError);
}

} // namespace
