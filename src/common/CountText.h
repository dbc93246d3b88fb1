#pragma once

// A count with its noun as English writes it: "1 invoice", "0 invoices", "2 invoices",
// "1,234 documents" (thousands separated by commas, as in money text).
//
//     label->setText(qs(countText(summary.count, "invoice") + " awaiting payment"));

#include <cstdint>
#include <string>
#include <string_view>

namespace corvanta {

// The plural is the singular with an "s" unless given.
std::string countText(std::int64_t count, std::string_view singular, std::string_view plural = {});

} // namespace corvanta
