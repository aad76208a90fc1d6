#include "game/LaunchOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchOptions, ParsesTheDocumentedFlags)
{
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(ParseLaunchOptions({"--headless", "--frames", "600", "--data-dir", "D", "--seed", "7", "--set",
                                    "a.b=c=d", "--autoplay=0.25", "--levels", "15"},
                                   o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.dataDir, "D");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.overrides, std::vector<std::string>{"a.b=c=d"});
    EXPECT_TRUE(o.autoplay);
    EXPECT_FLOAT_EQ(o.missRate, 0.25f);
    EXPECT_EQ(o.levels, 15);
}

TEST(LaunchOptions, RejectsBadArgumentsWithAMessage)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"}, {"--frames", "-1"}, {"--frames", "12x"}, {"--seed", "abc"}, {"--set", "novalue"},
        {"--set", "=x"}, {"--autoplay=2"}, {"--autoplay="}, {"--levels", "0"}, {"--bogus"},
        {"--record", "a", "--replay", "b"},
    };
    for (const auto& args : bad) {
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(ParseLaunchOptions(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

} // namespace
