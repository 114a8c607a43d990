#include <gtest/gtest.h>

#include "app/App.h"
#include "app/AppOptions.h"

using namespace qw;

TEST(AppOptions, ReadsEveryFlag) {
  ParsedOptions p =
      ParseAppOptions({"--headless", "--frames", "600", "--fixed-dt", "0.0166667", "--seed", "42", "--data-dir",
                       "/tmp/qw", "--assets", "here", "--scene", "scenes/Test", "--dump-template", "boats/Dinghy"});
  ASSERT_TRUE(p.options) << p.error;
  EXPECT_TRUE(p.options->headless);
  EXPECT_EQ(600, p.options->frames);
  EXPECT_FLOAT_EQ(0.0166667f, p.options->fixedDt);
  EXPECT_EQ(42u, p.options->seed);
  EXPECT_TRUE(p.options->seedGiven);
  EXPECT_EQ("/tmp/qw", p.options->dataDir);
  EXPECT_EQ("here", p.options->assetsDir);
  EXPECT_EQ("scenes/Test", p.options->scene);
  EXPECT_EQ("boats/Dinghy", p.options->dumpTemplate);

  ParsedOptions defaults = ParseAppOptions({});
  ASSERT_TRUE(defaults.options);
  EXPECT_EQ(-1, defaults.options->frames);
  EXPECT_FALSE(defaults.options->seedGiven);
  EXPECT_EQ("scenes/Main", defaults.options->scene);
  EXPECT_FALSE(defaults.options->dataDir.empty());
}

TEST(AppOptions, BadValuesNameTheFlag) {
  struct Case {
    std::vector<std::string> args;
    const char* flag;
  };
  const Case cases[] = {
      {{"--frames"}, "--frames"},          {{"--frames", "ten"}, "--frames"},     {{"--frames", "-3"}, "--frames"},
      {{"--fixed-dt", "0"}, "--fixed-dt"}, {{"--fixed-dt", "nan"}, "--fixed-dt"}, {{"--fixed-dt", "5"}, "--fixed-dt"},
      {{"--seed", "1.5"}, "--seed"},       {{"--data-dir"}, "--data-dir"},        {{"--bogus"}, "--bogus"},
  };
  for (const Case& c : cases) {
    ParsedOptions p = ParseAppOptions(c.args);
    EXPECT_FALSE(p.options) << c.args[0];
    EXPECT_NE(std::string::npos, p.error.find(c.flag)) << p.error;
  }
}

TEST(App, RunsTheStartSceneForTheFramesAskedWithTheGivenSeedAndFrameTime) {
  AppOptions options;
  options.headless = true;
  options.frames = 3;
  options.fixedDt = 0.25f;
  options.seed = 42;
  options.seedGiven = true;
  options.assetsDir = QW_ASSETS_DIR;
  App app(options, {&RegisterSceneComponents});
  ASSERT_TRUE(app.Start());
  EXPECT_EQ(42u, app.GetWorld().GetRandom().Seed());
  EXPECT_NE(nullptr, app.GetWorld().Find("Main"));
  EXPECT_EQ(0, app.Run());
  EXPECT_EQ(3, app.GetWorld().GetTime().FrameCount());
  EXPECT_DOUBLE_EQ(0.75, app.GetWorld().GetTime().GameTime());
  EXPECT_FALSE(app.RunOneFrame()) << "stays stopped";
}
