#pragma once

// The page margins and fixed colours every printed document shares (documents and
// customer statements), so that a statement looks like the invoices it lists. The PDF never
// follows the window's theme.

#include "pdf/PdfCanvas.h"
#include "pdf/Rgb.h"

namespace corvanta::document_style {

inline constexpr double kWidth = PdfCanvas::kPageWidth;
inline constexpr double kHeight = PdfCanvas::kPageHeight;
inline constexpr double kLeft = 50;
inline constexpr double kRight = kWidth - 50;

inline constexpr Rgb kBrandBlue = Rgb::fromHex("#2B7CB9");
inline constexpr Rgb kContactGrey = Rgb::fromHex("#555555");
inline constexpr Rgb kDetailGrey = Rgb::fromHex("#333333");
inline constexpr Rgb kBlack = Rgb::fromHex("#000000");
inline constexpr Rgb kWhite = Rgb::fromHex("#FFFFFF");
inline constexpr Rgb kEvenRowFill = Rgb::fromHex("#F8F9FA");
inline constexpr Rgb kRowOutline = Rgb::fromHex("#DEE2E6");
inline constexpr Rgb kFooterGrey = Rgb::fromHex("#999999");
inline constexpr Rgb kUnpaidRed = Rgb::fromHex("#dc3545");

} // namespace corvanta::document_style
