// The progress display: the bar's text (frames done of the total, rate, time
// left), its redraws in place on a terminal with messages above it, the
// summary line alone elsewhere, and silence for a single file.
#include "app/Progress.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

// A clock the test moves by hand.
struct FakeClock {
    // Seconds, starting away from zero so that a display using the clock's reading instead of the
    // time since its start would show a wrong duration.
    double now = 1000;
    // The returned function holds a pointer to this object, so the clock must outlive the Progress
    // using it. The tests declare the clock first, which makes it the last to be destroyed.
    Progress::Clock function() {
        return [this] { return now; };
    }
};

// The search resumes one character after each match, so overlapping matches count too.
int count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace

// The bar has 24 cells and fills them in proportion: 100 of 400 gives 6, while 1 of 10000 fills
// none. With no frame done there is no rate to divide by, so rate and time left are dashes.
TEST(Progress, TheBarShowsFramesDoneRateAndTimeLeft) {
    // 100 of 400 frames in 20 s: 5 frames/s, 300 frames left take 60 s.
    EXPECT_EQ(Progress::barText(100, 400, 20), "[######------------------] 100/400 frames  5.0 frames/s  1:00 left");
    EXPECT_EQ(Progress::barText(0, 4, 0), "[------------------------] 0/4 frames  --- frames/s  --:-- left");
    EXPECT_EQ(Progress::barText(4, 4, 2), "[########################] 4/4 frames  2.0 frames/s  0:00 left");
    // 1 of 10000 frames in 2 s: 0.5 frames/s, 9999 frames take 19998 s = 5:33:18.
    EXPECT_EQ(Progress::barText(1, 10000, 2), "[------------------------] 1/10000 frames  0.5 frames/s  5:33:18 left");
}

// Seconds are rounded before being split into minutes, so 59.6 becomes 1:00 and not 0:60. The four
// counts of a summary are files written, failed, skipped and not written; each of the last three
// is mentioned only when it isn't zero.
TEST(Progress, DurationsAndSummaries) {
    EXPECT_EQ(Progress::clockText(0), "0:00");
    EXPECT_EQ(Progress::clockText(59.4), "0:59");
    EXPECT_EQ(Progress::clockText(59.6), "1:00");
    EXPECT_EQ(Progress::clockText(3599), "59:59");
    EXPECT_EQ(Progress::clockText(3600), "1:00:00");
    EXPECT_EQ(Progress::summaryText({4, 0, 0, 0}, 1.23), "armaton-export: wrote 4 files in 1.2 s");
    EXPECT_EQ(Progress::summaryText({1, 0, 0, 0}, 0.05), "armaton-export: wrote 1 file in 0.1 s");
    EXPECT_EQ(Progress::summaryText({6, 2, 0, 0}, 12), "armaton-export: wrote 6 files in 12.0 s, 2 failed");
    EXPECT_EQ(Progress::summaryText({2, 0, 5, 0}, 0.4), "armaton-export: wrote 2 files in 0.4 s, 5 skipped (already there)");
    EXPECT_EQ(Progress::summaryText({0, 0, 1, 0}, 0), "armaton-export: wrote 0 files in 0.0 s, 1 skipped (already there)");
    // Stopped at a failure: what was not written.
    EXPECT_EQ(Progress::summaryText({3, 1, 2, 6}, 1),
              "armaton-export: wrote 3 files in 1.0 s, 1 failed, 2 skipped (already there); stopped at the failure, "
              "6 files not written");
    EXPECT_EQ(Progress::summaryText({0, 1, 0, 1}, 1),
              "armaton-export: wrote 0 files in 1.0 s, 1 failed; stopped at the failure, 1 file not written");
}

// The number of files is decisive first: a single file is quiet even on a terminal.
TEST(Progress, TheStyleDependsOnTheNumberOfFilesAndTheTerminal) {
    EXPECT_EQ(Progress::styleFor(1, true), Progress::Style::Quiet);
    EXPECT_EQ(Progress::styleFor(1, false), Progress::Style::Quiet);
    EXPECT_EQ(Progress::styleFor(2, false), Progress::Style::Summary);
    EXPECT_EQ(Progress::styleFor(2, true), Progress::Style::Bar);
}

TEST(Progress, OffATerminalOnlyMessagesAndTheSummaryLineAppear) {
    FakeClock clock;
    std::ostringstream out;
    Progress progress(out, Progress::Style::Summary, 3, clock.function());
    progress.frameDone();
    progress.message("armaton-export: couldn't read position file 'x.pos'");
    progress.frameDone();
    progress.frameDone();
    clock.now += 2.5;
    // The summary takes its counts from this argument, not from the frames reported: three frames
    // were done, yet it says 5 files.
    progress.finish({5, 1, 0, 0});
    EXPECT_EQ(out.str(),
              "armaton-export: couldn't read position file 'x.pos'\n"
              "armaton-export: wrote 5 files in 2.5 s, 1 failed\n");
}

TEST(Progress, QuietShowsMessagesOnly) {
    FakeClock clock;
    std::ostringstream out;
    Progress progress(out, Progress::Style::Quiet, 1, clock.function());
    progress.message("a message");
    progress.frameDone();
    progress.finish({1, 0, 0, 0});
    EXPECT_EQ(out.str(), "a message\n");
}

TEST(Progress, OnATerminalTheBarIsRedrawnInPlaceAtMostTenTimesASecond) {
    FakeClock clock;
    std::ostringstream out;
    Progress progress(out, Progress::Style::Bar, 4, clock.function());
    // The constructor draws the empty bar at once. "\r" returns to the start of the line and
    // "\033[K" erases it, so a shorter text leaves no remains of a longer one.
    EXPECT_EQ(out.str(), "\r\033[K" + Progress::barText(0, 4, 0));
    clock.now += 0.5;
    progress.frameDone();  // drawn: 0.5 s since the last drawing
    clock.now += 0.01;
    progress.frameDone();  // not drawn: too soon
    // One drawing comes from the constructor and one from the first frame.
    EXPECT_EQ(count(out.str(), "\r\033[K"), 2);
    EXPECT_NE(out.str().find(Progress::barText(1, 4, 0.5)), std::string::npos);
    EXPECT_EQ(out.str().find("2/4 frames"), std::string::npos);
    clock.now += 0.01;
    progress.frameDone();
    clock.now += 0.01;
    progress.frameDone();  // the last frame is always drawn
    // The time is the sum of all the steps, 0.5 + 3 * 0.01. Only 0.03 s have passed since the last
    // drawing, so the time limit alone would have suppressed this one.
    EXPECT_NE(out.str().find(Progress::barText(4, 4, 0.53)), std::string::npos);
    EXPECT_EQ(out.str().find('\n'), std::string::npos);  // one line, redrawn
    progress.finish({8, 0, 0, 0});
    const std::string text = out.str();
    // The tail is 44 characters long: 5 for "left" with its newline and 39 for the summary line.
    // The finished bar stays on screen, and the summary starts on a new line.
    EXPECT_EQ(text.substr(text.size() - 44), "left\narmaton-export: wrote 8 files in 0.5 s\n");
}

TEST(Progress, OnATerminalAMessageErasesTheBarAndTheBarComesBackBelowIt) {
    FakeClock clock;
    std::ostringstream out;
    Progress progress(out, Progress::Style::Bar, 2, clock.function());
    // Drops the bar drawn by the constructor, so that only the message's own output is compared.
    out.str("");
    // The clock has not moved since the first drawing, so the bar's return after a message is not
    // held back by the time limit.
    progress.message("armaton-export: couldn't write ray file 'a.ray'");
    EXPECT_EQ(out.str(), "\r\033[Karmaton-export: couldn't write ray file 'a.ray'\n\r\033[K" +
                             Progress::barText(0, 2, 0));
}
