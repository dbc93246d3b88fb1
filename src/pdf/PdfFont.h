#pragma once

namespace corvanta {

// The documents' two type styles. They keep the names of the standard fonts whose metrics
// the layout was made with: Liberation Sans, which the file embeds, has Helvetica's widths.
enum class PdfFont { Helvetica, HelveticaBold };

} // namespace corvanta
