// When the window's state is saved: one save point every kAutoSaveSeconds by the
// clock, counted from the start and then from the last save point; the window's
// close calls the save itself once more. What a save point writes is the save's own business
// (the store writes its file only when what it holds has changed).
#pragma once

#include "platform/clock.hpp"

#include <chrono>
#include <functional>

namespace marovela {

inline constexpr double kAutoSaveSeconds = 30;

class SavePoints {
public:
    // The first save point comes kAutoSaveSeconds after now.
    SavePoints(const platform::Clock& clock, std::function<void()> save);

    // The clock's time of the next save point.
    std::chrono::steady_clock::time_point next() const { return m_next; }

    // Saves when the save point has come, and sets the next one kAutoSaveSeconds
    // after now; returns whether it saved.
    bool reach();

private:
    const platform::Clock& m_clock;
    std::function<void()> m_save;
    std::chrono::steady_clock::time_point m_next;
};

}  // namespace marovela
