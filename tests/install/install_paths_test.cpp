/*
 * Tests the install path helpers: installDir and installedExe built from LOCALAPPDATA, foldCase's
 * lowering of letters beyond ASCII, and samePath's comparison after case folding, dot removal and
 * link resolution. localAppDataOverride sets the variable for one test's scope and writes the
 * saved value back when it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/files.hpp"
#include "base/text.hpp"
#include "install/install_paths.hpp"
#include "test_support.hpp"

namespace kalmeo {
namespace install_paths_test {

namespace fs = std::filesystem;

// Sets LOCALAPPDATA for one test and puts the old value back.
class localAppDataOverride {
public:
    explicit localAppDataOverride(const std::string& value) {
        // A variable that was not set leaves old_ empty, and the destructor writes back that empty
        // value.
        if (const char* old = std::getenv("LOCALAPPDATA")) old_ = old;
        set(value);
    }
    ~localAppDataOverride() { set(old_); }

private:
    static void set(const std::string& v) {
#ifdef _WIN32
        // On Windows the value goes in as UTF-16 through the wide call, so non-ASCII letters
        // survive.
        std::u16string wide = toUtf16("LOCALAPPDATA=" + v);
        _wputenv(reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
        // The last argument 1 overwrites any value already set.
        setenv("LOCALAPPDATA", v.c_str(), 1);
#endif
    }
    std::string old_;
};

TEST(InstallDir, IsUnderLocalAppData) {
    testing::scratchDir dir;
    std::string base = pathToUtf8(dir.path());
    localAppDataOverride env(base);
    EXPECT_EQ(installDir(), dir.path() / "Programs" / "Kalmeo");
    EXPECT_EQ(installedExe(), dir.path() / "Programs" / "Kalmeo" / "kalmeo.exe");
    // The scratch folder's name has a non-ASCII letter, checked to survive the trip through the
    // environment.
    EXPECT_NE(pathToUtf8(installDir()).find("essai é"), std::string::npos);
}

// An empty variable gives a relative path, which installApp refuses.
TEST(InstallDir, IsRelativeWithoutLocalAppData) {
    localAppDataOverride env("");
    EXPECT_EQ(installDir(), fs::path("Programs") / "Kalmeo");
    EXPECT_TRUE(installedExe().is_relative());
}

// Latin, Greek and Cyrillic capitals are lowered; ×, ß, digits, punctuation and CJK characters are
// unchanged.
TEST(FoldCase, LowersTheLettersOfUserNames) {
    struct row {
        const char* given;
        const char* folded;
    } rows[] = {
        {"C:\\Users\\ÉLODIE\\AppData", "c:\\users\\élodie\\appdata"},
        {"ÀÇÈÌÑÒÙÝ ÆØÞ", "àçèìñòùý æøþ"},
        {"ŁUKASZ ŒUVRE ŸVES ŽOFIA ĞÜL", "łukasz œuvre ÿves žofia ğül"},
        {"ΑΘΗΝΑ МОСКВА ЁЖ", "αθηνα москва ёж"},
        {"× ß 7 _ 中文", "× ß 7 _ 中文"},
    };
    for (const auto& r : rows) EXPECT_EQ(foldCase(r.given), r.folded) << r.given;
}

// The executable exists, so the compared paths are resolved against the file system.
TEST(SamePath, IgnoresCaseDotsAndRedundantSeparators) {
    testing::scratchDir dir;
    fs::path exe = dir.path() / "Programs" / "Kalmeo" / "kalmeo.exe";
    ASSERT_TRUE(saveFileAtomic(exe, "MZ").ok());
    std::string s = pathToUtf8(exe);
    std::string d = pathToUtf8(dir.path());
    struct row {
        std::string other;
        bool same;
    } rows[] = {
        {s, true},
        {toUpperAscii(s), true},
        {pathToUtf8(dir.path() / "Programs" / "." / "Kalmeo" / ".." / "Kalmeo" / "KALMEO.EXE"), true},
        {d + "//Programs///Kalmeo//kalmeo.exe", true},
        {pathToUtf8(dir.path() / "Programs" / "Kalmeo" / "kalmeo.exe.old"), false},
        {pathToUtf8(dir.path() / "Programs" / "kalmeo.exe"), false},
        // Files that do not exist are compared as written.
        {pathToUtf8(dir.path() / "Absent" / ".." / "Programs" / "Kalmeo" / "kalmeo.exe"), true},
    };
    for (const auto& r : rows) EXPECT_EQ(samePath(exe, pathFromUtf8(r.other)), r.same) << r.other;
    // Neither path exists, so they are compared as written, ignoring the trailing separator and
    // the case of non-ASCII letters.
    EXPECT_TRUE(samePath(pathFromUtf8("/nulle/part/Élodie/"), pathFromUtf8("/NULLE/part/élodie")));
    EXPECT_FALSE(samePath(pathFromUtf8("/nulle/part/a"), pathFromUtf8("/nulle/part/b")));
}

// A path through a directory link names the same file as the real path.
TEST(SamePath, ResolvesSymbolicLinks) {
    testing::scratchDir dir;
    fs::path exe = dir.path() / "vrai" / "kalmeo.exe";
    ASSERT_TRUE(saveFileAtomic(exe, "MZ").ok());
    std::error_code ec;
    fs::create_directory_symlink(dir.path() / "vrai", dir.path() / "lien", ec);
    // The test is skipped where links cannot be created.
    if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
    EXPECT_TRUE(samePath(exe, dir.path() / "lien" / "kalmeo.exe"));
    // The link names the folder, not the file inside it.
    EXPECT_FALSE(samePath(dir.path() / "lien", exe));
}

}  // namespace install_paths_test
}  // namespace kalmeo
