#pragma once

#include <string>
#include <string_view>

namespace tarnovel {

// The pasteboard a model object is written to or read from: copy and paste go
// through the general pasteboard, drags through the drag pasteboard.
enum class PasteboardKind { general, drag };

// How a pasteboard type is read back.
enum class PasteboardReading { asPropertyList, asData };

// The platform's plain-text type, which every text consumer reads.
inline constexpr std::string_view kPlainStringPasteboardType = "public.utf8-plain-text";

// The application's reverse-domain identifier followed by the suffix
// (".tarnovel.cue" gives "org.tarnovel.tarnovel.cue").
std::string applicationPasteboardType(std::string_view suffix);

}  // namespace tarnovel
