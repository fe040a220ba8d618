#pragma once

#include <cstdio>
#include <string>

// A one-line bar on stderr, redrawn in place when the percentage moves. Only for people watching
// a terminal: when stderr goes to a file or a pipe the renderer does not create one.
class ProgressBar
{
public:
    explicit ProgressBar (std::string labelToShow) : label (std::move (labelToShow)) {}

    ~ProgressBar() { clear(); }

    ProgressBar (const ProgressBar&) = delete;
    ProgressBar& operator= (const ProgressBar&) = delete;

    void update (double fraction)
    {
        const int newPercent = fraction <= 0.0 ? 0 : fraction >= 1.0 ? 100 : (int)(fraction * 100.0);
        if (newPercent == percent)
            return;

        percent = newPercent;
        const int filled = percent * width / 100;
        std::fprintf (stderr, "\r%s [%s%s] %3d%%", label.c_str(), std::string ((size_t)filled, '#').c_str(),
                      std::string ((size_t)(width - filled), '.').c_str(), percent);
        std::fflush (stderr);
    }

    // Leaves the line clean for whatever comes next; the next update draws the bar again.
    void clear()
    {
        if (percent >= 0)
            std::fputs ("\r\033[K", stderr);
        percent = -1;
    }

private:
    static constexpr int width = 40;
    std::string label;
    int percent = -1;
};
