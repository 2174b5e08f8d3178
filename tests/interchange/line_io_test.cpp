#include "core/interchange/line_reader.h"
#include "core/interchange/text_output.h"
#include "core/model/recording_port.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

std::vector<std::string> AllLines(LineReader& r) {
    std::vector<std::string> lines;
    while (r.ReadLine())
        lines.emplace_back(r.Line());
    return lines;
}

TEST(LineReader, SkipsBlankLinesAndTrimsControlsAndBlanks) {
    RecordingPort port;
    LineReader r(port);
    ASSERT_TRUE(r.OpenMemory("  first line \r\n\n \t \r\n\tsecond\n\xA3"
                             "20.00\r\n\xA0x\xA0\n"));
    EXPECT_EQ(AllLines(r), (std::vector<std::string>{"first line", "second",
                                                     "\xA3"
                                                     "20.00",
                                                     "\xA0x\xA0"}));
    EXPECT_EQ(r.LineNumber(), 6);
}

TEST(LineReader, SplitsLongLinesAndDropsAnUnendedLastLine) {
    RecordingPort port;
    LineReader r(port);
    const std::string longLine = std::string(249, 'a') + std::string(10, 'b') + "\n";
    const std::string text = longLine + "last without end";
    ASSERT_TRUE(r.OpenMemory(text));
    EXPECT_EQ(AllLines(r), (std::vector<std::string>{std::string(249, 'a'), std::string(10, 'b')}));
    EXPECT_EQ(r.LineNumber(), 2);
}

TEST(LineReader, AZeroByteEndsTheLineText) {
    RecordingPort port;
    LineReader r(port);
    const std::string text("ab\0cd\nef\n", 9);
    ASSERT_TRUE(r.OpenMemory(text));
    EXPECT_EQ(AllLines(r), (std::vector<std::string>{"ab", "ef"}));
}

TEST(LineReader, ReportsErrorsWithTheLineNumberAndStops) {
    RecordingPort port;
    LineReader r(port);
    ASSERT_TRUE(r.OpenMemory("a\n\nb\nc\n"));
    ASSERT_TRUE(r.ReadLine());
    ASSERT_TRUE(r.ReadLine());
    r.ReportLineError("Unrecognised Command");
    EXPECT_EQ(port.LastStatus(), "Error, Line 3, Unrecognised Command");
    EXPECT_FALSE(r.ReadLine());
    EXPECT_NE(r.ErrorStatus(), 0);
}

TEST(LineReader, LineNumbersRestartForEachFile) {
    TempFolder dir;
    WriteWholeFile(dir / "one.txt", "a\nb\nc\n");
    WriteWholeFile(dir / "two.txt", "x\ny\n");
    RecordingPort port;
    LineReader r(port);
    ASSERT_TRUE(r.OpenInput(dir / "one.txt"));
    EXPECT_EQ(AllLines(r).size(), 3u);
    ASSERT_TRUE(r.OpenInput(dir / "two.txt"));
    ASSERT_TRUE(r.ReadLine());
    r.ReportLineError("bad");
    EXPECT_EQ(port.LastStatus(), "Error, Line 1, bad");
}

TEST(LineReader, OpenFailuresAreReportedAtLineZero) {
    TempFolder dir;
    RecordingPort port;
    LineReader r(port);
    EXPECT_FALSE(r.OpenInput(dir / "missing.qif"));
    EXPECT_EQ(port.LastStatus(), "Error, Line 0, Failed to open " + (dir / "missing.qif") + " ");
    EXPECT_EQ(r.ErrorStatus(), ENOENT);

    WriteWholeFile(dir / "empty.qif", "");
    EXPECT_FALSE(r.OpenInput(dir / "empty.qif"));
    EXPECT_EQ(port.LastStatus(), "Error, Line 0, File is empty.");

    EXPECT_FALSE(r.OpenInput(dir.Path()));
    EXPECT_EQ(port.LastStatus(), "Error, Line 0, Failed to open " + dir.Path() + " ");
}

TEST(LineReader, ReadsFilesLargerThanItsBuffer) {
    TempFolder dir;
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "line " + std::to_string(i) + "\n";
    WriteWholeFile(dir / "big.txt", text);
    RecordingPort port;
    LineReader r(port);
    ASSERT_TRUE(r.OpenInput(dir / "big.txt"));
    int n = 0;
    while (r.ReadLine()) {
        ASSERT_EQ(r.Line(), "line " + std::to_string(n));
        ++n;
    }
    EXPECT_EQ(n, 100000);
    EXPECT_EQ(r.ErrorStatus(), 0);
}

TEST(TextOutput, KeepsThePreviousFileAndCreatesTheFolder) {
    TempFolder dir;
    const std::string path = dir / "new/out.qif";
    RecordingPort port;
    {
        TextOutput out(port);
        ASSERT_TRUE(out.OpenOutput(path));
        out.WriteLine("first");
        EXPECT_EQ(out.Close(), 0);
    }
    WriteWholeFile(path + "_bak", "older");
    {
        TextOutput out(port);
        ASSERT_TRUE(out.OpenOutput(path));
        out.Write("sec");
        out.WriteLine("ond");
        EXPECT_EQ(out.Close(), 0);
    }
    EXPECT_EQ(ReadWholeFile(path), "second\n");
    EXPECT_EQ(ReadWholeFile(path + "_bak"), "first\n");
    EXPECT_TRUE(port.statuses.empty());
}

TEST(TextOutput, ReportsAFileThatCannotBeCreated) {
    TempFolder dir;
    RecordingPort port;
    TextOutput out(port);
    const std::string path = dir / "no/such/folder/x.fix";
    EXPECT_FALSE(out.OpenOutput(path));
    EXPECT_EQ(port.LastStatus(), "Error, Failed to create " + path);
    EXPECT_NE(out.Close(), 0);
    // A folder of the name is not moved aside.
    EXPECT_FALSE(out.OpenOutput(dir.Path()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
}

TEST(TextOutput, ReportsAWriteErrorAndGoesOn) {
    TempFolder dir;
    RecordingPort port;
    // A file size limit makes the writes fail with EFBIG instead of raising SIGXFSZ.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    int32_t status = 0;
    {
        TextOutput out(port);
        if (out.OpenOutput(dir / "big.txt")) {
            for (int i = 0; i < 20000; ++i)
                out.WriteLine("0123456789");
            status = out.Close();
        }
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(status, EFBIG);
    EXPECT_EQ(port.statuses,
              std::vector<std::string>{std::string("Error, ") + std::strerror(EFBIG)});
}

} // namespace
