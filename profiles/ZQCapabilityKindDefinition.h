#pragma once

// For the kinds' source files only: defines a kind's staticCapabilityClass()
// from a ZQCapabilityClass::Description (class name, factory and, unless
// given, the abstract base as superclass are filled in).
//
//   ZQ_DEFINE_CAPABILITY_KIND(ZQLampCapability,
//                             {.traits = {.allowsMultipleCapabilities = true, .allowsMultipleSettings =
//                             true}})

#include "profiles/ZQCapability.h"

#define ZQ_DEFINE_CAPABILITY_KIND(ClassName, ...)                                                 \
  const ZQCapabilityClass& ClassName::staticCapabilityClass() {                                   \
    static const ZQCapabilityClass kind([] {                                                      \
      ZQCapabilityClass::Description description = __VA_ARGS__;                                   \
      description.className = #ClassName;                                                         \
      if (!description.superclass) description.superclass = &ZQCapability::baseCapabilityClass(); \
      description.make = []() -> ZQCapabilityPtr { return ZQCapabilityPtr(new ClassName()); };    \
      return description;                                                                         \
    }());                                                                                         \
    return kind;                                                                                  \
  }
