#pragma once

// For tracking loops other than a slider's that keep modifier changes from
// the ordinary event path: hands the change to the global flags-change hook
// of ZQSlider (the shortcuts highlighter listens there).

namespace tarnovel {

namespace platform::ui {
struct Event;
}

void ZQSliderForwardFlagsChange(const platform::ui::Event& event);

}  // namespace tarnovel
