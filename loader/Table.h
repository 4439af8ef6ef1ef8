// Fixed-size week tables indexed from 1, with every index checked: an index past a
// bound is reported as a TableBoundError naming the table, never a stray write.
// A table takes memory only as far as it is used: entries never written read as
// zero (or empty), as in a table made whole and zeroed.
#pragma once

#include <algorithm>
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

// The storage of a table grown on use: to the entry asked for, and at least
// doubled, never past the table's size.
template <class T>
void growTo(std::vector<T>& entries, std::size_t needed, std::size_t size) {
    if (needed <= entries.size()) return;
    entries.resize(std::min(size, std::max(needed, 2 * entries.size())));
}

// A one-dimensional table: entries 1 to size.
template <class T>
class Table final {
  public:
    Table(const char* name, std::size_t size) : name_(name), size_(size) {}

    T& operator()(double i) {
        const std::size_t index = checkedIndex(name_, i, size_);
        if (index > entries_.size()) growTo(entries_, index, size_);
        return entries_[index - 1];
    }
    const T& operator()(double i) const {
        const std::size_t index = checkedIndex(name_, i, size_);
        return index > entries_.size() ? kUnwritten : entries_[index - 1];
    }
    std::size_t size() const { return size_; }
    // Entries 1 to count ready to be written from several threads at once.
    void prepare(std::size_t count) { growTo(entries_, std::min(count, size_), size_); }

  private:
    static inline const T kUnwritten{};
    const char* name_;
    std::size_t size_;
    std::vector<T> entries_;  // entries 1 to entries_.size(), as far as used
};

// A two-dimensional table: entries (j, k) for j = 1 to rows and k = 1 to columns.
// The j entries of one k lie side by side, so one race's finishers are adjacent.
template <class T>
class Table2 final {
  public:
    Table2(const char* name, std::size_t rows, std::size_t columns)
        : name_(name), rows_(rows), columns_(columns) {}

    T& operator()(double j, double k) {
        const std::size_t row = checkedIndex(name_, j, rows_);
        const std::size_t column = checkedIndex(name_, k, columns_);
        growTo(entries_, column * rows_, rows_ * columns_);
        return entries_[(column - 1) * rows_ + (row - 1)];
    }
    const T& operator()(double j, double k) const {
        const std::size_t row = checkedIndex(name_, j, rows_);
        const std::size_t column = checkedIndex(name_, k, columns_);
        const std::size_t offset = (column - 1) * rows_ + (row - 1);
        return offset < entries_.size() ? entries_[offset] : kUnwritten;
    }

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
    // Column k, which must have been prepared when threads write the table.
    Column column(double k) {
        const std::size_t column = checkedIndex(name_, k, columns_);
        growTo(entries_, column * rows_, rows_ * columns_);
        return Column(name_, entries_.data() + (column - 1) * rows_, rows_);
    }
    // Columns 1 to count ready to be written from several threads at once.
    void prepare(std::size_t count) {
        growTo(entries_, std::min(count, columns_) * rows_, rows_ * columns_);
    }

  private:
    static inline const T kUnwritten{};
    const char* name_;
    std::size_t rows_;
    std::size_t columns_;
    std::vector<T> entries_;  // columns 1 to entries_.size() / rows_, as far as used
};

}  // namespace hoofmark
