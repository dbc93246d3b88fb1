#pragma once

#include <cstdint>

namespace corvanta {

// A sum of document amounts kept exactly, so that a figure kept across many saves, status
// changes and deletions reads the same as one summed afresh, and returns to exactly zero when
// every document it counted is gone. Whole cents would not do: a 16 % tax on 10.05 gives
// 11.658, and summed in cents a hundred such invoices would show 1,166.00 instead of
// 1,165.80. The value is `whole` plus `part` / 2^63 (0 <= part < 2^63): every stored total
// the editor can form is held without loss, and the pair sorts in value order.
class FigureAmount {
public:
    FigureAmount() = default;
    // The stored halves, as read back from a summary row.
    FigureAmount(std::int64_t whole, std::int64_t part);

    // The exact value of a stored amount. Magnitudes beyond 2^62, which no business reaches,
    // are held at that bound rather than wrapping around.
    static FigureAmount of(double amount);

    // Throw std::overflow_error when the sum leaves the range of `whole`.
    FigureAmount& operator+=(const FigureAmount& other);
    FigureAmount& operator-=(const FigureAmount& other);
    FigureAmount operator-() const;

    // The nearest double, which the pages round to money text as they round any sum.
    double toDouble() const;
    bool isZero() const { return whole_ == 0 && part_ == 0; }

    std::int64_t whole() const { return whole_; }
    std::int64_t part() const { return part_; }

    bool operator==(const FigureAmount&) const = default;

private:
    std::int64_t whole_ = 0;
    std::int64_t part_ = 0;
};

inline FigureAmount operator+(FigureAmount a, const FigureAmount& b) {
    return a += b;
}

inline FigureAmount operator-(FigureAmount a, const FigureAmount& b) {
    return a -= b;
}

} // namespace corvanta
