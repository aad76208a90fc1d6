#include "game/LaunchOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchOptions, ParsesTheDocumentedFlags)
{
    LaunchOptions o;
    std::string error;
    // Values come in two styles: "--frames" takes the next argument, while "--autoplay" carries
    // its value after an equals sign.
    ASSERT_TRUE(ParseLaunchOptions({"--headless", "--frames", "600", "--data-dir", "D", "--seed", "7", "--set",
                                    "a.b=c=d", "--autoplay=0.25", "--levels", "15"},
                                   o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.dataDir, "D");
    EXPECT_EQ(o.seed, 7u);
    // The override is kept whole: the second equals sign in "a.b=c=d" neither splits the text nor
    // makes it an error.
    EXPECT_EQ(o.overrides, std::vector<std::string>{"a.b=c=d"});
    EXPECT_TRUE(o.autoplay);
    EXPECT_FLOAT_EQ(o.missRate, 0.25f);
    EXPECT_EQ(o.levels, 15);
}

TEST(LaunchOptions, RejectsBadArgumentsWithAMessage)
{
    // "12x" must fail although it starts with a number, and "=x" although it has an equals sign,
    // because nothing stands before it. In the last row both flags have their value, and it is the
    // pair that is refused.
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

TEST(LaunchOptions, NumbersOutOfRangeAndEmptyValuesSayWhat)
{
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frames", "4294967296"}, "--frames needs a whole number from 0 to 2147483647, got \"4294967296\""},
        {{"--frames", "99999999999999999999999"}, "--frames needs a whole number from 0 to 2147483647"},
        {{"--levels", "2147483648"}, "--levels needs a whole number from 1 to 2147483647"},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4611686018427387904, got \"-1\""},
        {{"--data-dir", ""}, "--data-dir needs a folder name, got an empty one"},
        {{"--set", "a b=c"}, "--set: the key \"a b\" has a space or control character; write KEY=VALUE"},
        {{"--set", "save.passphrase\t=secret"}, "the key \"save.passphrase\t\""},
    };
    for (const auto& c : cases) {
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(ParseLaunchOptions(c.args, o, error)) << c.says;
        EXPECT_EQ(error.find("secret"), std::string::npos) << "a value is never shown";
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    LaunchOptions o;
    std::string error;
    ASSERT_TRUE(ParseLaunchOptions({"--frames", "2147483647", "--levels", "2147483647"}, o, error)) << error;
    EXPECT_EQ(o.frames, 2147483647);
}

} // namespace

namespace {

TEST(LaunchOptions, ParsesScreenshotMomentsTapsAndProfile)
{
    struct Case {
        std::vector<std::string> args;
        ShotMomentKind kind;
        std::string pageClass;
    };
    // The second row names the moment before the picture, so the parser cannot demand
    // "--screenshot" at the time it reads "--screenshot-at".
    const std::vector<Case> cases = {
        {{"--screenshot", "s.png", "--screenshot-at", "home"}, ShotMomentKind::Home, ""},
        {{"--screenshot-at", "aim", "--screenshot", "s.png"}, ShotMomentKind::Aim, ""},
        {{"--screenshot", "s.png", "--screenshot-at", "hit"}, ShotMomentKind::Hit, ""},
        {{"--screenshot", "s.png", "--screenshot-at", "win"}, ShotMomentKind::Win, ""},
        {{"--screenshot", "s.png", "--screenshot-at", "loss"}, ShotMomentKind::Loss, ""},
        {{"--screenshot", "s.png", "--screenshot-at", "page:UISkins"}, ShotMomentKind::Page, "UISkins"},
        {{"--screenshot", "s.png"}, ShotMomentKind::None, ""},
    };
    for (const Case& c : cases) {
        LaunchOptions o;
        std::string error;
        ASSERT_TRUE(ParseLaunchOptions(c.args, o, error)) << c.args.back() << ": " << error;
        EXPECT_EQ(o.screenshotAt.kind, c.kind) << c.args.back();
        EXPECT_EQ(o.screenshotAt.pageClass, c.pageClass);
    }

    LaunchOptions o;
    std::string error;
    // A repeated "--tap" adds to the list in the order given, and "--autoplay" is also valid
    // without a value.
    ASSERT_TRUE(ParseLaunchOptions({"--tap", "SkinButton", "--profile", "--tap", "Cha*", "--autoplay"}, o, error))
        << error;
    EXPECT_EQ(o.taps, (std::vector<std::string>{"SkinButton", "Cha*"}));
    EXPECT_TRUE(o.profile);
    EXPECT_TRUE(o.autoplay);
}

TEST(LaunchOptions, RejectsBadMomentsAndTaps)
{
    // Moment names are case sensitive, so "Home" fails where "home" passes. A page name may not be
    // empty, start with a digit or contain a space, and a tap pattern needs text before its star.
    const std::vector<std::vector<std::string>> bad = {
        {"--screenshot-at", "home"}, // no picture to take
        {"--screenshot", "s.png", "--screenshot-at"},
        {"--screenshot", "s.png", "--screenshot-at", "Home"},
        {"--screenshot", "s.png", "--screenshot-at", "lose"},
        {"--screenshot", "s.png", "--screenshot-at", "page:"},
        {"--screenshot", "s.png", "--screenshot-at", "page:9Skins"},
        {"--screenshot", "s.png", "--screenshot-at", "page:UI Skins"},
        {"--tap"},
        {"--tap", ""},
        {"--tap", "*"},
    };
    for (const auto& args : bad) {
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(ParseLaunchOptions(args, o, error)) << args.back();
        EXPECT_FALSE(error.empty()) << args.back();
    }
}

} // namespace
