#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "core/Log.h"
#include "prefs/PreferenceStore.h"
#include "scene/World.h"
#include "support/AllocationCounter.h"

using namespace qw;
namespace fs = std::filesystem;

namespace {

// A data folder of its own per test (several build folders may run the tests at once). The store's
// folder is one level down, so saving has to make it.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("qw-prefs-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(root);
    fs::create_directories(root);
    folder = root / "quillwave";
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path File() const { return folder / "prefs.json"; }
  void WriteFile(const fs::path& path, const std::string& bytes) const {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& path) const { return Files::ReadText(path).value_or("<missing>"); }
  // The moved-aside copies of prefs.json, by name.
  std::vector<fs::path> Broken() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("prefs.json.broken-")) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path root;
  fs::path folder;
};

TEST_F(PreferenceStoreTest, ValuesSurviveASaveAndReload) {
  {
    PreferenceStore store(folder);
    EXPECT_FALSE(store.HasKey("Level"));
    store.SetInt("Level", 12);
    store.SetInt("Lowest", INT32_MIN);
    store.SetInt("Highest", INT32_MAX);
    store.SetString("Name", "Ada");
    store.SetString("Gone", "soon");
    store.DeleteKey("Gone");
    ASSERT_TRUE(store.Save());  // makes the missing folder
  }
  PreferenceStore store(folder);
  EXPECT_EQ(store.GetInt("Level"), 12);
  EXPECT_EQ(store.GetInt("Lowest"), INT32_MIN);
  EXPECT_EQ(store.GetInt("Highest"), INT32_MAX);
  EXPECT_EQ(store.GetString("Name"), "Ada");
  EXPECT_FALSE(store.HasKey("Gone"));
  EXPECT_EQ(store.GetString("Gone", "fallback"), "fallback");

  // Typed values in a plain object, so the file reads by hand.
  auto json = nlohmann::json::parse(Read(File()));
  EXPECT_EQ(json,
            nlohmann::json::parse(R"({"Highest": 2147483647, "Level": 12, "Lowest": -2147483648, "Name": "Ada"})"));
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneTypeAndOtherReadsGiveTheFallback) {
  PreferenceStore store(folder);
  store.SetString("Level", "twelve");
  EXPECT_EQ(store.GetInt("Level", -1), -1);
  store.SetInt("Level", 12);
  EXPECT_EQ(store.GetString("Level", "none"), "none");
  EXPECT_EQ(store.GetInt("Level", -1), 12);
  EXPECT_EQ(store.GetInt("Missing", 7), 7);
}

TEST_F(PreferenceStoreTest, OddKeysAndTextRoundTripExactly) {
  const std::vector<std::string> odd = {
      "",
      "with \"quotes\" and \\backslashes\\",
      "line\nbreak\ttab\r",
      std::string("nul\0inside", 10),
      "\x01\x1f control",
      "é ü 漢字 🚤",
      R"({"int": 1})",
      "prefs.json",
      std::string(5000, 'k'),
  };
  {
    PreferenceStore store(folder);
    for (std::size_t i = 0; i < odd.size(); ++i) {
      store.SetString(odd[i], odd[(i + 1) % odd.size()]);
      store.SetInt("int:" + odd[i], static_cast<int>(i));
    }
    ASSERT_TRUE(store.Save());
  }
  LogCapture log;
  PreferenceStore store(folder);
  EXPECT_TRUE(log.Lines().empty());
  for (std::size_t i = 0; i < odd.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store.GetString(odd[i], "<none>"), odd[(i + 1) % odd.size()]);
    EXPECT_EQ(store.GetInt("int:" + odd[i], -1), static_cast<int>(i));
  }
}

TEST_F(PreferenceStoreTest, ALeftoverPartialTemporaryFileIsIgnoredAndReplaced) {
  {
    PreferenceStore store(folder);
    store.SetInt("Level", 3);
    ASSERT_TRUE(store.Save());
  }
  // A save cut short after writing the start of the new file.
  WriteFile(folder / "prefs.json.tmp", R"({"Level": 9, "Na)");
  LogCapture log;
  PreferenceStore store(folder);
  EXPECT_EQ(store.GetInt("Level"), 3);
  EXPECT_TRUE(log.Lines().empty());

  store.SetInt("Level", 4);
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(folder).GetInt("Level"), 4);
  EXPECT_FALSE(fs::exists(folder / "prefs.json.tmp"));
}

TEST_F(PreferenceStoreTest, ASaveThatCannotWriteLeavesThePreviousFileAndKeepsTheValues) {
  PreferenceStore store(folder);
  store.SetInt("Level", 3);
  ASSERT_TRUE(store.Save());
  const std::string before = Read(File());

  // The temporary file's name is taken by a folder: the new contents cannot be written.
  fs::create_directories(folder / "prefs.json.tmp" / "in-the-way");
  store.SetInt("Level", 4);
  {
    LogCapture log;
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find((folder / "prefs.json.tmp").string()), std::string::npos);
  }
  EXPECT_EQ(Read(File()), before);
  EXPECT_EQ(PreferenceStore(folder).GetInt("Level"), 3);
  EXPECT_EQ(store.GetInt("Level"), 4);

  // Still unsaved, so the next save writes it.
  fs::remove_all(folder / "prefs.json.tmp");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PreferenceStore(folder).GetInt("Level"), 4);
}

struct CorruptCase {
  const char* name;
  std::string bytes;
  std::map<std::string, std::int32_t> keptInts;  // what the store keeps from the file
  std::map<std::string, std::string> keptText;
  std::vector<std::string> droppedKeys;   // named in the error line
  std::vector<std::string> notKept = {};  // readable on their own, but the whole file is refused
};

std::string Nested(std::size_t depth, char open = '[') {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open == '[' ? "[" : R"({"a":)";
  text += open == '[' ? "" : "1";
  for (std::size_t i = 0; i < depth; ++i) text += open == '[' ? ']' : '}';
  return text;
}

// A file that is not a JSON object at all starts the store empty; an object with some unreadable
// values keeps the others. Either way the file is moved aside untouched.
const CorruptCase kCorrupt[] = {
    {"garbage", "\x89PNG not json", {}, {}, {}},
    {"empty", "", {}, {}, {}},
    {"truncated", R"({"Level": 3, "Name": "Ad)", {}, {}, {}},
    {"not an object", R"([{"Level": 3}])", {}, {}, {}},
    {"wrong types",
     R"({"Level": 3, "Sound": true, "Speed": 1.5, "Boats": [1], "Nested": {"int": 1}, "Nothing": null, "Name": "Ada"})",
     {{"Level", 3}},
     {{"Name", "Ada"}},
     {"Sound", "Speed", "Boats", "Nested", "Nothing"}},
    {"out of range",
     R"({"Max": 2147483647, "Min": -2147483648, "Above": 2147483648, "Below": -2147483649, "Huge": 1e40, "Whole": 3.0})",
     {{"Max", INT32_MAX}, {"Min", INT32_MIN}},
     {},
     {"Above", "Below", "Huge", "Whole"}},
    {"a key given twice", R"({"Coins": 5, "Coins": "x", "Other": 1})", {{"Other", 1}}, {}, {"Coins"}},
    {"nested to the limit",  // the object itself is the first level
     R"({"a": )" + Nested(PreferenceStore::kMaxDepth - 1) + R"(, "b": 3})",
     {{"b", 3}},
     {},
     {"a"}},
    // Hostile files: the whole file is refused and the store starts empty.
    {"a number beyond a double", R"({"Level": 3, "AdsTurn": 1e999})", {}, {}, {}, {"Level"}},
    {"a negative number beyond a double", R"({"Level": 3, "AdsTurn": -1e999})", {}, {}, {}, {"Level"}},
    {"a number beyond a double inside a value", R"({"Level": 3, "Boats": [1, {"x": 1E+400}]})", {}, {}, {}, {"Level"}},
    {"a number beyond a double alone", "1e999", {}, {}, {}, {}},
    {"one level past the limit", R"({"a": )" + Nested(PreferenceStore::kMaxDepth) + R"(, "b": 3})", {}, {}, {}, {"b"}},
    {"deep objects followed by another key", R"({"a": )" + Nested(1000, '{') + R"(, "b": 3})", {}, {}, {}, {"b"}},
    {"very deep arrays followed by another key", R"({"a": )" + Nested(150000) + R"(, "b": 3})", {}, {}, {}, {"b"}},
    {"past the limit after text that ends in a backslash",
     R"({"Name": "back\\", "a": )" + Nested(PreferenceStore::kMaxDepth) + "}",
     {},
     {},
     {},
     {"Name"}},
    {"very deep and never closed", R"({"b": 3, "a": )" + std::string(150000, '['), {}, {}, {}, {"b"}},
    {"larger than the bound",
     R"({"b": 3, "pad": ")" + std::string(PreferenceStore::kMaxFileBytes, 'x') + R"("})",
     {},
     {},
     {},
     {"b"}},
};

// Brackets inside text (escaped quotes too) are not nesting.
TEST_F(PreferenceStoreTest, BracketsInsideTextDoNotCountAsNesting) {
  const std::string asJson = std::string(1000, '[') + R"(\")" + std::string(1000, '{');
  WriteFile(File(), R"({"Name": ")" + asJson + R"(", "Level": 3})");
  LogCapture log;
  PreferenceStore store(folder);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(store.GetString("Name"), std::string(1000, '[') + "\"" + std::string(1000, '{'));
  EXPECT_EQ(store.GetInt("Level"), 3);
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsMovedAsideWithOneErrorLine) {
  for (const CorruptCase& c : kCorrupt) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    WriteFile(File(), c.bytes);

    LogCapture log;
    PreferenceStore store(folder);

    const std::vector<fs::path> broken = Broken();
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(Read(broken[0]), c.bytes);
    EXPECT_FALSE(fs::exists(File()));
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0].text;
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(line.find(File().string() + " "), std::string::npos) << line;
    EXPECT_NE(line.find(broken[0].string()), std::string::npos) << line;
    for (const std::string& key : c.droppedKeys) {
      EXPECT_NE(line.find("\"" + key + "\""), std::string::npos) << line;
      EXPECT_FALSE(store.HasKey(key)) << key;
    }
    for (const auto& [key, value] : c.keptInts) EXPECT_EQ(store.GetInt(key, -7), value) << key;
    for (const auto& [key, value] : c.keptText) EXPECT_EQ(store.GetString(key), value) << key;
    for (const std::string& key : c.notKept) EXPECT_FALSE(store.HasKey(key)) << key;

    // The readable keys go back into a whole prefs.json at the next save.
    ASSERT_TRUE(store.Save());
    PreferenceStore reloaded(folder);
    for (const auto& [key, value] : c.keptInts) EXPECT_EQ(reloaded.GetInt(key, -7), value) << key;
    for (const auto& [key, value] : c.keptText) EXPECT_EQ(reloaded.GetString(key), value) << key;
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST_F(PreferenceStoreTest, ASecondUnreadableFileDoesNotReplaceTheFirst) {
  LogCapture log;
  WriteFile(File(), "first broken file");
  { PreferenceStore store(folder); }
  WriteFile(File(), "second broken file");
  { PreferenceStore store(folder); }

  const std::vector<fs::path> broken = Broken();
  ASSERT_EQ(broken.size(), 2u);
  std::vector<std::string> contents = {Read(broken[0]), Read(broken[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first broken file", "second broken file"}));
}

// The damaged copies of values, by name.
std::vector<fs::path> Damaged(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("prefs.json.damaged-")) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(PreferenceStoreTest, KeepAsideWritesTheValueExactlyToANewFileEachTime) {
  const std::string odd = std::string("5O0,\"quoted\"\n") + '\0' + ",é🚤,";
  {
    PreferenceStore store(folder);
    store.SetString("Record", odd);
    store.SetInt("Count", -7);
    ASSERT_TRUE(store.Save());
  }
  const std::string file = Read(File());
  std::vector<fs::path> kept;
  for (int launch = 0; launch < 3; ++launch) {
    PreferenceStore store(folder);
    std::string why;
    const fs::path text = store.KeepAside("Record", why);
    ASSERT_FALSE(text.empty()) << why;
    EXPECT_EQ(store.KeepAside("Record", why), text) << "the same value again: the same copy";
    const fs::path number = store.KeepAside("Count", why);
    ASSERT_FALSE(number.empty()) << why;
    EXPECT_NE(number, text);
    EXPECT_EQ(nlohmann::json::parse(Read(text)), nlohmann::json({{"Record", odd}}));
    EXPECT_EQ(nlohmann::json::parse(Read(number)), nlohmann::json({{"Count", -7}}));
    EXPECT_EQ(text.parent_path(), folder);
    EXPECT_TRUE(text.filename().string().starts_with("prefs.json.damaged-")) << text;
    kept.push_back(text);
    kept.push_back(number);

    store.SetString("Record", "changed");  // a new value is a new copy
    const fs::path changed = store.KeepAside("Record", why);
    ASSERT_FALSE(changed.empty()) << why;
    EXPECT_EQ(nlohmann::json::parse(Read(changed)), nlohmann::json({{"Record", "changed"}}));
    kept.push_back(changed);
  }
  // Nine copies, none over another (they share a second, so most carry -N), no temporary file left,
  // and prefs.json as it was.
  EXPECT_EQ(Damaged(folder), [&] {
    std::sort(kept.begin(), kept.end());
    return kept;
  }());
  EXPECT_EQ(std::set<fs::path>(kept.begin(), kept.end()).size(), 9u);
  EXPECT_EQ(Read(File()), file);
  EXPECT_FALSE(fs::exists(folder / "prefs.json.damaged.tmp"));
}

TEST_F(PreferenceStoreTest, KeepAsideSaysWhyItKeptNothing) {
  std::string why;
  PreferenceStore memory;
  memory.SetString("Record", "x");
  EXPECT_TRUE(memory.KeepAside("Record", why).empty());
  EXPECT_NE(why.find("in memory only"), std::string::npos) << why;

  PreferenceStore store(folder);
  why.clear();
  EXPECT_TRUE(store.KeepAside("Missing", why).empty());
  EXPECT_NE(why.find("\"Missing\""), std::string::npos) << why;
  EXPECT_FALSE(fs::exists(folder));

  // The temporary copy's name is taken by a folder: nothing is kept, and nothing else is touched.
  store.SetString("Record", "x");
  ASSERT_TRUE(store.Save());
  fs::create_directories(folder / "prefs.json.damaged.tmp" / "in-the-way");
  why.clear();
  EXPECT_TRUE(store.KeepAside("Record", why).empty());
  EXPECT_NE(why.find("prefs.json.damaged.tmp"), std::string::npos) << why;
  EXPECT_EQ(PreferenceStore(folder).GetString("Record"), "x");
}

TEST_F(PreferenceStoreTest, TheWorldGivesTheSetStoreOrItsOwnInMemoryOne) {
  World bare;
  PreferenceStore& own = PreferenceStore::Of(bare);
  EXPECT_TRUE(own.IsInMemory());
  own.SetInt("Level", 5);
  EXPECT_TRUE(own.Save());
  EXPECT_EQ(&PreferenceStore::Of(bare), &own);
  EXPECT_EQ(PreferenceStore::Of(bare).GetInt("Level"), 5);

  World world;
  PreferenceStore store(folder);
  world.SetService(&store);
  EXPECT_EQ(&PreferenceStore::Of(world), &store);
  EXPECT_FALSE(store.IsInMemory());
  EXPECT_TRUE(PreferenceStore(fs::path()).IsInMemory());
}

}  // namespace

// Something that is not a plain file where prefs.json belongs is never opened (a pipe would wait
// for ever) and is put aside like any unreadable file.
TEST_F(PreferenceStoreTest, APipeOrFolderInPlaceOfTheFileIsPutAside) {
  for (bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (pipe)
      ASSERT_EQ(0, ::mkfifo(File().c_str(), 0600));
    else
      fs::create_directories(File());
    LogCapture log;
    PreferenceStore store(folder);
    EXPECT_EQ(1u, Broken().size());
    EXPECT_EQ(1, log.Count(LogLevel::Error));
    store.SetInt("Level", 4);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(4, PreferenceStore(folder).GetInt("Level"));
  }
}

// The file is written by hand into storage the store keeps; it is byte for byte what the JSON
// library writes for the same values (keys in order, two-space indent, the library's escapes), and
// text that is not UTF-8 is written as the library writes it, with replacement characters.
TEST_F(PreferenceStoreTest, TheSavedFileIsWhatTheJsonLibraryWrites) {
  using Value = std::variant<std::string, int>;
  struct Case {
    const char* what;
    std::map<std::string, Value> values;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"numbers",
       {{"zero", 0},
        {"minus", -1},
        {"least", std::numeric_limits<std::int32_t>::min()},
        {"most", std::numeric_limits<std::int32_t>::max()}}},
      {"escapes",
       {{"quote \" and \\ backslash", std::string("\"\\\"")},
        {"controls", std::string("\b\f\n\r\t \x01\x1f \x7f")},
        {std::string("nul\0key", 7), std::string("nul\0inside", 10)}}},
      {"UTF-8", {{"é ü 漢字 🚤", std::string("\xEF\xBF\xBD U+FFFD, \xF4\x8F\xBF\xBF the last")}}},
      {"a record", {{"Quillwave::PlayerPrefs", std::string("12,40,3,True,True,False,")}, {"AdsTurn", 2}}},
      {"not UTF-8",
       {{"stray", std::string("\xff")},
        {"overlong", std::string("\xC0\xAF")},
        {"surrogate", std::string("\xED\xA0\x80")},
        {"past U+10FFFF", std::string("\xF4\x90\x80\x80")},
        {"cut short \xE2\x82", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path caseFolder = root / c.what;
    PreferenceStore store(caseFolder);
    store.SetInt("gone", 1);  // so that even the empty store has something to save
    store.DeleteKey("gone");
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    for (const auto& [key, value] : c.values) {
      if (const auto* text = std::get_if<std::string>(&value)) {
        store.SetString(key, *text);
        expected[key] = *text;
      } else {
        store.SetInt(key, std::get<int>(value));
        expected[key] = std::get<int>(value);
      }
    }
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(expected.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n",
              Read(caseFolder / "prefs.json"));
  }
}

// A record that changes (and grows within the room made for it) is set and saved without one
// allocation, whether the room was made before the key was first set or after.
TEST_F(PreferenceStoreTest, SavingAChangedRecordAllocatesNothing) {
  constexpr std::size_t kMost = 48;
  for (bool reserveFirst : {true, false}) {
    SCOPED_TRACE(reserveFirst ? "room made before the key is set" : "room made after");
    const fs::path storeFolder = root / (reserveFirst ? "before" : "after");
    PreferenceStore store(storeFolder);
    if (reserveFirst) store.ReserveText("Record", kMost);
    store.SetString("Record", "0,");
    store.SetInt("Turn", 0);
    if (!reserveFirst) store.ReserveText("Record", kMost);
    ASSERT_TRUE(store.Save());  // the first save makes the file's storage

    char text[kMost];
    std::size_t length = 0;
    bool saved = true;
    const std::int64_t before = AllocationCount();
    for (int i = 1; i <= 400; ++i) {
      // Longer and shorter again: "1,", "2,2,", ... up to the room, then from the start.
      length = 0;
      for (int piece = 0; piece <= i % 12; ++piece) {
        char* end = std::to_chars(text + length, text + kMost - 1, i).ptr;
        *end++ = ',';
        length = static_cast<std::size_t>(end - text);
      }
      store.SetString("Record", std::string_view(text, length));
      store.SetInt("Turn", i);
      saved = store.Save() && saved;
    }
    EXPECT_EQ(0, AllocationCount() - before);
    EXPECT_TRUE(saved);
    const PreferenceStore reread(storeFolder);
    EXPECT_EQ(std::string(text, length), reread.GetString("Record"));
    EXPECT_EQ(400, reread.GetInt("Turn"));
  }
}
