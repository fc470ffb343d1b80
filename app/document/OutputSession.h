#pragma once

// What the document model asks of the output session: whether one exists and
// works blind, and its reset (tear down, run an update closure, build anew
// for a document) and tear-down. The output engine installs the real session
// service; without one the model runs headless: no session, never blind, and
// a reset only runs its update closure inside the resetting flag, so patch
// edits work before any output exists.

#include <functional>
#include <memory>

namespace tarnovel {

class Document;

class OutputSessionService {
 public:
  virtual ~OutputSessionService() = default;

  virtual bool sessionExists() const = 0;
  virtual bool isInBlindMode() const = 0;
  // True while a reset runs; code that must run only inside one checks it.
  virtual bool isResetting() const = 0;
  // A call made during a reset is ignored with the soft assertion
  // "The output session was reset during a reset. Ignored.".
  virtual void reset(const std::shared_ptr<Document>& document, std::function<void()> updateClosure) = 0;
  // Likewise "The output session was torn down during a reset. Ignored.".
  virtual void tearDown(std::function<void()> updateClosure) = 0;
};

// Through the installed service, or headless.
bool outputSessionExists();
bool outputSessionIsInBlindMode();
bool outputSessionIsResetting();
void resetOutputSession(const std::shared_ptr<Document>& document, std::function<void()> updateClosure = {});
void tearDownOutputSession(std::function<void()> updateClosure = {});

}  // namespace tarnovel
