// The comma-delimited field reader: a table of named cases, each a file text and
// the fields it reads as. The field cursor, which finds field ends 64 bytes at a
// time, must read every file exactly as the field reader does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "FieldCursor.h"
#include "FieldReader.h"

namespace hoofmark {
namespace {

// Lets the field ends be found with AVX2 or without while it lives.
class WideScan final {
  public:
    explicit WideScan(bool allowed) : before_(FieldEnds::allowWideScan(allowed)) {}
    ~WideScan() { FieldEnds::allowWideScan(before_); }
    WideScan(const WideScan&) = delete;
    WideScan& operator=(const WideScan&) = delete;

  private:
    bool before_;
};

struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<std::string> fields;
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class FieldReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(FieldReaderCases, ReadsFieldsThenReportsTheEnd) {
    const ReaderCase& c = GetParam();
    FieldReader reader(c.text);
    for (std::size_t i = 0; i < c.fields.size(); ++i) {
        EXPECT_EQ(reader.text(), c.fields[i]) << "field " << i + 1;
    }
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.fieldsRead(), c.fields.size());
    EXPECT_THROW(reader.text(), FieldError);
}

TEST_P(FieldReaderCases, TheCursorReadsTheSameFieldsAtEveryPlaceInABlock) {
    const ReaderCase& c = GetParam();
    // Each shift moves the case across the 64-byte blocks the cursor works in; the
    // ends are found with AVX2 (where the processor has it) and without.
    for (std::size_t shift = 0; shift < 140; ++shift) {
        WideScan wide(shift < 70);
        const std::string text =
            std::string(shift % 70, 'x') + (c.text.empty() ? "" : ",") + c.text;
        FieldEnds ends;
        ends.build(text);
        FieldCursor cursor(ends);
        if (!text.empty()) {
            EXPECT_EQ(cursor.text(), std::string(shift % 70, 'x'));
        }
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(cursor.text(), c.fields[i]) << "shift " << shift << ", field " << i + 1;
        }
        EXPECT_TRUE(cursor.atEnd()) << "shift " << shift;
        EXPECT_THROW(cursor.text(), FieldError) << "shift " << shift;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FieldReaderCases,
    ::testing::Values(
        ReaderCase{"commas_noquotes", "a,b,c", {"a", "b", "c"}},
        ReaderCase{"quoted_with_commas", "\"Derby, the Big One\",G1", {"Derby, the Big One", "G1"}},
        ReaderCase{"quoted_then_junk_before_comma", "\"ab\"cd,e", {"ab", "e"}},
        ReaderCase{"blanks_before_fields", "   a,  \"b\",\t c", {"a", "b", "c"}},
        ReaderCase{
            "blanks_inside_and_after_kept_inside", "Belmont Park  ,x", {"Belmont Park", "x"}},
        ReaderCase{"windows_linebreaks", "a,b\r\nc,d\r\n", {"a", "b", "c", "d"}},
        ReaderCase{"unix_linebreaks", "a,b\nc,d\n", {"a", "b", "c", "d"}},
        ReaderCase{"old_mac_linebreaks", "a,b\rc,d\r", {"a", "b", "c", "d"}},
        ReaderCase{"record_spread_over_lines", "a\nb\r\nc", {"a", "b", "c"}},
        ReaderCase{"several_records_on_one_line", "1,2,3,4,5,6", {"1", "2", "3", "4", "5", "6"}},
        ReaderCase{"empty_values", "a,,\"\",b", {"a", "", "", "b"}},
        ReaderCase{"empty_field_before_line_end", "a,\nb", {"a", "", "b"}},
        ReaderCase{"empty_last_field_after_comma", "a,b,\r\n", {"a", "b", ""}},
        ReaderCase{"comma_at_the_very_end", "a,", {"a", ""}},
        ReaderCase{"blank_lines_are_empty_fields", "a\n\n\nx", {"a", "", "", "x"}},
        ReaderCase{"quoted_line_end_kept", "\"two\nlines\",x", {"two\nlines", "x"}},
        ReaderCase{"quote_inside_unquoted", "ab\"c,d", {"ab\"c", "d"}},
        ReaderCase{"unclosed_quote_runs_to_end", "\"abc", {"abc"}},
        ReaderCase{"trailing_line_ends_are_no_field", "a\r\n\r\n  \r\n", {"a"}},
        ReaderCase{"empty_file", "", {}}),
    [](const auto& test) { return std::string(test.param.name); });

// Files of random fields built from the characters that matter (commas, line ends,
// quotes, blanks), read with random skips by the cursor and field by field by the
// reader: the same texts, the same end. Some files keep only a few of their ends,
// so that the reader takes over anywhere; every other file's ends are found
// without AVX2.
TEST(FieldCursorTest, ReadsAndSkipsLikeTheReaderOverRandomFiles) {
    std::mt19937 random(5127);
    const std::string alphabet = "ab1.,,\r\n\"  \t";
    FieldEnds ends;  // reused, as the loader reuses it from file to file
    for (int file = 0; file < 3000; ++file) {
        std::string text;
        const int size = static_cast<int>(random() % 400);
        // Most files quote only at field edges; some put quotes anywhere.
        const bool edgeQuotes = random() % 4 != 0;
        for (int i = 0; i < size; ++i) {
            if (edgeQuotes && random() % 8 == 0) {
                text += "\"q,\r\n\"";
                text += random() % 2 ? "," : "\r\n";
            } else {
                const char c = alphabet[random() % alphabet.size()];
                if (!(edgeQuotes && c == '"')) text += c;
            }
        }
        WideScan wide(file % 2 == 0);
        if (random() % 4 == 0) {
            ends.build(text, random() % 40);
        } else {
            ends.build(text);
        }
        FieldCursor cursor(ends);
        FieldReader reader(text);
        while (!reader.atEnd()) {
            ASSERT_FALSE(cursor.atEnd()) << testing::PrintToString(text);
            const int skip = static_cast<int>(random() % 4);
            const int passed = cursor.skip(skip);
            ASSERT_LE(passed, skip);
            // The fields the cursor passed exist; those it left are read by both.
            for (int i = 0; i < skip; ++i) {
                if (i < passed) {
                    ASSERT_FALSE(reader.atEnd()) << testing::PrintToString(text);
                    reader.text();
                } else if (!reader.atEnd()) {
                    ASSERT_EQ(cursor.text(), reader.text()) << testing::PrintToString(text);
                }
            }
            if (!reader.atEnd()) {
                ASSERT_EQ(cursor.text(), reader.text()) << testing::PrintToString(text);
            }
        }
        EXPECT_TRUE(cursor.atEnd()) << testing::PrintToString(text);
    }
}

TEST(FieldReaderNumbers, NumbersUseAPointAndEmptyReadsZero) {
    FieldReader reader("6.5, 250000,,\"8\",-3,1e3,+2,.5\r\n");
    EXPECT_EQ(reader.number(), 6.5f);
    EXPECT_EQ(reader.number(), 250000.0f);
    EXPECT_EQ(reader.number(), 0.0f);
    EXPECT_EQ(reader.number(), 8.0f);
    EXPECT_EQ(reader.number(), -3.0f);
    EXPECT_EQ(reader.number(), 1000.0f);
    EXPECT_EQ(reader.number(), 2.0f);
    EXPECT_EQ(reader.number(), 0.5f);
    EXPECT_THROW(reader.number(), FieldError);
}

// Race IDs and other decimals are read to the double nearest to what is written,
// whatever path the reading takes.
TEST(FieldReaderNumbers, WideDecimalsAreTheNearestDouble) {
    std::mt19937_64 random(1601);
    std::vector<std::string> numbers = {"1591.0101",
                                        "0.0101",
                                        "601.1203",
                                        "5.",
                                        ".5",
                                        "999999999999999.",
                                        "0.000000000000001",
                                        "123456789012345.6",
                                        "1.7976931348623157"};
    for (int i = 0; i < 20000; ++i) {
        std::string digits = std::to_string(random() % 1000000000000000u);
        digits.insert(random() % (digits.size() + 1), ".");
        numbers.push_back(digits);
    }
    for (const std::string& number : numbers) {
        EXPECT_EQ(parseWideNumberField(number), std::strtod(number.c_str(), nullptr)) << number;
    }
}

TEST(FieldReaderNumbers, FieldsThatAreNoNumberAreErrors) {
    for (const char* text : {"abc", "12x", "inf", "nan", "-", "1.2.3", "1e999"}) {
        FieldReader reader(text);
        EXPECT_THROW(reader.number(), FieldError) << text;
    }
}

TEST(FieldReaderNumbers, TheErrorQuotesTheFieldShortAndWithoutControlCharacters) {
    const struct {
        std::string field;
        std::string message;
    } cases[] = {
        {"furlongs", "\"furlongs\" is not a number"},
        {std::string(40, 'x'), "\"" + std::string(40, 'x') + "\" is not a number"},
        {std::string(100000, '9') + "x",
         "\"" + std::string(40, '9') + "...\" (100001 characters) is not a number"},
        {std::string("9\0\x01\x7F\xFFx", 6), "\"9???\xFFx\" is not a number"},
    };
    for (const auto& c : cases) {
        FieldReader reader(c.field);
        try {
            reader.number();
            ADD_FAILURE() << "no error";
        } catch (const FieldError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace hoofmark
