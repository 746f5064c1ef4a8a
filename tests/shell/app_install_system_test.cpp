/*
 * Runs appInstallSystem::installApp against a fake integration, with every path inside a scratch
 * directory and the running executable placed in a downloads folder apart from the install layout.
 * It then checks that the file at installLayout::icon holds exactly appIconICO, whose first four
 * bytes form the ICO header.
 */
#include <gtest/gtest.h>

#include "base/files.hpp"
#include "install/fake_integration.hpp"
#include "shell/app_install_system.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace app_install_system_test {

namespace fs = std::filesystem;

TEST(AppInstallSystem, InstallsTheProgramsOwnIcon) {
    testing::scratchDir root;
    testing::fakeIntegration sys;
    installLayout where{root.path() / "Programs" / "Kalmeo", root.path() / "Roaming" / "Kalmeo", root.path() / "Temp"};
    fs::create_directories(where.temp);
    fs::create_directories(root.path() / "Menu");
    sys.startMenu = root.path() / "Menu" / "Kalmeo.lnk";
    sys.desktop = root.path() / "Bureau" / "Kalmeo.lnk";
    sys.exe = root.path() / "Téléchargements" / "kalmeo.exe";
    ASSERT_TRUE(saveFileAtomic(sys.exe, "programme").ok());

    appInstallSystem install(sys, where, false, [](const std::string&) {});
    ASSERT_TRUE(install.installApp(false, false, {}).ok());
    std::string icon = readFile(where.icon()).bytes;
    EXPECT_EQ(icon, appIconICO());
    EXPECT_EQ(icon.substr(0, 4), std::string("\0\0\1\0", 4)) << "an ICO file";
}

}  // namespace app_install_system_test
}  // namespace kalmeo
