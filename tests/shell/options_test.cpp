/*
 * Checks that parseCommandLine turns a list of argument strings into a result (run, help or bad),
 * a set of option flags and a message, and that usageText lists the options. Each test builds its
 * arguments inline and reads the returned struct directly, so no state is shared.
 */
#include <gtest/gtest.h>

#include "shell/options.hpp"

namespace kalmeo {
namespace options_test {

TEST(CommandLine, OptionsWithOneOrTwoDashesAndExplicitValues) {
    // One call mixes one-dash and two-dash spellings with both =true and =false, so each flag
    // shows which spelling set it; uninstall is never named and stays false.
    auto p = parseCommandLine({"--test", "-demarrage", "--installer=false", "-mettre-a-jour=true"});
    ASSERT_EQ(p.result, parsedCommandLine::run);
    EXPECT_TRUE(p.options.test);
    EXPECT_TRUE(p.options.logonStart);
    EXPECT_FALSE(p.options.install);
    EXPECT_TRUE(p.options.update);
    EXPECT_FALSE(p.options.uninstall);
}

TEST(CommandLine, ArgumentsAfterTheOptionsAreIgnored) {
    // The plain argument "fichier" ends the options, so the -desinstaller after it leaves
    // uninstall false while the result stays run.
    auto p = parseCommandLine({"-test", "fichier", "-desinstaller"});
    EXPECT_EQ(p.result, parsedCommandLine::run);
    EXPECT_TRUE(p.options.test);
    EXPECT_FALSE(p.options.uninstall);
}

TEST(CommandLine, HelpAndErrors) {
    EXPECT_EQ(parseCommandLine({"-h"}).result, parsedCommandLine::help);
    EXPECT_EQ(parseCommandLine({"--help"}).result, parsedCommandLine::help);
    EXPECT_EQ(parseCommandLine({"-aide"}).result, parsedCommandLine::help);
    // Each bad input must also carry a non-empty message: an unknown name, a value other than true
    // or false, three dashes, and an empty name.
    for (auto bad : {std::vector<std::string>{"-inconnue"}, {"--test=peut-etre"}, {"---test"}, {"-=1"}}) {
        auto p = parseCommandLine(bad);
        EXPECT_EQ(p.result, parsedCommandLine::bad) << bad[0];
        EXPECT_FALSE(p.message.empty());
    }
    EXPECT_NE(usageText().find("-apres-installation"), std::string::npos);
    EXPECT_NE(usageText().find("lancé par Windows à l'ouverture de session"), std::string::npos);
}

}  // namespace options_test
}  // namespace kalmeo
