// Fixed-size week tables indexed from 1, with every index checked: an index past a
// bound is reported as a TableBoundError naming the table, never a stray write.
#pragma once

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace hoofmark {

class TableBoundError final : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

[[noreturn]] void throwTableBoundError(const char* table, double index, std::size_t size);

// Throws TableBoundError for an index that is not a whole number from 1 to size.
// Counters are single-precision numbers, so the index arrives as a double.
inline std::size_t checkedIndex(const char* table, double index, std::size_t size) {
    // The range is tested before the conversion, which is only defined inside it.
    if (index >= 1.0 && index <= static_cast<double>(size)) {
        const auto whole = static_cast<std::size_t>(index);
        if (static_cast<double>(whole) == index) return whole;
    }
    throwTableBoundError(table, index, size);
}

// A one-dimensional table: entries 1 to size.
template <class T>
class Table final {
  public:
    Table(const char* name, std::size_t size) : name_(name), entries_(size) {}

    T& operator()(double i) { return entries_[checkedIndex(name_, i, entries_.size()) - 1]; }
    const T& operator()(double i) const {
        return entries_[checkedIndex(name_, i, entries_.size()) - 1];
    }
    std::size_t size() const { return entries_.size(); }

  private:
    const char* name_;
    std::vector<T> entries_;
};

// A two-dimensional table: entries (j, k) for j = 1 to rows and k = 1 to columns.
// The j entries of one k lie side by side, so one race's finishers are adjacent.
template <class T>
class Table2 final {
  public:
    Table2(const char* name, std::size_t rows, std::size_t columns)
        : name_(name), rows_(rows), columns_(columns), entries_(rows * columns) {}

    T& operator()(double j, double k) { return entries_[offset(j, k)]; }
    const T& operator()(double j, double k) const { return entries_[offset(j, k)]; }

    // The entries (1, k) to (rows, k): k is checked once, and each row j as a
    // whole number, for a loop over one column.
    class Column final {
      public:
        Column(const char* name, T* first, std::size_t rows)
            : name_(name), first_(first), rows_(rows) {}
        T& operator()(int j) const {
            if (j < 1 || static_cast<std::size_t>(j) > rows_) throwTableBoundError(name_, j, rows_);
            return first_[j - 1];
        }

      private:
        const char* name_;
        T* first_;
        std::size_t rows_;
    };
    Column column(double k) {
        return Column(name_, entries_.data() + (checkedIndex(name_, k, columns_) - 1) * rows_,
                      rows_);
    }

  private:
    std::size_t offset(double j, double k) const {
        const std::size_t row = checkedIndex(name_, j, rows_);
        const std::size_t column = checkedIndex(name_, k, columns_);
        return (column - 1) * rows_ + (row - 1);
    }

    const char* name_;
    std::size_t rows_;
    std::size_t columns_;
    std::vector<T> entries_;
};

}  // namespace hoofmark
