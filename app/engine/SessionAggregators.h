#pragma once

// The output session's side of the aggregators: what a reset hands to
// them, and the fixture selection where no stage exists.
//
//   removeSessionAggregators();               // early in a reset
//   setUpSessionAggregators(*freshSession);   // once its specs exist
//   auto selection = installDocumentFixtureSelection(document);   // headless
//   selection->selectFixtures({fixtureID});
//
// Main thread only.

#include "FPAggregators/FPAggregator.h"
#include "FPAggregators/HeadlessFixtureSelection.h"

#include <memory>

namespace tarnovel {

class Document;
class OutputSession;

// The closures of a session: the overrides store in force (the preview one
// in blind mode), the defaults and "Reference Values" stores, the session's
// preview states, the features' names, the fade of edited Hue lights and
// the current spec of a document fixture. They hold the session and its
// document weakly and give none once they are gone.
FPAggregator::CreationInfo aggregatorCreationInfo(const std::shared_ptr<OutputSession>& session);

// Drops the aggregators of the ending session.
void removeSessionAggregators();
// Publishes the selection again for the session's specs (empties it when
// nothing publishes), then makes the session's aggregators.
void setUpSessionAggregators(OutputSession& session);

// A headless selection of the document's fixtures, installed as the
// aggregators' selection keeper and publisher: each selected fixture's
// current spec and its container in the overrides preset in force.
std::shared_ptr<HeadlessFixtureSelection> installDocumentFixtureSelection(
    const std::shared_ptr<Document>& document);

}  // namespace tarnovel
