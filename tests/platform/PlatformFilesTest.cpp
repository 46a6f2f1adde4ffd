#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"
#include "platform/PlatformSettings.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"
#include "support/RaisesError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(PlatformFiles, MissingFileNamesItselfInTheOpenError) {
  TTempFolder temp;
  std::string path = temp.Path() + "MOLVEN.qmt";
  try {
    ReadWholeFile(path);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message, "Cannot open file \"" + path + "\".");
  }
}

TEST(PlatformFiles, ReadsBinaryContentWhole) {
  TTempFolder temp;
  std::string data("a\0b\xff", 4);
  EXPECT_EQ(ReadWholeFile(temp.Write("f.bin", data)), data);
  // Sizes about the reader's steps, a big map's file among them.
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{1} << 21}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    EXPECT_EQ(ReadWholeFile(temp.Write("sized.bin", bytes)), bytes);
  }
}

TEST(PlatformFiles, FindsNamesIgnoringAsciiCase) {
  TTempFolder temp;
  temp.Write("CharSet/Hero.PNG", "x");
  std::string folder = FindNameInFolder(temp.Path(), "charset");
  ASSERT_EQ(folder, temp.Path() + "CharSet");
  EXPECT_EQ(FindNameInFolder(folder, "hero.png"), folder + "/Hero.PNG");
  EXPECT_EQ(FindNameInFolder(folder, "hero.bmp"), "");
  // Names that would leave the folder are never found.
  EXPECT_EQ(FindNameInFolder(temp.Path(), ".."), "");
  EXPECT_EQ(FindNameInFolder(temp.Path(), "CharSet/Hero.PNG"), "");
}

TEST(PlatformFiles, ExactSpellingWinsOverOtherCases) {
  TTempFolder temp;
  temp.Write("molven.ini", "a");
  temp.Write("MOLVEN.ini", "b");
  EXPECT_EQ(FindNameInFolder(temp.Path(), "MOLVEN.ini"), temp.Path() + "MOLVEN.ini");
  EXPECT_EQ(FindNameInFolder(temp.Path(), "molven.ini"), temp.Path() + "molven.ini");
}

TEST(PlatformFiles, AtomicReplaceLeavesNoTemporaryFile) {
  TTempFolder temp;
  std::string path = temp.Write("Save01.qsd", "old");
  ReplaceFileAtomically(path, "new");
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(FindNameInFolder(temp.Path(), "Save01.qsd.tmp" + std::to_string(getpid())), "");
}

namespace {

// The id of a process that has ended: nothing runs under it until the system reuses it.
pid_t EndedProcessId() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

} // namespace

TEST(PlatformFiles, AtomicReplaceRemovesTheTemporariesOfKilledWritersOfTheSameFile) {
  TTempFolder temp;
  const std::string dead = std::to_string(EndedProcessId());
  const std::string running = std::to_string(getppid());
  const std::vector<std::string> kept = {
      "Save01.qsd.tmp" + running, // its writer may still rename it
      "Save02.qsd.tmp" + dead,    // another slot's
      "Save01.qsd.tmpx" + dead,   // not a temporary's name
      "Save01.qsd.tmp",           "Save01.qsd.tmp0", "xSave01.qsd.tmp" + dead};
  for (const std::string& name : kept) temp.Write(name, "kept");
  temp.Write("Save01.qsd.tmp" + dead, "half a save");
  temp.Write("Save01.qsd", "old");
  ReplaceFileAtomically(temp.Path() + "Save01.qsd", "new");
  EXPECT_EQ(ReadWholeFile(temp.Path() + "Save01.qsd"), "new");
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
    if (entry.path().filename() != "Save01.qsd") left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST(PlatformFiles, FailedReplaceKeepsTheOldFile) {
  TTempFolder temp;
  std::string path = temp.Write("sub/Save01.qsd", "old");
  chmod((temp.Path() + "sub").c_str(), 0555);
  if (IsFolderWritable(temp.Path() + "sub"))
    GTEST_SKIP() << "running as a user who may write anyway";
  EXPECT_THROW(ReplaceFileAtomically(path, "new"), EFCreateError);
  chmod((temp.Path() + "sub").c_str(), 0755);
  EXPECT_EQ(ReadWholeFile(path), "old");
}

TEST(PlatformFiles, PathHelpers) {
  EXPECT_EQ(ExtractFilePath("/a/b/c.exe"), "/a/b/");
  EXPECT_EQ(ExtractFileName("/a/b/c.exe"), "c.exe");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
}

TEST(PlatformFiles, ReadOnlyAttributeIsTheAbsenceOfWriteBits) {
  TTempFolder temp;
  std::string path = temp.Write("molven", "x");
  chmod(path.c_str(), 0755);
  EXPECT_FALSE(IsFileReadOnly(path));
  chmod(path.c_str(), 0555);
  EXPECT_TRUE(IsFileReadOnly(path));
}

TEST(PlatformIni, SectionsAndKeysIgnoreCase) {
  TTempFolder temp;
  TIniFile ini(temp.Write("MOLVEN.ini", "[Molven]\nFullPackageFlag=1\ngametitle=Quest \x82\xa0\n"));
  EXPECT_EQ(ini.ReadInteger("MOLVEN", "FULLPACKAGEFLAG", 0), 1);
  EXPECT_EQ(ini.ReadString("molven", "GameTitle", "Untitled"), "Quest \x82\xa0");
  EXPECT_EQ(ini.ReadString("MOLVEN", "Missing", "Untitled"), "Untitled");
  EXPECT_EQ(ini.ReadString("Other", "GameTitle", "Untitled"), "Untitled");
}

TEST(PlatformIni, IntegersMustBeWholeValues) {
  struct TCase {
    const char* Text;
    bool Ok;
    int Value;
  } cases[] = {{"12", true, 12},
               {"-7", true, -7},
               {"0x1F", true, 31},
               {"$10", true, 16},
               {"12abc", false, 0},
               {"", false, 0},
               {" 1", false, 0},
               {"2147483648", false, 0},
               {"-2147483648", true, INT32_MIN},
               // Hex is read as 32 bits: the sign applies to that pattern.
               {"-0x80000000", true, INT32_MIN},
               {"0xFFFFFFFF", true, -1},
               {"-$FFFFFFFF", true, 1},
               {"0x100000000", false, 0}};
  for (const TCase& c : cases) {
    int value = 0;
    EXPECT_EQ(TryStrToInt(c.Text, value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

TEST(PlatformIni, WritesAndReadsBack) {
  TTempFolder temp;
  std::string path = temp.Path() + "a.ini";
  {
    TIniFile ini(path);
    ini.WriteString("S", "K", "v1");
    ini.WriteInteger("s", "n", 5);
    ini.UpdateFile();
  }
  TIniFile again(path);
  EXPECT_EQ(again.ReadString("S", "k", ""), "v1");
  EXPECT_EQ(again.ReadInteger("S", "N", 0), 5);
}

// Nothing written can start a line of its own: a line break in a value, a key or a section
// is refused, and the file written afterwards reads back as before.
TEST(PlatformIni, ALineBreakInWhatIsWrittenIsRefused) {
  const struct {
    std::string Section, Key, Value, Error;
  } cases[] = {
      {"S", "K", "v\n[Other]\nKey=1",
       "Cannot write \"K\" in [S]: a setting cannot hold a line break."},
      {"S", "K", "v\r\nKey=1", "Cannot write \"K\" in [S]: a setting cannot hold a line break."},
      {"S", "K", "v\r[Other]", "Cannot write \"K\" in [S]: a setting cannot hold a line break."},
      {"S", "K\n[Other]\nKey", "1",
       "Cannot write \"K\\x0A[Other]\\x0AKey\" in [S]: a setting cannot hold a line break."},
      {"S]\n[Other", "Key", "1",
       "Cannot write \"Key\" in [S]\\x0A[Other]: a setting cannot hold a line break."},
  };
  TTempFolder temp;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    const std::string path = temp.Write("a.ini", "[S]\nK=kept\n");
    TIniFile ini(path);
    EXPECT_TRUE(RaisesError([&] { ini.WriteString(c.Section, c.Key, c.Value); }, c.Error));
    ini.UpdateFile();
    TIniFile again(path);
    EXPECT_EQ(again.ReadString("S", "K", ""), "kept");
    EXPECT_FALSE(again.ValueExists("Other", "Key"));
    EXPECT_FALSE(again.ValueExists("S", "Key"));
  }
}

// A file of many sections: each is found in any case, a section or key met again adds to or
// replaces what came first, and the file is written back in its first order.
TEST(PlatformIni, ManySectionsKeepTheirOrderAndTheirFirstSpelling) {
  TTempFolder temp;
  std::string text;
  for (int i = 0; i < 100000; ++i)
    text += "[Section" + std::to_string(i) + "]\nKey=" + std::to_string(i) + "\n";
  text += "[SECTION5]\nkey=again\nOther=1\n";
  const std::string path = temp.Write("many.ini", text);
  TIniFile ini(path);
  for (int i : {0, 1, 99999, 4711})
    EXPECT_EQ(ini.ReadInteger("section" + std::to_string(i), "KEY", -1), i) << i;
  EXPECT_EQ(ini.ReadString("Section5", "Key", ""), "again");
  EXPECT_EQ(ini.ReadString("Section5", "other", ""), "1");
  EXPECT_FALSE(ini.ValueExists("Section100000", "Key"));
  ini.UpdateFile();
  const std::string written = ReadWholeFile(path);
  EXPECT_EQ(written.rfind("[Section0]\nKey=0\n\n[Section1]\nKey=1\n\n", 0), 0u);
  EXPECT_NE(written.find("[Section5]\nKey=again\nOther=1\n\n[Section6]"), std::string::npos);
  EXPECT_EQ(written.find("SECTION5"), std::string::npos);
}

// No line is cut, however long: the tail of a long line never becomes a line of its own.
TEST(PlatformIni, LinesOfAnyLengthAreReadWhole) {
  TTempFolder temp;
  const std::string title = std::string(250, 'T') + "=FullPackageFlag=1";
  const std::string path = "/" + std::string(100000, 'p');
  const std::string section(300, 'S'), key(400, 'k');
  TIniFile ini(temp.Write("long.ini", "[MOLVEN]\nGameTitle=" + title + "\nRuntimePackagePath=" +
                                          path + "\n[" + section + "]\n" + key + "=v\nLast=1\n"));
  EXPECT_EQ(ini.ReadString("MOLVEN", "GameTitle", ""), title);
  EXPECT_EQ(ini.ReadString("MOLVEN", "RuntimePackagePath", ""), path);
  EXPECT_FALSE(ini.ValueExists("MOLVEN", "FullPackageFlag"));
  EXPECT_EQ(ini.ReadString(section, key, ""), "v");
  EXPECT_EQ(ini.ReadInteger(section, "last", 0), 1);
}

// What each line gives, as the README's settings section says: a comment is a line of its own,
// the value is the whole rest of its line, blanks around names and values are dropped.
TEST(PlatformIni, ACommentIsALineOfItsOwnAndAValueTheRestOfItsLine) {
  struct TCase {
    const char* Text;
    const char* Value; // of key "Key" in section "S"; nullptr: none
  } cases[] = {
      {"[S]\nKey=Quest ; first draft\n", "Quest ; first draft"},
      {"[S]\nKey=a;b#c\n", "a;b#c"},
      {"[S]\n; Key=commented out\n", nullptr},
      {"[S]\n  # Key=commented out\n", nullptr},
      {"[S] ; the section's comment\nKey=v\n", "v"},
      {"[S]\n \tKey \t=  two  words \t\n", "two  words"},
      {"[S]\nKey=\n", ""},
      {"[S]\nKey=a=b\n", "a=b"},
      {"[ S ]\r\nKey=crlf\r\n", "crlf"},
      {"\xEF\xBB\xBF[S]\nKey=after a byte order mark\n", "after a byte order mark"},
      // An indented line is a line of its own, not more of the value above it.
      {"[S]\nOther=1\n  Key=indented\n", "indented"},
      {"[S]\nKey: colon\n", nullptr},
      {"[S]\njunk\n[broken\nKey=still in S\n", "still in S"},
      {"Key=before any section\n", nullptr},
  };
  TTempFolder temp;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TIniFile ini(temp.Write("case.ini", c.Text));
    EXPECT_EQ(ini.ValueExists("S", "Key"), c.Value != nullptr);
    EXPECT_EQ(ini.ReadString("S", "Key", "none"), c.Value != nullptr ? c.Value : "none");
  }
  // A number followed by a comment is no number.
  TIniFile flag(temp.Write("flag.ini", "[MOLVEN]\nFullPackageFlag=1 ; all resources here\n"));
  EXPECT_EQ(flag.ReadInteger("MOLVEN", "FullPackageFlag", 0), 0);
  EXPECT_FALSE(flag.ReadBool("MOLVEN", "FullPackageFlag", false));
}

// A key given twice holds its later line, in any letter case and across a section given twice.
TEST(PlatformIni, AKeyGivenTwiceHoldsItsLaterValue) {
  TTempFolder temp;
  TIniFile ini(temp.Write("twice.ini", "[MOLVEN]\nGameTitle=First\nFullPackageFlag=1\n"
                                       "gametitle=Second\n[Other]\nGameTitle=Elsewhere\n"
                                       "[molven]\nGAMETITLE=Third\n"));
  EXPECT_EQ(ini.ReadString("MOLVEN", "GameTitle", ""), "Third");
  EXPECT_EQ(ini.ReadInteger("MOLVEN", "FullPackageFlag", 0), 1);
  EXPECT_EQ(ini.ReadString("Other", "GameTitle", ""), "Elsewhere");
}

// Within a run the game's settings file is read once; outside one, every time.
TEST(PlatformIni, ASettingsFileIsReadOnceWhileTheRunLasts) {
  TTempFolder temp;
  const std::string path = temp.Write("MOLVEN.ini", "[MOLVEN]\nGameTitle=First\n");
  {
    TIniFileCache run;
    EXPECT_EQ(ReadIniFile(path)->ReadString("MOLVEN", "GameTitle", ""), "First");
    temp.Write("MOLVEN.ini", "[MOLVEN]\nGameTitle=Second\n");
    EXPECT_EQ(ReadIniFile(path)->ReadString("MOLVEN", "GameTitle", ""), "First");
    EXPECT_EQ(ReadIniFile(path + ".missing")->ReadString("MOLVEN", "GameTitle", "None"), "None");
  }
  EXPECT_EQ(ReadIniFile(path)->ReadString("MOLVEN", "GameTitle", ""), "Second");
}

namespace {

// The per-user store in the folder while one lives.
class TUserSettingsIn {
public:
  explicit TUserSettingsIn(const TTempFolder& folder)
      : Old(GetEnvironmentVariable("XDG_CONFIG_HOME")) {
    setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  }
  TUserSettingsIn(const TUserSettingsIn&) = delete;
  TUserSettingsIn& operator=(const TUserSettingsIn&) = delete;
  ~TUserSettingsIn() {
    if (Old.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", Old.c_str(), 1);
  }

private:
  std::string Old;
};

} // namespace

TEST(PlatformSettings, StoresValuesUnderTheConfigFolder) {
  TTempFolder temp;
  TUserSettingsIn store(temp);
  EXPECT_EQ(ReadUserSetting("Software\\K", "V"), "");
  EXPECT_TRUE(WriteUserSetting("Software\\K", "V", "/games/pkg"));
  EXPECT_EQ(ReadUserSetting("software\\k", "v"), "/games/pkg");
  EXPECT_EQ(UserSettingsFileName(), temp.Path() + "molven/registry.ini");
  // A store that cannot be written reports it instead of failing.
  chmod((temp.Path() + "molven").c_str(), 0555);
  if (!IsFolderWritable(temp.Path() + "molven")) {
    EXPECT_FALSE(WriteUserSetting("Software\\K", "V", "x"));
    EXPECT_EQ(ReadUserSetting("Software\\K", "V"), "/games/pkg");
  }
  chmod((temp.Path() + "molven").c_str(), 0755);
}

// The per-user store gives back what it was given: a long path, or one with a ';' in it.
TEST(PlatformSettings, AValueReadsBackAsItWasWritten) {
  TTempFolder temp;
  TUserSettingsIn store(temp);
  for (const std::string& value :
       {"/games/" + std::string(300, 'p') + "/Vandt", std::string("/games/old ; kept/Vandt"),
        std::string("/games/#1/Vandt")}) {
    EXPECT_TRUE(WriteUserSetting("Software\\Brindlecor\\Sandrel", "RuntimePackagePath", value));
    EXPECT_EQ(ReadUserSetting("Software\\Brindlecor\\Sandrel", "RuntimePackagePath"), value);
  }
}

// A value with a line break is refused, and the store keeps what it held: written raw, the
// rest of the value would read as keys and sections of their own.
TEST(PlatformSettings, AValueWithALineBreakIsRefusedAndTheStoreKept) {
  TTempFolder temp;
  TUserSettingsIn store(temp);
  const std::string key = "Software\\Brindlecor\\Sandrel";
  ASSERT_TRUE(WriteUserSetting(key, "RuntimePackagePath", "/games/Vandt"));
  const std::string before = ReadWholeFile(UserSettingsFileName());
  for (const char* value :
       {"/games\n[Other]\nKey=1", "/games\r\n[Other]\r\nKey=1", "/games\r[Other]"}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(WriteUserSetting(key, "RuntimePackagePath", value));
    EXPECT_EQ(ReadWholeFile(UserSettingsFileName()), before);
    EXPECT_EQ(ReadUserSetting(key, "RuntimePackagePath"), "/games/Vandt");
    EXPECT_EQ(ReadUserSetting("Other", "Key"), "");
  }
}

TEST(PlatformText, Cp932RoundTrip) {
  const std::string cp932 =
      "\x82\xa0\x83\x41\x88\x9f ABC \xb1"; // hiragana a, katakana a, kanji, halfwidth
  std::string utf8 = Cp932ToUtf8(cp932);
  EXPECT_EQ(utf8, "\xe3\x81\x82\xe3\x82\xa2\xe4\xba\x9c ABC \xef\xbd\xb1");
  EXPECT_EQ(Utf8ToCp932(utf8), cp932);
}

TEST(PlatformText, UnmappedBytesFailStrictConversion) {
  for (const char* bad : {"\x80", "\xa0", "\xfd", "\xff", "a\x82"}) {
    EXPECT_FALSE(Cp932ToUtf8Strict(bad).has_value())
        << static_cast<int>(static_cast<unsigned char>(bad[0]));
    EXPECT_NE(Cp932ToUtf8(bad).find("\xef\xbf\xbd"), std::string::npos);
  }
  EXPECT_EQ(Cp932ToUtf8Strict("plain").value(), "plain");
}
