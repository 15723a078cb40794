// Progress of a batch export on standard error. On a terminal a bar is
// redrawn in place (frames done of the total, rate, time left) with other
// messages printed above it; elsewhere only the messages and one summary
// line at the end appear. A run of a single file shows neither.
#pragma once

#include <functional>
#include <ostream>
#include <string>

// What became of an export's files.
struct ExportCounts {
    long long written = 0;    // put in place
    long long failed = 0;     // could not be written, or their pose could not be read
    long long skipped = 0;    // already there (--skip-existing): not written again
    long long unwritten = 0;  // not tried: the run stopped at a failure first
};

class Progress {
public:
    enum class Style {
        Quiet,    // messages only
        Summary,  // messages and the closing summary line
        Bar,      // messages, the bar redrawn in place, the summary line
    };
    using Clock = std::function<double()>;  // seconds, never going back

    // `out` and `clock` outlive the object. total: frames to do, >= 0.
    Progress(std::ostream& out, Style style, long long total, Clock clock = steadySeconds);

    void frameDone();                         // one more frame, written or not
    void message(const std::string& line);    // one line (no line end), above the bar
    void finish(const ExportCounts& files);  // the summary line

    // The bar's text for `done` of `total` frames after `elapsed` seconds.
    static std::string barText(long long done, long long total, double elapsed);
    // The summary line, e.g. "armaton-export: wrote 4 files in 1.2 s", with
    // the failed, skipped and unwritten files when there are any.
    static std::string summaryText(const ExportCounts& files, double elapsed);
    // A duration in whole seconds as "m:ss" or "h:mm:ss".
    static std::string clockText(double seconds);

    static double steadySeconds();

    // The style for a run of `files` output files with standard error on a
    // terminal or not.
    static Style styleFor(long long files, bool terminal);

private:
    void drawBar();
    void eraseBar();

    std::ostream& out;
    Style style;
    long long total;
    long long done = 0;
    Clock clock;
    double start;
    double lastDrawn = -1;  // clock time of the last bar drawn; < 0: none yet
    long long drawnDone = -1;  // frames done as of the bar last drawn
    bool barShown = false;
};
