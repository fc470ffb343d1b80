#pragma once

// The makers of the OLA value wrappers from OLA's own types; only the OLA
// client wrapper and the tests include this (it pulls in OLA's headers).

#include "app/dmx/WKValues.h"

#include <ola/client/ClientTypes.h>
#include <ola/rdm/UID.h>

#include <vector>

namespace tarnovel {

WKPlugIn makePlugIn(const ola::client::OlaPlugin& plugIn);
std::vector<WKPlugIn> makePlugIns(const std::vector<ola::client::OlaPlugin>& plugIns);
WKPlugInState makePlugInState(const ola::client::PluginState& state);
std::shared_ptr<WKDevice> makeDevice(const ola::client::OlaDevice& device);
WKDevices makeDevices(const std::vector<ola::client::OlaDevice>& devices);
WKUniverse makeUniverse(const ola::client::OlaUniverse& universe);
std::vector<WKUniverse> makeUniverses(const std::vector<ola::client::OlaUniverse>& universes);
WKUID makeUID(const ola::rdm::UID& uid);
WKDMXMetadata makeMetadata(const ola::client::DMXMetadata& metadata);

}  // namespace tarnovel
