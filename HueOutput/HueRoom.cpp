#include "HueOutput/HueRoom.h"

#include "HueOutput/HueBridge.h"
#include "HueOutput/HueConnection.h"
#include "HueOutput/HueDevice.h"
#include "HueOutput/HueEnvironment.h"
#include "HueOutput/HueLog.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Queue.h"

#include <fmt/format.h>
#include <algorithm>

namespace tarnovel {

namespace {

using platform::CodingDictionary;
using platform::CodingValue;

// The malformed-answer locations of the two room edits.
struct EditCodes {
  std::int64_t notObject, noData, emptyData, noChildren;
};
constexpr EditCodes kRemovalCodes{5010, 5011, 5012, 5013};
constexpr EditCodes kAdditionCodes{5000, 5001, 5002, 5003};

bool isListOfObjects(const CodingValue* value) {
  const CodingValue::Array* list = value ? value->arrayValue() : nullptr;
  return list &&
         std::ranges::all_of(*list, [](const CodingValue& e) { return e.dictionaryValue() != nullptr; });
}

// The new room resource with the devices taken out or added, or the error.
HueResult<CodingValue> editedRoom(const CodingValue& answer, const std::vector<std::string>& deviceIDs,
                                  bool removal) {
  const EditCodes& codes = removal ? kRemovalCodes : kAdditionCodes;
  const CodingDictionary* object = answer.dictionaryValue();
  if (!object) return std::unexpected(HueError::malformedResponse(codes.notObject));
  const CodingValue* data = object->find("data");
  if (!isListOfObjects(data)) return std::unexpected(HueError::malformedResponse(codes.noData));
  if (data->arrayValue()->empty()) return std::unexpected(HueError::malformedResponse(codes.emptyData));
  CodingDictionary room = *data->arrayValue()->front().dictionaryValue();
  const CodingValue* children = room.find("children");
  if (!isListOfObjects(children)) return std::unexpected(HueError::malformedResponse(codes.noChildren));
  CodingValue::Array edited = *children->arrayValue();
  for (const std::string& id : deviceIDs) {
    if (!removal) {
      edited.emplace_back(CodingDictionary{{"rtype", "device"}, {"rid", id}});
      continue;
    }
    auto found = std::ranges::find_if(edited, [&](const CodingValue& child) {
      const CodingValue* type = child.dictionaryValue()->find("rtype");
      const CodingValue* rid = child.dictionaryValue()->find("rid");
      return type && type->stringValue() && *type->stringValue() == "device" && rid && rid->stringValue() &&
             *rid->stringValue() == id;
    });
    if (found == edited.end()) return std::unexpected(HueError(HueError::Kind::deviceNotFoundInRoom));
    edited.erase(found);
  }
  room.set("children", std::move(edited));
  return CodingValue(std::move(room));
}

// The bridge part of a move for one room: read it, change its children,
// write it back. Nothing to do for the no-room room.
void editRoomOnBridge(const std::shared_ptr<HueBridge>& bridge, const std::string& roomID,
                      std::vector<std::string> deviceIDs, bool removal, HueCompletion<void> completion) {
  const auto& queue = bridge->environment()->model().queue();
  if (roomID == kHueNoRoomID) {
    queue->async([completion = std::move(completion)]() mutable { completion({}); });
    return;
  }
  std::string path = "/clip/v2/resource/room/" + roomID;
  bridge->connection()->request(
      "GET", path, std::nullopt, queue,
      [bridge, path, deviceIDs = std::move(deviceIDs), removal,
       completion = std::move(completion)](HueResult<CodingValue> answer) mutable {
        if (!answer) return completion(std::unexpected(answer.error()));
        HueResult<CodingValue> edited = editedRoom(*answer, deviceIDs, removal);
        if (!edited) return completion(std::unexpected(edited.error()));
        bridge->connection()->request(
            "PUT", path, std::move(*edited), bridge->environment()->model().queue(),
            [completion = std::move(completion)](HueResult<CodingValue> written) mutable {
              if (!written) return completion(std::unexpected(written.error()));
              completion({});
            });
      });
}

}  // namespace

std::shared_ptr<HueRoom> HueRoom::makeLocal(std::string name,
                                            std::shared_ptr<const HueEnvironment> environment) {
  auto room = std::shared_ptr<HueRoom>(new HueRoom(std::move(environment)));
  room->id_ = platform::UUID::random().uuidString();
  room->name_ = std::move(name);
  room->archetype_ = "other";
  return room;
}

void HueRoom::rename(std::string name, HueCompletion<void> completion) {
  const platform::SerialExecutor& model = environment_->model();
  model.assertIsolated();
  auto finish = [&](HueResult<void> result) {
    model.enqueue([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  };
  std::shared_ptr<HueBridge> bridge = bridge_.lock();
  if (!bridge) return finish(std::unexpected(HueError(HueError::Kind::noBridge)));
  std::size_t length = countUserPerceivedCharacters(name);
  if (length < 1 || length > 32) return finish(std::unexpected(HueError(HueError::Kind::badParameter)));
  if (name == name_) return finish({});
  std::string logText = "Renaming room \"" + name_ + "\" to \"" + name + "\"";
  CodingValue body(CodingDictionary{{"metadata", CodingDictionary{{"name", name}}}});
  bridge->connection()->request("PUT", "/clip/v2/resource/room/" + id_, std::move(body), model.queue(),
                                [self = shared_from_this(), bridge, name, logText = std::move(logText),
                                 completion = std::move(completion)](HueResult<CodingValue> answer) mutable {
                                  HueLog& log = self->environment_->log();
                                  if (!answer) {
                                    log.log(logText + ": \u26a0\ufe0f " + answer.error().description());
                                    return completion(std::unexpected(answer.error()));
                                  }
                                  self->name_ = name;
                                  bridge->sortRooms();
                                  log.log(logText + ": \u2705");
                                  completion({});
                                });
}

HueResult<void> HueRoom::moveDevicesLocally(const std::vector<std::shared_ptr<HueDevice>>& devices,
                                            const std::shared_ptr<HueRoom>& target) {
  for (const auto& device : devices) {
    auto found = std::ranges::find_if(devices_, [&](const auto& held) { return held->id() == device->id(); });
    if (found == devices_.end()) return std::unexpected(HueError::generic("Device not found in room."));
    if (std::ranges::any_of(target->devices_, [&](const auto& held) { return held->id() == device->id(); }))
      return std::unexpected(HueError::generic("Room already contains device."));
    std::shared_ptr<HueDevice> moved = *found;
    devices_.erase(found);
    target->devices_.push_back(moved);
    // The device's own link follows, so its operations reach the right room.
    moved->setRoom(target);
  }
  return {};
}

void HueRoom::moveDevices(std::vector<std::shared_ptr<HueDevice>> devices, std::shared_ptr<HueRoom> target,
                          bool keepsChangeOnFailure, HueCompletion<void> completion) {
  const platform::SerialExecutor& model = environment_->model();
  model.assertIsolated();
  auto finish = [&](HueResult<void> result) {
    model.enqueue([completion = std::move(completion), result = std::move(result)]() mutable {
      completion(std::move(result));
    });
  };
  if (target->id_ == id_) return finish({});
  std::shared_ptr<HueBridge> bridge = bridge_.lock();
  if (!bridge) return finish(std::unexpected(HueError(HueError::Kind::noBridge)));
  std::string logText =
      fmt::format("Moving {} device(s) from room \"{}\" to \"{}\"", devices.size(), name_, target->name_);
  if (HueResult<void> moved = moveDevicesLocally(devices, target); !moved) return finish(std::move(moved));

  std::vector<std::string> ids;
  for (const auto& device : devices) ids.push_back(device->id());

  // Both rooms change on the bridge at the same time; the removal's outcome
  // decides first, the addition's is waited for in any case.
  struct Join {
    std::optional<HueResult<void>> removal;
    std::optional<HueResult<void>> addition;
    HueCompletion<void> completion;
  };
  auto join = std::make_shared<Join>();
  join->completion = [self = shared_from_this(), target, devices, keepsChangeOnFailure, logText,
                      completion = std::move(completion)](HueResult<void> result) mutable {
    HueLog& log = self->environment_->log();
    if (result) {
      log.log(logText + ": \u2705");
      return completion({});
    }
    log.log(logText + ": \u26a0\ufe0f " + result.error().description());
    if (!keepsChangeOnFailure) (void)target->moveDevicesLocally(devices, self);
    completion(std::move(result));
  };
  auto settle = [join] {
    if (!join->removal || !join->addition) return;
    HueResult<void> result = !*join->removal ? *join->removal : *join->addition;
    join->completion(std::move(result));
  };
  editRoomOnBridge(bridge, id_, ids, true, [join, settle](HueResult<void> result) {
    join->removal = std::move(result);
    settle();
  });
  editRoomOnBridge(bridge, target->id_, ids, false, [join, settle](HueResult<void> result) {
    join->addition = std::move(result);
    settle();
  });
}

}  // namespace tarnovel
