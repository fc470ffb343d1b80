#include "HueOutput/HueDevice.h"

#include "HueOutput/HueBridge.h"
#include "HueOutput/HueConnection.h"
#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLog.h"
#include "HueOutput/HueRoom.h"
#include "platform/core/UTF8.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Assert.h"

#include <vector>

namespace tarnovel {

namespace {

bool isExtending(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
         (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || (c >= 0x0900 && c <= 0x0903) ||
         (c >= 0x093A && c <= 0x094F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         c == 0x200C || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

bool isRegionalIndicator(char32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Byte offsets where user-perceived characters start.
std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  char32_t previous = 0;
  std::size_t regionalRun = 0;  // regional indicators in a row: flags pair them up
  for (std::size_t index = 0; index < text.size();) {
    std::size_t start = index;
    char32_t c = platform::decodeUTF8(text, index);
    bool joins = !starts.empty() && ((previous == U'\r' && c == U'\n') || isExtending(c) ||
                                     previous == 0x200D || (isRegionalIndicator(c) && regionalRun % 2 == 1));
    if (!joins) starts.push_back(start);
    regionalRun = isRegionalIndicator(c) ? regionalRun + 1 : 0;
    previous = c;
  }
  return starts;
}

}  // namespace

std::size_t countUserPerceivedCharacters(std::string_view text) {
  return characterStarts(text).size();
}

std::string prefixOfUserPerceivedCharacters(std::string_view text, std::size_t count) {
  std::vector<std::size_t> starts = characterStarts(text);
  if (count >= starts.size()) return std::string(text);
  return std::string(text.substr(0, starts[count]));
}

void HueDevice::setReachability(HueReachability reachability) {
  reachability_ = reachability;
  notifyObservers(Event::reachabilityChanged);
}

void HueDevice::sendChange(std::string logText, platform::CodingValue body,
                           std::move_only_function<void(HueResult<void>)> done) {
  std::shared_ptr<HueRoom> room = room_.lock();
  std::shared_ptr<HueBridge> bridge = room ? room->bridge() : nullptr;
  const platform::SerialExecutor& model = environment_->model();
  if (!bridge) {
    model.enqueue(
        [done = std::move(done)]() mutable { done(std::unexpected(HueError(HueError::Kind::noBridge))); });
    return;
  }
  bridge->connection()->request(
      "PUT", "/clip/v2/resource/device/" + id_, std::move(body), model.queue(),
      [environment = environment_, logText = std::move(logText),
       done = std::move(done)](HueResult<platform::CodingValue> answer) mutable {
        if (answer) {
          environment->log().log(logText + ": \u2705");
          return done({});
        }
        environment->log().log(logText + ": \u26a0\ufe0f " + answer.error().description());
        done(std::unexpected(answer.error()));
      });
}

void HueDevice::identify(std::move_only_function<void(bool)> completion) {
  environment_->model().assertIsolated();
  platform::CodingValue body(
      platform::CodingDictionary{{"identify", platform::CodingDictionary{{"action", "identify"}}}});
  sendChange(
      "Sending identify command to device \"" + name_ + "\"", std::move(body),
      [completion = std::move(completion)](HueResult<void> done) mutable { completion(done.has_value()); });
}

void HueDevice::rename(std::string name, HueCompletion<void> completion) {
  const platform::SerialExecutor& model = environment_->model();
  model.assertIsolated();
  auto finish = [&](HueResult<void> result) {
    model.enqueue([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  };
  std::shared_ptr<HueRoom> room = room_.lock();
  if (!room || !room->bridge()) return finish(std::unexpected(HueError(HueError::Kind::noBridge)));
  std::size_t length = countUserPerceivedCharacters(name);
  if (length < 1 || length > 32) return finish(std::unexpected(HueError(HueError::Kind::badParameter)));
  if (name == name_) return finish({});
  platform::CodingValue body(
      platform::CodingDictionary{{"metadata", platform::CodingDictionary{{"name", name}}}});
  sendChange(
      "Renaming device \"" + name_ + "\" to \"" + name + "\"", std::move(body),
      [self = shared_from_this(), name, completion = std::move(completion)](HueResult<void> done) mutable {
        if (done) self->name_ = name;
        completion(std::move(done));
      });
}

void HueDevice::changeArchetype(std::string archetype, HueCompletion<void> completion) {
  const platform::SerialExecutor& model = environment_->model();
  model.assertIsolated();
  std::shared_ptr<HueRoom> room = room_.lock();
  HueResult<void> early;
  if (!room || !room->bridge()) early = std::unexpected(HueError(HueError::Kind::noBridge));
  if (!early || archetype == archetype_) {
    model.enqueue([completion = std::move(completion), early = std::move(early)]() mutable {
      completion(std::move(early));
    });
    return;
  }
  platform::CodingValue body(
      platform::CodingDictionary{{"metadata", platform::CodingDictionary{{"archetype", archetype}}}});
  sendChange("Changing archetype of device \"" + name_ + "\" to " + archetype + ":", std::move(body),
             [self = shared_from_this(), archetype,
              completion = std::move(completion)](HueResult<void> done) mutable {
               if (done) self->archetype_ = archetype;
               completion(std::move(done));
             });
}

}  // namespace tarnovel
