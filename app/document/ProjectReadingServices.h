#pragma once

// What reading an old project asks of subsystems above the document model.

namespace tarnovel {

// The external-control side's Ableton Live triggers: projects before 4.0.5
// stored them in a form that is brought up to date on their next use.
class LegacyLiveTriggersService {
 public:
  virtual ~LegacyLiveTriggersService() = default;
  virtual void markAbletonLiveTriggersNeedUpdate() = 0;
};

}  // namespace tarnovel
