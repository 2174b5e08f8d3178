#include "core/runtime/record_file.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kSize = 160;
using Record = std::array<unsigned char, kSize>;

Record make_record(int32_t recno, unsigned char tag) {
    Record r{};
    r.fill(tag);
    const auto u = static_cast<uint32_t>(recno);
    r[0] = u & 0xff;
    r[1] = (u >> 8) & 0xff;
    r[2] = (u >> 16) & 0xff;
    r[3] = (u >> 24) & 0xff;
    return r;
}

int32_t recno_of(const Record& r) {
    return static_cast<int32_t>(r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh folder per test; the current directory (which kem_dir_exists moves) is put back.
class RecordFile : public ::testing::Test {
protected:
    void SetUp() override { cwd_ = fs::current_path(); }
    void TearDown() override {
        for (int32_t id : open_)
            kem_file_close(id);
        fs::current_path(cwd_);
    }
    std::string path(const std::string& name) const { return (fs::path(dir_) / name).string(); }
    int32_t open(const std::string& file, int32_t size = kSize) {
        int32_t id = 0;
        (void)kem_file_open(&id, file.c_str(), size); // the tests check the status
        open_.push_back(id);
        return id;
    }
    static void write_text(const std::string& file, const std::string& text) {
        WriteWholeFile(file, text);
    }
    static std::string read_text(const std::string& file) { return ReadWholeFile(file); }

    fs::path cwd_;
    TempFolder temp_;
    std::string dir_ = temp_.Path();
    std::vector<int32_t> open_;
};

// A 1024-byte zero file holds six deleted 160-byte records and a 64-byte tail.
TEST_F(RecordFile, ZeroFileWithTwoRecordsWritten) {
    const std::string db = path("db.zubdb");
    ASSERT_EQ(kem_create_section_file(db.c_str(), 0), 0);
    EXPECT_EQ(fs::file_size(db), 1024u);

    const int32_t id = open(db);
    ASSERT_EQ(kem_file_status(id), 0);
    ASSERT_NE(kem_file_block(id), nullptr);
    EXPECT_EQ(kem_file_block(id)->buffer_size, 512);

    Record r{};
    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_NEXT));
    EXPECT_EQ(kem_file_status(id), KEM_STS_EOF);

    for (int32_t n : {1, 2}) {
        const Record w = make_record(n, static_cast<unsigned char>(0x40 + n));
        kem_file_write(id, w.data());
        ASSERT_EQ(kem_file_status(id), 0) << n;
    }
    EXPECT_EQ(fs::file_size(db), 1024u);

    ASSERT_TRUE(kem_file_rewind(id));
    ASSERT_TRUE(kem_file_read(id, r.data(), KEM_READ_NEXT));
    EXPECT_EQ(recno_of(r), 1);
    EXPECT_EQ(r[100], 0x41);
    ASSERT_TRUE(kem_file_read(id, r.data(), KEM_READ_NEXT));
    EXPECT_EQ(recno_of(r), 2);
    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_NEXT)); // four zero slots, then the tail
    EXPECT_EQ(kem_file_status(id), KEM_STS_EOF);

    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_BY_NUMBER, 3)); // deleted
    EXPECT_EQ(kem_file_status(id), KEM_STS_EOF);
    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_BY_NUMBER, 7)); // only the 64-byte tail
    EXPECT_EQ(kem_file_status(id), KEM_STS_EOF);
    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_BY_NUMBER, 8)); // beyond the end
    EXPECT_EQ(kem_file_status(id), KEM_STS_EOF);
    ASSERT_TRUE(kem_file_read(id, r.data(), KEM_READ_BY_NUMBER, 2));
    EXPECT_EQ(r[100], 0x42);
    EXPECT_EQ(kem_file_status(id), 0);
}

TEST_F(RecordFile, NextReadSkipsDeletedSlotsAndFollowsTheLastWrite) {
    const std::string db = path("gaps");
    ASSERT_EQ(kem_create_section_file(db.c_str(), 0), 0);
    const int32_t id = open(db);
    for (int32_t n : {1, 3, 6, 12}) { // 12 lies past the end: the file grows
        const Record w = make_record(n, static_cast<unsigned char>(n));
        kem_file_write(id, w.data());
        ASSERT_EQ(kem_file_status(id), 0);
    }
    EXPECT_EQ(fs::file_size(db), 12u * kSize);

    Record r{};
    std::vector<int32_t> seen;
    ASSERT_TRUE(kem_file_rewind(id));
    while (kem_file_read(id, r.data(), KEM_READ_NEXT))
        seen.push_back(recno_of(r));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 6, 12}));
    EXPECT_EQ(kem_file_status(id), KEM_STS_EOF);
    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_BY_NUMBER, 9)); // the gap reads as deleted

    // A record number that differs from the slot's place is still returned as stored.
    Record odd = make_record(50, 0x77);
    ASSERT_EQ(fs::file_size(db), 1920u);
    {
        std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4 * kSize);
        f.write(reinterpret_cast<const char*>(odd.data()), kSize);
    }
    ASSERT_TRUE(kem_file_rewind(id));
    seen.clear();
    while (kem_file_read(id, r.data(), KEM_READ_NEXT))
        seen.push_back(recno_of(r));
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 50, 6, 12}));

    // Mode 0 carries on after the record written last.
    ASSERT_TRUE(kem_file_rewind(id));
    const Record w2 = make_record(2, 0x22);
    kem_file_write(id, w2.data());
    ASSERT_TRUE(kem_file_read(id, r.data(), KEM_READ_NEXT));
    EXPECT_EQ(recno_of(r), 3);
}

TEST_F(RecordFile, WritesAreSeenByLaterReadsAndReachTheDisk) {
    const std::string db = path("coherent");
    ASSERT_EQ(kem_create_section_file(db.c_str(), 0), 0);
    const int32_t id = open(db);
    for (int32_t n = 1; n <= 6; ++n) {
        const Record w = make_record(n, 0x10);
        kem_file_write(id, w.data());
    }
    ASSERT_TRUE(kem_file_rewind(id));
    Record r{};
    ASSERT_TRUE(kem_file_read(id, r.data(), KEM_READ_NEXT)); // reads ahead over the whole file

    const Record changed = make_record(4, 0x99);
    kem_file_write(id, changed.data());
    ASSERT_EQ(kem_file_status(id), 0);
    ASSERT_TRUE(kem_file_read(id, r.data(), KEM_READ_BY_NUMBER, 4));
    EXPECT_EQ(r[50], 0x99);
    ASSERT_TRUE(kem_file_read(id, r.data(), KEM_READ_NEXT));
    EXPECT_EQ(recno_of(r), 5);

    // The record has left the program: another reader sees it without a close.
    const std::string bytes = read_text(db);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3 * kSize + 50]), 0x99);
    EXPECT_EQ(kem_file_sync(id), 0);
}

TEST_F(RecordFile, IdsAreNeverReusedAndUnknownIdsHaveStatus2) {
    const std::string a = path("a");
    ASSERT_EQ(kem_create_section_file(a.c_str(), 0), 0);
    EXPECT_EQ(kem_file_status(0), KEM_STS_UNKNOWN_ID);

    int32_t first = 0;
    ASSERT_TRUE(kem_file_open(&first, a.c_str(), kSize));
    EXPECT_EQ(kem_file_status(first + 1000), KEM_STS_UNKNOWN_ID); // never handed out
    kem_file_close(first);
    EXPECT_EQ(kem_file_status(first), KEM_STS_UNKNOWN_ID);
    kem_file_close(first); // an unknown id is ignored
    EXPECT_FALSE(kem_file_rewind(first));
    Record r{};
    EXPECT_FALSE(kem_file_read(first, r.data(), KEM_READ_NEXT));

    int32_t second = 0;
    ASSERT_TRUE(kem_file_open(&second, a.c_str(), kSize));
    EXPECT_GT(second, first);
    int32_t third = 0;
    ASSERT_TRUE(kem_file_open(&third, a.c_str(), kSize));
    EXPECT_EQ(third, second + 1);
    kem_file_close(second);
    kem_file_close(third);
}

TEST_F(RecordFile, FailedOpenKeepsItsIdAndError) {
    int32_t id = 0;
    EXPECT_FALSE(kem_file_open(&id, path("missing").c_str(), kSize));
    EXPECT_NE(id, 0);
    EXPECT_EQ(kem_file_status(id), ENOENT);
    Record r{};
    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_NEXT));
    EXPECT_EQ(kem_file_status(id), ENOENT);
    kem_file_close(id);
    EXPECT_EQ(kem_file_status(id), KEM_STS_UNKNOWN_ID);

    const int32_t folder = open(dir_);
    EXPECT_EQ(kem_file_status(folder), EISDIR);
    const std::string db = path("db");
    ASSERT_EQ(kem_create_section_file(db.c_str(), 0), 0);
    const int32_t bad = open(db, -160);
    EXPECT_EQ(kem_file_status(bad), KEM_STS_INVALID);
}

TEST_F(RecordFile, InvalidRequestsGiveStatus22) {
    const std::string db = path("db");
    ASSERT_EQ(kem_create_section_file(db.c_str(), 0), 0);
    const int32_t id = open(db);
    Record r{};
    EXPECT_FALSE(kem_file_read(id, r.data(), 2));
    EXPECT_EQ(kem_file_status(id), KEM_STS_INVALID);
    EXPECT_FALSE(kem_file_read(id, r.data(), KEM_READ_BY_NUMBER, 0));
    EXPECT_EQ(kem_file_status(id), KEM_STS_INVALID);
    for (int32_t n : {0, -3}) {
        const Record w = make_record(n, 1);
        kem_file_write(id, w.data());
        EXPECT_EQ(kem_file_status(id), EINVAL) << n;
    }
    EXPECT_EQ(fs::file_size(db), 1024u);
    EXPECT_EQ(kem_file_block(open(db, 0))->record_size, 512);
}

TEST_F(RecordFile, SectionFileSizesAndReplacement) {
    const std::string f = path("section");
    write_text(f, "old contents");
    ASSERT_EQ(kem_create_section_file(f.c_str(), 3), 0);
    EXPECT_EQ(fs::file_size(f), 3145728u);
    ASSERT_EQ(kem_create_section_file(f.c_str(), -1), 0);
    EXPECT_EQ(read_text(f), std::string(1024, '\0'));
    EXPECT_EQ(kem_create_section_file(path("no/such/folder/x").c_str(), 0), ENOENT);

    // Whatever the creation mask, the owner can write the file and nobody else gains access.
    for (mode_t mask : {mode_t{0277}, mode_t{0022}}) {
        const mode_t old = umask(mask);
        const int32_t sts = kem_create_section_file(f.c_str(), 0);
        umask(old);
        ASSERT_EQ(sts, 0);
        struct stat st {};
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, (0666 & ~mask) | 0600) << std::oct << mask;
    }
}

TEST_F(RecordFile, ParseSpec) {
    ScopedEnv logs("KEM_LOGS", "/var/kem/logs");
    ScopedEnv slash("PLTEST_SLASHED", "/srv/data/");
    ScopedEnv one("PLTEST_ONE", "x");
    ScopedEnv none("PLTEST_NONE", nullptr);
    ScopedEnv lower("pltest_lower", "/exact");
    struct Case {
        std::string spec;
        std::string want;
    };
    const Case cases[] = {
        {"kem_logs:x.dump", "/var/kem/logs/x.dump"}, // upper-case name found
        {"KEM_LOGS/sub\\x.dump", "/var/kem/logs/sub/x.dump"},
        {"PLTEST_SLASHED:f", "/srv/data/f"},
        {"PLTEST_ONE:f", "xf"}, // a one-character value gets no separator
        {"pltest_lower:f", "/exact/f"},
        {"PLTEST_NONE:x.dump", "PLTEST_NONE:x.dump"},
        {"/home/user/Database/WODA.zubdb", "/home/user/Database/WODA.zubdb"},
        {"C:\\Data\\WODA.zubdb", "C:/Data/WODA.zubdb"},
        {"plain.txt", "plain.txt"},
        {"", ""},
        {std::string(501, 'a'), "spec to parse is way too long"},
        {"/" + std::string(201, 'a'), "parsed spec is too long"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kem_parse_spec(c.spec.c_str()), c.want) << c.spec;
    EXPECT_EQ(kem_parse_spec(("/" + std::string(200, 'a')).c_str()), "/" + std::string(200, 'a'));
    EXPECT_EQ(kem_parse_spec(nullptr), std::string());

    std::string value;
    EXPECT_TRUE(kem_translate_name("kem_logs", &value));
    EXPECT_EQ(value, "/var/kem/logs");
    EXPECT_FALSE(kem_translate_name("PLTEST_NONE", &value));
    EXPECT_FALSE(kem_translate_name("", &value));
}

TEST_F(RecordFile, LogicalNamesReachTheFileOperations) {
    ScopedEnv data("PLTEST_DATA", dir_.c_str());
    ASSERT_EQ(kem_create_section_file("PLTEST_DATA:logical.zubdb", 0), 0);
    EXPECT_TRUE(fs::exists(path("logical.zubdb")));
    EXPECT_TRUE(kem_file_exists("pltest_data:logical.zubdb"));
    const int32_t id = open("PLTEST_DATA:logical.zubdb");
    EXPECT_EQ(kem_file_status(id), 0);
    EXPECT_STREQ(kem_file_block(id)->path, path("logical.zubdb").c_str());
}

TEST_F(RecordFile, FileUtilities) {
    const std::string src = path("src.txt");
    const std::string dst = path("dst.txt");
    write_text(src, "new");
    write_text(dst, "older and longer");
    EXPECT_TRUE(kem_file_exists(src.c_str()));
    EXPECT_FALSE(kem_file_exists(path("missing").c_str()));
    EXPECT_FALSE(kem_file_exists(dir_.c_str())); // a folder is not a file

    EXPECT_TRUE(kem_file_copy(src.c_str(), dst.c_str()));
    EXPECT_EQ(read_text(dst), "new");
    EXPECT_FALSE(kem_file_copy(path("missing").c_str(), dst.c_str()));

    write_text(dst + "_bak", "previous backup");
    kem_file_backup(dst.c_str());
    EXPECT_FALSE(fs::exists(dst));
    EXPECT_EQ(read_text(dst + "_bak"), "new");
    kem_file_backup(dst.c_str()); // nothing to back up: the twin stays
    EXPECT_EQ(read_text(dst + "_bak"), "new");

    EXPECT_TRUE(kem_file_delete(src.c_str()));
    EXPECT_FALSE(kem_file_delete(src.c_str()));
    EXPECT_FALSE(fs::exists(src));

    write_text(src, "moved");
    EXPECT_EQ(kem_file_rename(src.c_str(), dst.c_str()), 0);
    EXPECT_EQ(read_text(dst), "moved");
    EXPECT_EQ(kem_file_size(dst.c_str()), 5);
    EXPECT_EQ(kem_file_size(src.c_str()), -1);
    EXPECT_EQ(kem_file_sync_path(dst.c_str()), 0);
    EXPECT_EQ(kem_dir_sync(dir_.c_str()), 0);
    EXPECT_EQ(kem_file_rename(src.c_str(), dst.c_str()), ENOENT);
}

TEST_F(RecordFile, Folders) {
    const std::string reports = path("Reports");
    EXPECT_FALSE(kem_dir_exists(reports.c_str()));
    EXPECT_TRUE(kem_dir_ensure((reports + "/").c_str()));
    EXPECT_TRUE(fs::is_directory(reports));
    EXPECT_EQ(fs::current_path(), fs::path(reports)); // the folder test moves into it
    EXPECT_TRUE(kem_dir_ensure(reports.c_str()));     // already there
    kem_dir_create(reports.c_str());
    EXPECT_TRUE(fs::is_directory(reports));

    EXPECT_FALSE(kem_dir_ensure(path("no/parents").c_str())); // one level only
    write_text(path("file"), "x");
    EXPECT_FALSE(kem_dir_exists(path("file").c_str()));
    EXPECT_FALSE(kem_dir_exists("/")); // a one-character spec
}

TEST_F(RecordFile, ProgramFolderHoldsTheExecutable) {
    const std::string folder = kem_program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    EXPECT_EQ(fs::path(folder), fs::canonical("/proc/self/exe").parent_path());

    char out[KEM_PROGRAM_FOLDER_SIZE];
    if (folder.size() < sizeof out) {
        ASSERT_TRUE(kem_program_folder(out, sizeof out));
        EXPECT_EQ(folder, out);
    }
    char tiny[2];
    EXPECT_FALSE(kem_program_folder(tiny, sizeof tiny));

    kem_set_program_folder_for_tests(dir_);
    EXPECT_EQ(kem_program_folder(), dir_);
    kem_set_program_folder_for_tests("");
    EXPECT_EQ(kem_program_folder(), folder);
}

TEST(MemoryGrab, BlocksAreUsableAndNullIsIgnored) {
    auto* p = static_cast<unsigned char*>(kem_grab(1000));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 1000);
    kem_release(p);
    void* zero = kem_grab(0);
    EXPECT_NE(zero, nullptr);
    kem_release(zero);
    kem_release(nullptr);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define PL_TEST_GRAB_DEATH 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define PL_TEST_GRAB_DEATH 1
#endif
#endif

#ifdef PL_TEST_GRAB_DEATH
TEST(MemoryGrabDeathTest, NoMemoryEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kem_grab(SIZE_MAX / 2);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
