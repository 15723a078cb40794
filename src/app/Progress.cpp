// The progress bar and summary line of a batch export.
#include "app/Progress.h"

#include <chrono>
#include <cstdio>  // for: snprintf()
#include <utility>  // for: move()

namespace {

constexpr int BarCells = 24;              // characters between the brackets
constexpr double RedrawInterval = 0.1;    // seconds between two bar redraws
const char* const EraseLine = "\r\033[K";  // back to the line start, clear to its end

}  // namespace

// The parameter hides the member and has been moved from by now, so the body calls this->clock.
// The start time is taken before the first bar because drawBar() subtracts it.
Progress::Progress(std::ostream& out, Style style, long long total, Clock clock)
    : out(out), style(style), total(total), clock(std::move(clock)) {
    start = this->clock();
    if (style == Style::Bar) drawBar();
}

double Progress::steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Progress::Style Progress::styleFor(long long files, bool terminal) {
    if (files <= 1) return Style::Quiet;
    return terminal ? Style::Bar : Style::Summary;
}

// Frames are counted in every style, but only the bar style reads the clock here.
void Progress::frameDone() {
    ++done;
    if (style != Style::Bar) return;
    // Redraw at most ten times a second, and always for the last frame.
    if (done >= total || clock() - lastDrawn >= RedrawInterval) drawBar();
}

void Progress::message(const std::string& line) {
    eraseBar();
    out << line << '\n';
    if (style == Style::Bar) drawBar();
    out.flush();
}

void Progress::finish(const ExportCounts& files) {
    if (style == Style::Quiet) return;
    if (style == Style::Bar) {
        // frameDone() may have held back the last redraw. If a run ends at 7 of 10 frames and the
        // bar was last drawn at 6, it is drawn once more so that the bar left on screen shows 7.
        if (!barShown || drawnDone != done) drawBar();
        out << '\n';
        barShown = false;
    }
    out << summaryText(files, clock() - start) << '\n';
    out.flush();
}

void Progress::drawBar() {
    const double now = clock();
    out << EraseLine << barText(done, total, now - start);
    out.flush();
    lastDrawn = now;
    drawnDone = done;
    barShown = true;
}

void Progress::eraseBar() {
    // barShown is set only by drawBar(), so the quiet and summary styles never send the escape
    // sequence.
    if (!barShown) return;
    out << EraseLine;
    barShown = false;
}

std::string Progress::barText(long long done, long long total, double elapsed) {
    // Multiplying before dividing keeps the fraction in whole numbers: 5 of 10 frames gives 24 * 5
    // / 10 = 12 cells. A total of 0 shows a full bar instead of dividing by zero. done must not
    // exceed total, since the remainder is used as a string length.
    const int filled = total > 0 ? static_cast<int>(BarCells * done / total) : BarCells;
    std::string text = "[" + std::string(filled, '#') + std::string(BarCells - filled, '-') + "] ";
    text += std::to_string(done) + "/" + std::to_string(total) + " frames";
    // Without a finished frame or any elapsed time there is no rate, and the divisions below would
    // be by zero.
    if (done == 0 || elapsed <= 0) return text + "  --- frames/s  --:-- left";
    const double rate = done / elapsed;  // frames per second
    char tail[64];
    std::snprintf(tail, sizeof tail, "  %.1f frames/s  ", rate);
    // For example, 30 of 120 frames in 10 s is 3.0 frames/s, and the 90 left take 30 s: "0:30
    // left".
    return text + tail + clockText((total - done) / rate) + " left";
}

std::string Progress::summaryText(const ExportCounts& files, double elapsed) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", elapsed);
    std::string text = "armaton-export: wrote " + std::to_string(files.written) +
                       (files.written == 1 ? " file" : " files") + " in " + seconds + " s";
    if (files.failed > 0) text += ", " + std::to_string(files.failed) + " failed";
    if (files.skipped > 0) text += ", " + std::to_string(files.skipped) + " skipped (already there)";
    if (files.unwritten > 0)
        text += "; stopped at the failure, " + std::to_string(files.unwritten) +
                (files.unwritten == 1 ? " file" : " files") + " not written";
    return text;
}

std::string Progress::clockText(double seconds) {
    // Rounding comes before the split into fields, so 59.6 becomes 60 and reads "1:00", never
    // "0:60".
    long long s = static_cast<long long>(seconds + 0.5);
    if (s < 0) s = 0;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}
