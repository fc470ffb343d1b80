#include "app/playback/FadeCurves.h"

namespace tarnovel {

FadeCurves FadeCurves::make(const FadeConfiguration& configuration) {
  return {configuration.items()};
}

FadeCurves FadeCurves::defaultFadeIn() {
  return {{FadeConfiguration::Item::make(FadeConfiguration::risingLine())}};
}

FadeCurves FadeCurves::defaultFadeOut() {
  return {{FadeConfiguration::Item::make(FadeConfiguration::fallingLine())}};
}

FadeCurves FadeCurves::makeFadeOut() const {
  return {FadeConfiguration::mirroredItems(items)};
}

}  // namespace tarnovel
