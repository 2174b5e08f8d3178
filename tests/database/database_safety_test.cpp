// The database file against the world: a second running copy, a save killed half-way, and a disk
// that fills up during a save.
#include "db_fixture.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace dbtest;

namespace {

constexpr const char* kInUse = "is in use by another running copy of the program";

// A free slot at 2, then 5 accounts, 40 categories, 300 payees, the 4 built-in rates' worth of
// rates and n transactions, so that a save moves every record.
std::vector<RecordImage> SampleBooks(int transactions) {
    std::vector<RecordImage> r = {Header()};
    RecordImage freeSlot{};
    freeSlot.prefix.recno = -1;
    r.push_back(freeSlot);
    for (int i = 0; i < 5; ++i)
        r.push_back(Account(("Account " + std::to_string(i)).c_str()));
    for (int i = 0; i < 40; ++i)
        r.push_back(Category(("Category " + std::to_string(i)).c_str()));
    for (int i = 0; i < 300; ++i)
        r.push_back(Payee(("Payee " + std::to_string(i)).c_str()));
    r.push_back(VatRate("", 0, false));
    r.push_back(VatRate("20%", 20, true));
    r.push_back(VatRate("5%", 5, false));
    r.push_back(VatRate("Specific", 0, false));
    for (int i = 0; i < transactions; ++i) {
        std::string account = "Account " + std::to_string(i % 5);
        std::string payee = "Payee " + std::to_string(i % 300);
        std::string category = "Category " + std::to_string(i % 40);
        r.push_back(Stored(19000 + i / 3, account.c_str(), payee.c_str(), category.c_str(), 10 + i,
                           0, i % 2, ("old " + std::to_string(i)).c_str()));
    }
    r.push_back(Eof(static_cast<int32_t>(r.size()) + 1));
    return r;
}

// Runs body in a child process and returns what it wrote to the pipe (up to its exit or death).
template <typename Body, typename WhileRunning>
std::string InChild(Body&& body, WhileRunning&& whileRunning, int* waitStatus = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    whileRunning(pid, fds[0]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (waitStatus) *waitStatus = status;
    return out;
}

void Say(int fd, const std::string& text) {
    ssize_t ignored = write(fd, text.data(), text.size());
    (void)ignored;
}

TEST_F(DatabaseTest, SecondRunningCopyIsRefused) {
    WriteFile(Path(), {Header(), Account("Bank"), Eof(3)});
    // The first copy is another process holding the books open.
    InChild(
        [&](int out) {
            Books first(folder);
            Say(out, first.db.Open() ? "open" : "failed");
            close(out);
            pause();
        },
        [&](pid_t pid, int in) {
            char word[4] = {};
            const bool open = read(in, word, 4) == 4 && std::string(word, 4) == "open";
            EXPECT_TRUE(open);
            auto second = NewBooks();
            EXPECT_FALSE(second->db.Open());
            EXPECT_FALSE(second->db.IsOpen());
            EXPECT_EQ(second->port.errors.size(), 1u);
            EXPECT_NE(second->port.LastError().find(kInUse), std::string::npos);
            EXPECT_NE(second->port.LastError().find("WODA.zubdb"), std::string::npos);
            // Nor may it replace the file with a new one.
            const std::string before = ReadBytes(Path());
            EXPECT_FALSE(second->db.Create(NewDatabaseOptions()));
            EXPECT_EQ(ReadBytes(Path()), before);
            kill(pid, SIGKILL);
        });
    // The lock died with its holder.
    auto b = Loaded();
    EXPECT_EQ(b->data.accounts.Size(), 1u);
}

TEST_F(DatabaseTest, LockStaysWithTheFileThroughSavesAndEndsAtClose) {
    WriteFile(Path(), {Header(), Account("Bank"), Eof(3)});
    auto first = Loaded();
    ASSERT_EQ(first->db.StoreFile(), 0);
    ASSERT_EQ(first->db.StoreFile(), 0);
    auto second = NewBooks();
    EXPECT_FALSE(second->db.Open());
    EXPECT_NE(second->port.LastError().find(kInUse), std::string::npos);
    first->db.Close();
    EXPECT_TRUE(second->db.Open());
}

TEST_F(DatabaseTest, CreateTakesTheLockToo) {
    auto first = NewBooks();
    ASSERT_TRUE(first->db.Create(NewDatabaseOptions()));
    auto second = NewBooks();
    EXPECT_FALSE(second->db.Open());
    EXPECT_FALSE(second->db.Create(NewDatabaseOptions()));
    EXPECT_EQ(second->port.errors.size(), 2u);
}

// The child saves a changed copy of the books (every other transaction deleted); the parent kills
// it at a random moment of the save. The file must always load whole, as the old or the new books.
TEST_F(DatabaseTest, SaveKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    constexpr int kTransactions = 3000;
    WriteFile(Path(), SampleBooks(kTransactions));
    const std::string oldBytes = ReadBytes(Path());
    const std::string pristine = folder + "/pristine";
    WriteFile(pristine, SampleBooks(kTransactions));

    auto saveInChild = [&](int out) {
        Books b(folder);
        if (!b.db.Open() || !b.db.Load()) _exit(2);
        int i = 0;
        for (RecordNode* n = b.data.transactions.First(); n; n = n->next)
            if (i++ % 2) n->image.prefix.type = REC_DELETED;
        Say(out, "s");
        auto start = std::chrono::steady_clock::now();
        int32_t status = b.db.StoreFile();
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
        Say(out, std::to_string(micros));
        _exit(status == 0 ? 0 : 1);
    };
    // One save to the end: the new file and how long a save takes.
    std::string said = InChild(saveInChild, [](pid_t, int) {});
    ASSERT_GE(said.size(), 2u);
    const long saveMicros = std::stol(said.substr(1));
    const std::string newBytes = ReadBytes(Path());
    ASSERT_NE(newBytes, oldBytes);

    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, saveMicros + saveMicros / 4);
    int sawOld = 0;
    int sawNew = 0;
    // At least a handful of rounds, more while the time allows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 40 && (round < 8 || std::chrono::steady_clock::now() < deadline);
         ++round) {
        std::filesystem::copy_file(pristine, Path(),
                                   std::filesystem::copy_options::overwrite_existing);
        const long wait = moment(random);
        int status = 0;
        InChild(
            saveInChild,
            [&](pid_t pid, int in) {
                char go;
                if (read(in, &go, 1) == 1)
                    std::this_thread::sleep_for(std::chrono::microseconds(wait));
                kill(pid, SIGKILL);
            },
            &status);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(wait) +
                     " us");
        const std::string bytes = ReadBytes(Path());
        const bool isOld = bytes == oldBytes;
        const bool isNew = bytes == newBytes;
        ASSERT_TRUE(isOld || isNew) << "file of " << bytes.size() << " bytes is neither";
        (isOld ? sawOld : sawNew)++;
        bool ok = false;
        auto b = Loaded(&ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(b->data.transactions.Size(), isOld ? kTransactions : kTransactions / 2u);
        EXPECT_EQ(b->data.payees.Size(), 300u);
    }
    RecordProperty("old_after_kill", sawOld);
    RecordProperty("new_after_kill", sawNew);
}

// The child saves with a limit on file size, as on a full disk: each limit stops the save in a
// different part of the file, and the old file must stay as it was.
TEST_F(DatabaseTest, SaveOnAFullDiskFailsAndKeepsTheOldFile) {
    constexpr int kTransactions = 1000;
    WriteFile(Path(), SampleBooks(kTransactions));
    const std::string oldBytes = ReadBytes(Path());
    // New numbering: header 1, accounts 2-6, categories 7-46, payees 47-346, rates 347-350,
    // transactions 351-1350, end marker 1351.
    struct Case {
        int64_t records; // whole records that fit
        const char* message;
    };
    const Case cases[] = {
        {0, "Error Storing Database File Header"},
        {3, "Error Storing Database Account Record"},
        {20, "Error Storing Database Category Record"},
        {100, "Error Storing Database Payee Record"},
        {348, "Error Storing Database Vat RAte Record"},
        {800, "Error Storing Database transaction"},
        {1350, "Error Storing End Of File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string said = InChild(
            [&](int out) {
                Books b(folder);
                if (!b.db.Open() || !b.db.Load()) _exit(2);
                signal(SIGXFSZ, SIG_IGN);
                rlim_t limit = static_cast<rlim_t>(c.records * kRecordSize + 100);
                rlimit rl{limit, limit};
                setrlimit(RLIMIT_FSIZE, &rl);
                int32_t status = b.db.StoreFile();
                // Write-through must still find the records where the old file keeps them.
                Say(out, std::to_string(status) + "|" + b.port.LastError() + "|" +
                             std::to_string(b.data.accounts.First()->image.recno()) + "|" +
                             std::to_string(b.db.NextRecno()) + "|" +
                             std::to_string(b.port.errors.size()));
            },
            [](pid_t, int) {});
        EXPECT_EQ(said, std::to_string(EFBIG) + "|" + c.message + "|3|" +
                            std::to_string(SampleBooks(kTransactions).size()) + "|1");
        EXPECT_TRUE(ReadBytes(Path()) == oldBytes);
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"WODA.zubdb"});
    }
    auto b = Loaded();
    EXPECT_EQ(b->data.transactions.Size(), static_cast<std::size_t>(kTransactions));
}

TEST_F(DatabaseTest, SaveThatCannotStartKeepsTheFileAndTheNumbers) {
    WriteFile(Path(), SampleBooks(10));
    const std::string oldBytes = ReadBytes(Path());
    // No descriptor is left for the new file.
    std::string said = InChild(
        [&](int out) {
            Books b(folder);
            if (!b.db.Open() || !b.db.Load()) _exit(2);
            const int highest = dup(0);
            close(highest);
            rlimit rl{static_cast<rlim_t>(highest), static_cast<rlim_t>(highest)};
            setrlimit(RLIMIT_NOFILE, &rl);
            const int32_t status = b.db.StoreFile();
            Say(out, std::to_string(status) + "|" + b.port.LastError() + "|" +
                         std::to_string(b.data.accounts.First()->image.recno()));
        },
        [](pid_t, int) {});
    EXPECT_EQ(said, std::to_string(EMFILE) + "|Error Storing Database File Header|3");
    EXPECT_EQ(ReadBytes(Path()), oldBytes);
    auto b = Loaded();
    EXPECT_EQ(b->db.StoreFile(), 0);
    EXPECT_EQ(b->data.accounts.First()->image.recno(), 2);
}

} // namespace
