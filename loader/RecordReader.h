// The loader's reader of one record's fields: it remembers which record and field
// it is at, so that a failure can say where it happened.
#pragma once

#include <string>
#include <string_view>

#include "FieldCursor.h"
#include "Number.h"

namespace hoofmark {

// Reads the fields of one record and remembers which record and field it is at,
// so that a failure can say where it happened. The words are only put together
// for a failure.
class RecordReader final {
  public:
    explicit RecordReader(FieldCursor& reader) : reader_(reader) {}
    // record 0 is the leading field of the results file; finisher 0 the race record.
    void start(int record, int finisher = 0) {
        record_ = record;
        finisher_ = finisher;
        field_ = 0;
    }
    [[gnu::always_inline]] std::string_view text() {
        ++field_;
        return reader_.text();
    }
    [[gnu::always_inline]] Number number() {
        ++field_;
        return reader_.number();
    }
    [[gnu::always_inline]] void skip(int fields) {
        const int passed = reader_.skip(fields);
        field_ += passed;
        for (int i = passed; i < fields; ++i) text();
    }
    int field() const { return field_; }
    std::string where() const { return location(record_, finisher_, field_); }

    static std::string location(int record, int finisher, int field) {
        if (record == 0) return "the leading field";
        std::string text = "race record " + std::to_string(record);
        if (finisher > 0) text = "finisher " + std::to_string(finisher) + " of " + text;
        if (field > 0) text += ", field " + std::to_string(field);
        return text;
    }

  private:
    FieldCursor& reader_;
    int record_ = 0;
    int finisher_ = 0;
    int field_ = 0;
};

}  // namespace hoofmark
