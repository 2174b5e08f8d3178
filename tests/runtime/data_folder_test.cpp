// Where the books live: beside a writable executable, else in the user's XDG data folder.
#include "core/runtime/data_folder.h"
#include "core/runtime/record_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(DataFolder, ChoiceFollowsWritabilityAndTheEnvironment) {
    const struct {
        const char* exe;
        bool writable;
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        // A build tree or a portable copy keeps its books beside the executable.
        {"/home/ann/src/pl/build", true, "/home/ann/.data", "/home/ann", "/home/ann/src/pl/build"},
        // An installed program cannot write its folder.
        {"/opt/pl/bin", false, "/home/ann/.data", "/home/ann", "/home/ann/.data/plainledger"},
        {"/opt/pl/bin", false, "/home/ann/.data/", "/home/ann", "/home/ann/.data/plainledger"},
        {"/opt/pl/bin", false, "", "/home/ann", "/home/ann/.local/share/plainledger"},
        {"/opt/pl/bin", false, "relative/path", "/home/ann/", "/home/ann/.local/share/plainledger"},
        // Root can write /usr/bin, yet its books do not belong there.
        {"/usr/bin", true, "", "/root", "/root/.local/share/plainledger"},
        {"/usr/local/bin", true, "/srv/x", "/root", "/srv/x/plainledger"},
        // Nowhere else to go: the executable's folder, and the error tells which folder failed.
        {"/opt/pl/bin", false, "", "", "/opt/pl/bin"},
        {"/opt/pl/bin", false, "", "~", "/opt/pl/bin"},
        {"/opt/pl/bin", false, "/", "/home/ann", "/plainledger"},
    };
    for (const auto& c : cases) {
        KemDataFolderFacts facts{c.exe, c.writable, c.xdg, c.home};
        EXPECT_EQ(kem_choose_data_folder(facts), c.expected)
            << c.exe << " " << c.writable << " '" << c.xdg << "' '" << c.home << "'";
    }
}

TEST(DataFolder, SystemProgramFoldersThroughLinks) {
    EXPECT_TRUE(kem_is_system_program_folder("/usr/bin"));
    EXPECT_TRUE(kem_is_system_program_folder("/usr/bin/"));
    EXPECT_TRUE(kem_is_system_program_folder("/bin")); // a link to /usr/bin on merged systems
    EXPECT_FALSE(kem_is_system_program_folder("/usr"));
    EXPECT_FALSE(kem_is_system_program_folder("/opt/pl/bin"));
    TempFolder temp;
    fs::create_directory_symlink("/usr/bin", temp / "bin");
    EXPECT_TRUE(kem_is_system_program_folder(temp / "bin"));
}

TEST(DataFolder, ThisProcessFromItsExecutableAndEnvironment) {
    TempFolder temp;
    const std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    const bool hadXdg = getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);

    kem_set_program_folder_for_tests(temp / "bin");
    fs::create_directory(temp / "bin");
    KemDataFolderFacts facts = kem_data_folder_facts();
    EXPECT_EQ(facts.executableFolder, temp / "bin");
    EXPECT_EQ(facts.xdgDataHome, temp / "xdg");
    if (geteuid() != 0) { // root writes anything
        fs::permissions(temp / "bin", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(kem_data_folder(), temp / "xdg/plainledger");
        fs::permissions(temp / "bin", fs::perms::owner_all);
    }
    EXPECT_EQ(kem_data_folder(), temp / "bin");

    kem_set_program_folder_for_tests("");
    if (hadXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(DataFolder, MakeFolderPathCreatesParentsForTheUserOnly) {
    TempFolder temp;
    const std::string deep = temp / "a/b/plainledger";
    ASSERT_TRUE(kem_make_folder_path(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    struct stat st {};
    ASSERT_EQ(stat((temp / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
    EXPECT_TRUE(kem_make_folder_path(deep + "/")); // there already
    std::ofstream(temp / "file") << "x";
    EXPECT_FALSE(kem_make_folder_path(temp / "file/sub"));
    EXPECT_FALSE(kem_make_folder_path(temp / "file"));
    EXPECT_FALSE(kem_make_folder_path(""));
}

} // namespace
